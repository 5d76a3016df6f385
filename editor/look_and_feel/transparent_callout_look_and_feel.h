#pragma once

#include "editor/look_and_feel/bre_global_lnf.h"

#include <memory>

/** Lets a call-out box show only its content: no arrow panel, no border. */
class TransparentCalloutLookAndFeel : public BreGlobalLNF
{
public:
    TransparentCalloutLookAndFeel() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentCalloutLookAndFeel)
};

/** The one callout look-and-feel of the process: it lives while any holder keeps a
    shared pointer to it; the next request after the last holder has gone makes a new one. */
std::shared_ptr<TransparentCalloutLookAndFeel> getSharedCalloutLookAndFeel();

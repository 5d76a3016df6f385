/*
 * Empties the call-out box's background and border so only its content shows, and hands out one
 * shared instance. A weak pointer guarded by a spin lock returns the live instance while any
 * caller still holds one, and otherwise makes a new instance.
 */
#include "editor/look_and_feel/transparent_callout_look_and_feel.h"

void TransparentCalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&,
                                                              const juce::Path&, juce::Image&)
{
}

int TransparentCalloutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}

std::shared_ptr<TransparentCalloutLookAndFeel> getSharedCalloutLookAndFeel()
{
    static juce::SpinLock lock;
    static std::weak_ptr<TransparentCalloutLookAndFeel> shared;

    const juce::SpinLock::ScopedLockType scopedLock (lock);

    if (auto existing = shared.lock())
        return existing;

    auto created = std::make_shared<TransparentCalloutLookAndFeel>();
    shared = created;
    return created;
}

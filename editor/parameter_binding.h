#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds a control to a parameter of the table (ParamIDs). An ID that the layout
    does not hold is a programming error: it asserts, which fails every test that
    opens the editor, and leaves the control unbound in a shipped build. */
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> bindToParameter (juce::AudioProcessorValueTreeState& state, const char* parameterId, Control& control)
{
    if (state.getParameter (parameterId) == nullptr)
    {
        jassertfalse;   // the parameter layout has no such ID
        return nullptr;
    }

    return std::make_unique<Attachment> (state, parameterId, control);
}

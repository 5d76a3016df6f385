#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the A/B state menu's "Copy state" leaves for "Paste state": one slot of one
    instance, readable by the editors of every instance of this plug-in module in the
    process. Every field is read and written only under `lock`; readers copy what they
    need out under it. Whatever it holds came from another instance, so a paste checks
    it again before using it. */
struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock stateData;     // the slot's state as a slot blob
    juce::String presetName;
    bool dirty = false;
    bool hasValues = false;          // `values` hold the slot's baseline values
    std::vector<float> values;       // normalised, in the tracked-parameter order
};

/** The module's one clipboard, made on first use and kept until the module unloads. */
StateClipboard& getStateClipboard();

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Operations on "ZORParamsV1" parameter-state trees and on slot blobs (a tree's
// XML in the framework's binary XML wrapper), shared by the A/B slots, the host
// state block and the state clipboard.

// A slot blob is accepted when it is 1 byte to 1 MiB long.
inline constexpr size_t maxSlotBlobBytes = 1048576;

// Removes what belongs to the instance rather than to a sound: the properties
// "isStateA" and "presetName" and the bypassOn PARAM.
void removeInstanceOnlyData (juce::ValueTree& tree);

// Removes every direct PARAM child whose id equals id.
void removeParamsWithId (juce::ValueTree& tree, const juce::String& id);

// Replaces target's PARAM for id with a copy of source's; false (and no such
// PARAM left in target) when source has none.
bool copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id);

// Sets every PARAM that names a known parameter to that parameter's default.
void resetParamValuesToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);

// Gives every PARAM whose value is not a finite number the parameter's default,
// so a damaged state can never push NaN or infinity into a parameter.
void replaceNonFiniteParamValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);

// Trees written before the filters' Off values moved (hpfHz 10 -> 0,
// lpfHz 20000 -> 20001) lack "filterOffSentinelsVersion"; converts them.
void migrateFilterOffSentinels (juce::ValueTree& tree);

// Copies a blob. The framework's own copy assignment hands memcpy two null
// pointers when the source is empty (undefined behaviour even for no bytes,
// and an empty slot is common before the first prepareToPlay); this one never
// does.
void copySlotBlob (const juce::MemoryBlock& source, juce::MemoryBlock& target);

// The tree of parsed untrusted XML, or an invalid tree when an element holds an
// attribute the framework would read as binary data ("base64:" names, which
// none of our formats writes). A tree holds no text: text between elements
// (which none of our formats writes either) is dropped, as the framework drops
// it, but before the framework is asked to convert it.
juce::ValueTree treeFromUntrustedXml (juce::XmlElement& xml);

// The tree's XML in the binary wrapper; false and an empty block on failure.
bool slotBlobFromTree (const juce::ValueTree& tree, juce::MemoryBlock& out);

// The slot blob of a copy of the live parameter state: marked as converted to
// the current filter Off values, without what belongs to the instance. Changes
// the tree it is given.
bool slotBlobFromLiveTree (juce::ValueTree& tree, juce::MemoryBlock& out);

// True when a tree about to replace the parameter state will, once captured
// from the live state as a slot blob, be read again by slotTreeFromBlob. The
// framework adds a PARAM for every parameter the tree does not name and
// rewrites values, so a tree that is itself just within the bounds on tags and
// bytes could otherwise give a slot (and a host state) that cannot be restored.
bool readsBackAsSlot (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

// The tree inside a blob of 1 byte to 1 MiB (bounded, tag-counted parse), or
// an invalid tree. The type is not checked.
juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob);

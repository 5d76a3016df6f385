#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class UntrustedXmlElement;

// Operations on "ZORParamsV1" parameter-state trees and on slot blobs (a tree's
// XML in the framework's binary XML wrapper), shared by the A/B slots, the host
// state block and the state clipboard.

// The type of the parameter-state tree. Untrusted input is checked against
// this constant, never against the live tree: the host's state thread must
// not read a tree the message thread may be replacing.
inline constexpr const char* parameterStateType = "ZORParamsV1";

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

// Trees written before the filters' Off values moved (hpfHz 10 -> 0,
// lpfHz 20000 -> 20001) lack "filterOffSentinelsVersion"; converts them.
void migrateFilterOffSentinels (juce::ValueTree& tree);

// Copies a blob. The framework's own copy assignment hands memcpy two null
// pointers when the source is empty (undefined behaviour even for no bytes,
// and an empty slot is common before the first prepareToPlay); this one never
// does.
void copySlotBlob (const juce::MemoryBlock& source, juce::MemoryBlock& target);

// The parameter-state tree that parsed untrusted XML stands for, rebuilt in
// exactly the shape we write ourselves: the state's type (the root's tag must
// equal it exactly), "filterOffSentinelsVersion" when the root carries it, and
// one PARAM per parameter, nothing else. A parameter takes the value of the
// first PARAM child that names it when that value is a finite number (written
// as nothing but a number), forced into the parameter's range; otherwise its
// default. PARAMs keep the order in which the XML names them; parameters it
// does not name follow in the processor's order. An invalid tree when the
// root's tag is not the state's type.
//
// Nothing else of the XML survives, so nothing we store or write back can
// carry an element, attribute or value we would not have written, and what is
// stored is always small enough to be read again.
juce::ValueTree parameterTreeFromUntrustedXml (const UntrustedXmlElement& xml, const juce::AudioProcessorValueTreeState& state);

// A finite number written as nothing but a number (white space around it
// aside); false for anything else, "nan" and "inf" included.
bool readFiniteNumber (const juce::String& text, double& result);

// The tree's XML in the binary wrapper; false and an empty block on failure.
bool slotBlobFromTree (const juce::ValueTree& tree, juce::MemoryBlock& out);

// The slot blob of a copy of the live parameter state: marked as converted to
// the current filter Off values, without what belongs to the instance. Changes
// the tree it is given.
bool slotBlobFromLiveTree (juce::ValueTree& tree, juce::MemoryBlock& out);

// The rebuilt parameter-state tree inside a blob of 1 byte to 1 MiB (bounded,
// checked parse) as a slot holds it: without what belongs to the instance. An
// invalid tree when there is none of the state's type.
juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob, const juce::AudioProcessorValueTreeState& state);

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "processor/xml_reader.h"

// Parsing of XML that comes from outside (host state, preset files, the state
// clipboard), with our own reader (see xml_reader.h).
//
// The reader recurses once per nested element, so a few tens of thousands of
// nested tags would overflow the stack. Every element starts at a '<', so the
// number of '<' in a text bounds how deep it can nest, however quotes,
// comments or broken tags are read. Our presets and states hold a few dozen; a
// text with more is not one of ours.
inline constexpr int maxUntrustedXmlTags = 256;

// True when the text holds more than maxTags '<' characters.
bool holdsMoreTagsThan (const juce::String& text, int maxTags);

// Text of untrusted bytes, or an empty string when they are not valid UTF-8.
// A juce::String must never hold broken UTF-8: stepping through a truncated
// multi-byte sequence skips the terminating zero and reads past the buffer.
// UTF-16 text with a byte-order mark is converted (refused when it is not
// well-formed, see stringFromStrictUtf16); a UTF-8 byte-order mark is dropped.
juce::String stringFromUntrustedText (const void* data, size_t sizeInBytes);

// The document's root element, or null when the text holds too many tags or is
// not a document the reader takes (a reference that is not one character of
// strict UTF-8, a document type, broken markup).
std::unique_ptr<UntrustedXmlElement> parseUntrustedXml (const juce::String& text);

// The counterpart of AudioProcessor::getXmlFromBinary for untrusted data: checks
// the magic number and the stored length against the data actually present.
std::unique_ptr<UntrustedXmlElement> getXmlFromUntrustedBinary (const void* data, size_t sizeInBytes);

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Parsing of XML that comes from outside (host state, preset files, the state
// clipboard). The framework's parser recurses once per nested element, so a
// few tens of thousands of nested tags overflow the stack.
//
// Every element the parser opens starts at a '<', so the number of '<' in a
// text bounds how deep it can nest, however the parser reads quotes, comments
// or broken tags: a guard that tried to follow the tags could be led to
// disagree with the parser. Our presets and states hold a few dozen; a text
// with more is not one of ours.
inline constexpr int maxUntrustedXmlTags = 256;

// True when the text holds more than maxTags '<' characters.
bool holdsMoreTagsThan (const juce::String& text, int maxTags);

// The framework's parser appends each character reference ("&#233;", "&amp;")
// to the text it is building on its own, measuring and copying that text
// again every time: a text's references cost up to their number times its
// length. That product is bounded here. Our own documents hold references only
// in preset names, which are short, so they stay far below it.
inline constexpr size_t maxUntrustedXmlReferenceWork = size_t { 1 } << 26;

// True when every '&' in the text starts a reference the parser reads as one
// character of strict UTF-8 (one of the five named entities, or a decimal or
// hexadecimal reference to a Unicode scalar value), and the count of them
// times the text's length in bytes stays within the bound above.
bool holdsOnlyBoundedReferences (const juce::String& text);

// Text of untrusted bytes, or an empty string when they are not valid UTF-8.
// A juce::String must never hold broken UTF-8: stepping through a truncated
// multi-byte sequence skips the terminating zero and reads past the buffer.
// UTF-16 text with a byte-order mark is converted (refused when it is not
// well-formed, see stringFromStrictUtf16); a UTF-8 byte-order mark is dropped.
juce::String stringFromUntrustedText (const void* data, size_t sizeInBytes);

// The document's root element, or null when the text holds too many tags or
// references, a reference the parser would turn into something other than a
// character of strict UTF-8, or does not parse. Parsing from a string never opens external entities.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

// The counterpart of AudioProcessor::copyXmlToBinary for untrusted data: checks
// the magic number and the stored length against the data actually present.
std::unique_ptr<juce::XmlElement> getXmlFromUntrustedBinary (const void* data, size_t sizeInBytes);

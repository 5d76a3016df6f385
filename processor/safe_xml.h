#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Parsing of XML that comes from outside (host state, preset files, the state
// clipboard). The framework's parser recurses once per nested element, so a
// few tens of thousands of nested tags overflow the stack; every untrusted
// text is scanned for its nesting depth before it reaches the parser.
inline constexpr int maxUntrustedXmlDepth = 64;

// True when elements in the text nest deeper than maxDepth.
bool xmlNestingExceeds (const juce::String& text, int maxDepth);

// The document's root element, or null when the text nests too deeply or does
// not parse. Parsing from a string never opens external entities.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

// The counterpart of AudioProcessor::copyXmlToBinary for untrusted data: checks
// the magic number and the stored length against the data actually present.
std::unique_ptr<juce::XmlElement> getXmlFromUntrustedBinary (const void* data, size_t sizeInBytes);

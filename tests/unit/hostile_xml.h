#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Documents that nest 50,000 elements deep (about 150 KB, well under every size
    cap) behind a quote that the framework's parser does not treat as one: in a
    closing tag, and in an attribute without '='. Parsed, they overflow the stack. */
inline std::vector<juce::String> hostileQuoteTexts (const juce::String& rootTag)
{
    const auto deep = juce::String::repeatedString ("<a>", 50000);
    const auto open = "<" + rootTag + ">";
    const auto close = "</" + rootTag + ">";

    return { open + "<x></x '>" + deep + "'>" + close,
             open + "<x y '>" + deep + "'/>" + close };
}

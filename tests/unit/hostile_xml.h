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

/** A name of six letters that no earlier call in this process gave, each sorting
    before the last: the names that cost a parser keeping a process-wide sorted
    pool of names the most. */
inline juce::String freshXmlName()
{
    static int next = 26 * 26 * 26 * 26 * 26 * 26 - 1;
    char letters[7] {};

    for (int i = 5, n = next--; i >= 0; --i, n /= 26)
        letters[i] = static_cast<char> ('a' + n % 26);

    return letters;
}

#include "processor/strict_utf8.h"

#include <cstring>
#include <limits>

namespace
{
constexpr bool isHighSurrogate (juce::uint32 unit) noexcept { return unit >= 0xd800 && unit <= 0xdbff; }
constexpr bool isLowSurrogate (juce::uint32 unit) noexcept { return unit >= 0xdc00 && unit <= 0xdfff; }
} // namespace

bool isStrictUtf8 (const char* bytes, size_t size) noexcept
{
    if (bytes == nullptr)
        return size == 0;

    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + size;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead == 0)
            return false;

        if (lead < 0x80)
            continue;

        // The lead byte gives the sequence's length and the smallest value it
        // may carry (anything smaller is an overlong form).
        int continuationBytes = 0;
        juce::int64 codePoint = 0;
        juce::int64 smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { continuationBytes = 1; codePoint = lead & 0x1f; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { continuationBytes = 2; codePoint = lead & 0x0f; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { continuationBytes = 3; codePoint = lead & 0x07; smallest = 0x10000; }
        else                                   return false;

        if (end - p < continuationBytes)
            return false;

        for (int i = 0; i < continuationBytes; ++i)
        {
            const auto next = *p++;

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        if (codePoint < smallest || ! isUnicodeScalarValue (codePoint))
            return false;
    }

    return true;
}

bool isStrictUtf8 (const juce::String& text) noexcept
{
    // The raw bytes end at the first zero byte; a string never holds one.
    const auto* raw = text.toRawUTF8();
    return isStrictUtf8 (raw, std::strlen (raw));
}

juce::String stringFromStrictUtf8 (const char* bytes, size_t size)
{
    if (size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max()) || ! isStrictUtf8 (bytes, size))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}

juce::String stringFromStrictUtf16 (const void* bytes, size_t size, bool bigEndian)
{
    if (bytes == nullptr || size == 0 || size % 2 != 0 || size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    const auto* units = static_cast<const char*> (bytes);
    const auto unitAt = [units, bigEndian] (size_t i) -> juce::uint32
    {
        return bigEndian ? juce::ByteOrder::bigEndianShort (units + 2 * i) : juce::ByteOrder::littleEndianShort (units + 2 * i);
    };

    // Some tools end the text with a zero unit, as a C string ends: there it
    // is the end of the text. Anywhere else a zero unit refuses it.
    auto count = size / 2;

    if (unitAt (count - 1) == 0)
        --count;

    // A code unit alone gives at most three bytes of UTF-8; a pair gives four.
    juce::HeapBlock<char> utf8 (count * 3 + 1);
    juce::CharPointer_UTF8 out (utf8.get());

    for (size_t i = 0; i < count; ++i)
    {
        auto codePoint = unitAt (i);

        if (codePoint == 0 || isLowSurrogate (codePoint))
            return {};

        if (isHighSurrogate (codePoint))
        {
            if (++i == count || ! isLowSurrogate (unitAt (i)))
                return {};

            codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (unitAt (i) - 0xdc00);
        }

        out.write (static_cast<juce::juce_wchar> (codePoint));
    }

    out.writeNull();
    return juce::String (juce::CharPointer_UTF8 (utf8.get()));
}

#include "processor/safe_xml.h"

#include "processor/strict_utf8.h"

#include <cstring>
#include <limits>

namespace
{
// Magic number the framework writes in front of binary-wrapped XML.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
} // namespace

bool holdsMoreTagsThan (const juce::String& text, int maxTags)
{
    int tags = 0;

    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        if (*t == '<' && ++tags > maxTags)
            return true;

    return false;
}

juce::String stringFromUntrustedText (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0 || sizeInBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto size = static_cast<int> (sizeInBytes);

    // Not the framework's conversion: it takes each code unit as a character
    // of its own, so a surrogate pair would become two surrogates.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return stringFromStrictUtf16 (bytes + 2, sizeInBytes - 2, bytes[0] == 0xfe);

    auto* text = reinterpret_cast<const char*> (bytes);
    auto length = size;

    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        length -= 3;
    }

    return stringFromStrictUtf8 (text, static_cast<size_t> (length));
}

std::unique_ptr<UntrustedXmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.isEmpty() || holdsMoreTagsThan (text, maxUntrustedXmlTags))
        return nullptr;

    return readUntrustedXml (text);
}

std::unique_ptr<UntrustedXmlElement> getXmlFromUntrustedBinary (const void* data, size_t sizeInBytes)
{
    constexpr size_t headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return nullptr;

    // The framework reads the stored length as a signed int: zero or negative holds nothing.
    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (storedLength <= 0)
        return nullptr;

    // The text ends at its terminating zero, as the framework reads it.
    const auto* text = bytes + headerSize;
    const auto available = juce::jmin (sizeInBytes - headerSize, static_cast<size_t> (storedLength));
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = terminator != nullptr ? static_cast<size_t> (terminator - text) : available;

    return parseUntrustedXml (stringFromUntrustedText (text, length));
}

#include "processor/safe_xml.h"

#include "processor/strict_utf8.h"

#include <limits>

namespace
{
// Magic number the framework writes in front of binary-wrapped XML.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

bool containsProcessingInstructionAfterDeclaration (const juce::String& text)
{
    auto rest = text.getCharPointer().findEndOfWhitespace();

    if (rest.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)
    {
        const auto end = rest.indexOf (juce::CharPointer_ASCII ("?>"));

        if (end < 0)
            return true;

        rest += end + 2;
    }

    return rest.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
}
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

    // The framework converts UTF-16 into UTF-8 of its own, which is checked
    // like any other: an unpaired surrogate gives no text.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        auto converted = juce::String::createStringFromData (data, size);
        return isStrictUtf8 (converted) ? converted : juce::String();
    }

    auto* text = reinterpret_cast<const char*> (bytes);
    auto length = size;

    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        length -= 3;
    }

    return stringFromStrictUtf8 (text, static_cast<size_t> (length));
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.isEmpty() || holdsMoreTagsThan (text, maxUntrustedXmlTags))
        return nullptr;

    // Processing instructions are only allowed as the leading XML declaration:
    // the framework's parser loops forever on one inside an element that text
    // follows (it skips the instruction as white space, then rolls back to it).
    if (containsProcessingInstructionAfterDeclaration (text))
        return nullptr;

    // None of our formats carries a document type. The framework expands
    // entities declared in one recursively (a self-referencing entity recurses
    // until the stack runs out) and follows SYSTEM references to files, so a
    // document that declares one is refused outright.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> getXmlFromUntrustedBinary (const void* data, size_t sizeInBytes)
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

    const auto length = juce::jmin (sizeInBytes - headerSize, static_cast<size_t> (storedLength));

    return parseUntrustedXml (stringFromUntrustedText (bytes + headerSize, length));
}

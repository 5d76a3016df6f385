#include "processor/safe_xml.h"

#include "processor/strict_utf8.h"

#include <cstring>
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

bool startsWithIgnoringCase (const char* text, const char* end, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
        if (text == end || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *text) != *prefix)
            return false;

    return true;
}

// Length of the digits of a numeric reference (after "&#" or "&#x") when a ';'
// ends them and their value is a Unicode scalar value; 0 otherwise. The digit
// limits are the parser's own.
size_t numericReferenceLength (const char* text, const char* end, bool hexadecimal)
{
    const size_t maxDigits = hexadecimal ? 8 : 12;
    const juce::int64 base = hexadecimal ? 16 : 10;
    juce::int64 codePoint = 0;
    size_t digits = 0;

    for (; text + digits < end && text[digits] != ';'; ++digits)
    {
        const auto digit = hexadecimal ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[digits])
                                       : (text[digits] >= '0' && text[digits] <= '9' ? text[digits] - '0' : -1);

        if (digit < 0 || digits >= maxDigits)
            return 0;

        codePoint = codePoint * base + digit;
    }

    const bool terminated = text + digits < end;
    return terminated && digits > 0 && isUnicodeScalarValue (codePoint) ? digits : 0;
}

// True when the text after an '&' is a reference the parser reads as exactly
// one character that strict UTF-8 can hold.
bool isReadableReference (const char* text, const char* end)
{
    for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (startsWithIgnoringCase (text, end, name))
            return true;

    if (text == end || *text != '#')
        return false;

    ++text;
    const bool hexadecimal = text < end && (*text == 'x' || *text == 'X');
    return numericReferenceLength (hexadecimal ? text + 1 : text, end, hexadecimal) > 0;
}
} // namespace

bool holdsOnlyBoundedReferences (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    const auto* end = begin + size;
    size_t references = 0;

    for (const auto* p = begin; p < end; ++p)
    {
        if (*p != '&')
            continue;

        if (! isReadableReference (p + 1, end))
            return false;

        ++references;
    }

    return references == 0 || references <= maxUntrustedXmlReferenceWork / size;
}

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

    if (! holdsOnlyBoundedReferences (text))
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

    // The text ends at its terminating zero, as the framework reads it.
    const auto* text = bytes + headerSize;
    const auto available = juce::jmin (sizeInBytes - headerSize, static_cast<size_t> (storedLength));
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = terminator != nullptr ? static_cast<size_t> (terminator - text) : available;

    return parseUntrustedXml (stringFromUntrustedText (text, length));
}

#include "processor/xml_reader.h"

#include "processor/strict_utf8.h"

#include <cstring>
#include <limits>
#include <string>

namespace
{
bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What the framework counts as white space (in the "C" locale) when it drops
// text of white space alone.
bool isTextSpace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The framework's name characters: ASCII letters and digits, '_', '-', ':'
// and '.'; beyond ASCII every character is taken (the framework asks whether
// it is a letter or a digit, a question that depends on the locale).
bool isNameByte (char c) noexcept
{
    return static_cast<unsigned char> (c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

struct NamedEntity
{
    const char* name; // with its ';', in lower case
    char character;
};

constexpr NamedEntity namedEntities[] { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' } };

// Markup that runs from its opening to the first closing after it.
struct Section
{
    const char* opening;
    const char* closing;
};

constexpr Section comment { "<!--", "-->" };
constexpr Section instruction { "<?", "?>" };
constexpr Section characterData { "<![CDATA[", "]]>" };

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char bytes[4] {};
    const auto length = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (c);
    juce::CharPointer_UTF8 (bytes).write (c);
    out.append (bytes, length);
}

bool startsWithIgnoringCase (const char* p, const char* end, const char* lowerCaseToken) noexcept
{
    const auto length = std::strlen (lowerCaseToken);

    if (static_cast<size_t> (end - p) < length)
        return false;

    for (size_t i = 0; i < length; ++i)
        if ((p[i] >= 'A' && p[i] <= 'Z' ? p[i] - 'A' + 'a' : p[i]) != lowerCaseToken[i])
            return false;

    return true;
}

// The digit's value, or -1 when it is not a digit of the base.
int digitValue (char c, bool hexadecimal) noexcept
{
    if (hexadecimal)
        return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));

    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Reads the number of a numeric reference, from just after its "&#" to past
// its ';', and appends the character it stands for. The position after it, or
// null when it is not one character of strict UTF-8.
const char* readNumericReference (const char* p, const char* end, std::string& out)
{
    const bool hexadecimal = p != end && (*p == 'x' || *p == 'X');

    if (hexadecimal)
        ++p;

    // Leading zeros carry no value, and XML allows any number of them. Past
    // them, the highest character (U+10FFFF) has six hexadecimal or seven
    // decimal digits: a longer number is none, and stops before it could
    // overflow.
    const auto* const firstDigit = p;

    while (p != end && *p == '0')
        ++p;

    const auto* const firstSignificantDigit = p;
    const auto maxSignificantDigits = hexadecimal ? 6 : 7;
    juce::int64 codePoint = 0;

    for (; p != end && *p != ';'; ++p)
    {
        const auto digit = digitValue (*p, hexadecimal);

        if (digit < 0 || p - firstSignificantDigit >= maxSignificantDigits)
            return nullptr;

        codePoint = codePoint * (hexadecimal ? 16 : 10) + digit;
    }

    if (p == end || p == firstDigit || ! isUnicodeScalarValue (codePoint))
        return nullptr;

    appendUtf8 (out, static_cast<juce::juce_wchar> (codePoint));
    return p + 1; // past the ';'
}

// Reads the reference that starts at the '&' at p, as the framework reads it,
// and appends the character it stands for. The position after it, or null
// when it is not one character of strict UTF-8.
const char* readReference (const char* p, const char* end, std::string& out)
{
    ++p; // the '&'

    for (const auto& entity : namedEntities)
    {
        if (startsWithIgnoringCase (p, end, entity.name))
        {
            out += entity.character;
            return p + std::strlen (entity.name);
        }
    }

    if (p == end || *p != '#')
        return nullptr;

    return readNumericReference (p + 1, end, out);
}

// True when every reference in the text is one character of strict UTF-8.
bool holdsOnlyCharacterReferences (const char* p, const char* end)
{
    std::string character; // one character at a time: never leaves its small buffer

    while ((p = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (end - p)))) != nullptr)
    {
        character.clear();
        p = readReference (p, end, character);

        if (p == nullptr)
            return false;
    }

    return true;
}

// An attribute value's text with its references read; false when one is not
// a character. Reading a document checks every value this way once, so a
// value asked for later always reads.
bool decodeValue (const char* p, const char* end, std::string& out)
{
    while (p != end)
    {
        const auto* reference = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (end - p)));

        if (reference == nullptr)
        {
            out.append (p, end);
            return true;
        }

        out.append (p, reference);
        p = readReference (reference, end, out);

        if (p == nullptr)
            return false;
    }

    return true;
}
} // namespace

//==============================================================================
// Reads one document from UTF-8 text that is known to be strict, so every
// multi-byte sequence is whole and a name or value never ends inside one.
class UntrustedXmlReader
{
public:
    explicit UntrustedXmlReader (const juce::String& text)
        : document (text), begin (document.toRawUTF8()), p (begin), end (begin + document.getNumBytesAsUTF8())
    {
    }

    std::unique_ptr<UntrustedXmlElement> readDocument()
    {
        skipSpace();

        if (startsWith (instruction.opening) && ! skipSection (instruction))
            return nullptr;

        if (! skipSpaceAndComments() || ! startsWith ("<") || startsWith ("<!") || startsWith (instruction.opening))
            return nullptr;

        auto root = std::make_unique<UntrustedXmlElement>();
        return readElement (*root) ? std::move (root) : nullptr;
    }

private:
    const juce::String document;
    const char* const begin;
    const char* p;
    const char* const end;

    bool atEnd() const noexcept { return p >= end; }
    juce::uint32 offsetOf (const char* position) const noexcept { return static_cast<juce::uint32> (position - begin); }

    bool startsWith (const char* token) const noexcept
    {
        const auto length = std::strlen (token);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, token, length) == 0;
    }

    // Moves from the section's opening at p past its closing; false when it
    // has none. The closing is looked for only after the whole opening, as
    // XML reads it: "<!-->" and "<!--->" open a comment without closing it,
    // and "<?>" opens an instruction.
    bool skipSection (const Section& section) noexcept
    {
        p += std::strlen (section.opening);
        const auto length = std::strlen (section.closing);

        for (; static_cast<size_t> (end - p) >= length; ++p)
        {
            if (std::memcmp (p, section.closing, length) == 0)
            {
                p += length;
                return true;
            }
        }

        p = end;
        return false;
    }

    void skipSpace() noexcept
    {
        while (! atEnd() && isXmlSpace (*p))
            ++p;
    }

    bool skipSpaceAndComments() noexcept
    {
        for (skipSpace(); startsWith (comment.opening); skipSpace())
            if (! skipSection (comment))
                return false;

        return true;
    }

    void skipName() noexcept
    {
        while (! atEnd() && isNameByte (*p))
            ++p;
    }

    juce::String readName()
    {
        const auto* start = p;
        skipName();
        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (p));
    }

    bool readAttribute (UntrustedXmlElement& element)
    {
        const auto nameStart = offsetOf (p);
        skipName();
        const auto nameEnd = offsetOf (p);

        if (nameEnd == nameStart)
            return false;

        skipSpace();

        if (! startsWith ("="))
            return false;

        ++p;
        skipSpace();

        if (atEnd() || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        const auto* valueStart = p;
        const auto* valueEnd = static_cast<const char*> (std::memchr (p, quote, static_cast<size_t> (end - p)));

        if (valueEnd == nullptr || ! holdsOnlyCharacterReferences (valueStart, valueEnd))
            return false;

        p = valueEnd + 1;
        element.attributes.push_back ({ nameStart, nameEnd, offsetOf (valueStart), offsetOf (valueEnd) });
        return true;
    }

    // From the '<' of an element to the end of its closing tag.
    bool readElement (UntrustedXmlElement& element)
    {
        ++p; // the '<'
        element.document = document;
        element.tagName = readName();

        if (element.tagName.isEmpty())
            return false;

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (startsWith (">"))
            {
                ++p;
                return readContent (element);
            }

            if (! readAttribute (element))
                return false;
        }
    }

    bool readClosingTag (const UntrustedXmlElement& element)
    {
        p += 2; // the "</"

        if (readName() != element.tagName)
            return false;

        skipSpace();

        if (! startsWith (">"))
            return false;

        ++p;
        return true;
    }

    static void addText (UntrustedXmlElement& element, std::string& text, bool keep)
    {
        if (keep)
        {
            UntrustedXmlElement node;
            node.text = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
            element.children.push_back (std::move (node));
        }

        text.clear();
    }

    // Text, comments, CDATA and child elements up to the element's closing tag.
    // Text runs on across comments; text of white space alone is dropped.
    bool readContent (UntrustedXmlElement& element)
    {
        std::string text;
        bool textMatters = false;

        while (! atEnd())
        {
            if (startsWith (comment.opening))
            {
                if (! skipSection (comment))
                    return false;

                continue;
            }

            if (*p == '<')
            {
                addText (element, text, textMatters);
                textMatters = false;

                if (startsWith ("</"))
                    return readClosingTag (element);

                if (startsWith (characterData.opening))
                {
                    const auto* start = p + std::strlen (characterData.opening);

                    if (! skipSection (characterData))
                        return false;

                    text.assign (start, p - std::strlen (characterData.closing));
                    addText (element, text, true);
                    continue;
                }

                if (startsWith ("<!") || startsWith (instruction.opening))
                    return false;

                element.children.emplace_back();

                if (! readElement (element.children.back()))
                    return false;

                continue;
            }

            if (*p == '&')
            {
                const auto before = text.size();
                p = readReference (p, end, text);

                if (p == nullptr)
                    return false;

                const auto character = juce::CharPointer_UTF8 (text.data() + before).getAndAdvance();
                textMatters = textMatters || ! isTextSpace (character);
                continue;
            }

            // Line ends read as "\n", whichever way the text was written.
            if (*p == '\r')
            {
                text += '\n';
                p += startsWith ("\r\n") ? 2 : 1;
                continue;
            }

            // A run of plain characters goes over in one piece.
            const auto* runStart = p;

            for (; ! atEnd() && *p != '<' && *p != '&' && *p != '\r'; ++p)
                textMatters = textMatters || ! isTextSpace (static_cast<unsigned char> (*p));

            text.append (runStart, p);
        }

        return false; // no closing tag
    }
};

//==============================================================================
const UntrustedXmlElement::Attribute* UntrustedXmlElement::findAttribute (juce::StringRef name) const noexcept
{
    const auto* bytes = document.toRawUTF8();
    const auto length = name.text.sizeInBytes() - 1;

    for (const auto& attribute : attributes)
        if (attribute.nameEnd - attribute.nameStart == length && std::memcmp (bytes + attribute.nameStart, name.text.getAddress(), length) == 0)
            return &attribute;

    return nullptr;
}

bool UntrustedXmlElement::hasAttribute (juce::StringRef name) const noexcept
{
    return findAttribute (name) != nullptr;
}

juce::String UntrustedXmlElement::getStringAttribute (juce::StringRef name, const juce::String& valueWhenMissing) const
{
    const auto* attribute = findAttribute (name);
    return attribute != nullptr ? valueOf (*attribute) : valueWhenMissing;
}

juce::String UntrustedXmlElement::nameOf (const Attribute& attribute) const
{
    const auto* bytes = document.toRawUTF8();
    return juce::String (juce::CharPointer_UTF8 (bytes + attribute.nameStart), juce::CharPointer_UTF8 (bytes + attribute.nameEnd));
}

juce::String UntrustedXmlElement::valueOf (const Attribute& attribute) const
{
    const auto* bytes = document.toRawUTF8();
    std::string value;
    decodeValue (bytes + attribute.valueStart, bytes + attribute.valueEnd, value);
    return juce::String::fromUTF8 (value.data(), static_cast<int> (value.size()));
}

std::vector<const UntrustedXmlElement*> UntrustedXmlElement::getChildElements() const
{
    std::vector<const UntrustedXmlElement*> elements;

    for (const auto& child : children)
        if (! child.isTextNode())
            elements.push_back (&child);

    return elements;
}

juce::String UntrustedXmlElement::getAllSubText() const
{
    juce::MemoryOutputStream out;
    appendAllSubText (out);
    return out.toUTF8();
}

void UntrustedXmlElement::appendAllSubText (juce::MemoryOutputStream& out) const
{
    if (isTextNode())
        out << text;

    for (const auto& child : children)
        child.appendAllSubText (out);
}

std::unique_ptr<UntrustedXmlElement> readUntrustedXml (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() >= std::numeric_limits<juce::uint32>::max())
        return nullptr;

    return UntrustedXmlReader (text).readDocument();
}

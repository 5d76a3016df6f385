#include "processor/safe_xml.h"
#include "processor/strict_utf8.h"
#include "hostile_xml.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// The text of untrusted bytes, given one byte per value.
juce::String untrustedText (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto b : bytes)
        block.append (&b, 1);
    return stringFromUntrustedText (block.getData(), block.getSize());
}

juce::MemoryBlock wrap (const juce::String& text, juce::uint32 storedLength)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (storedLength));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (SafeXml, EveryLessThanSignCountsTowardsTheTagBound)
{
    EXPECT_FALSE (holdsMoreTagsThan (nested (128), 256));
    EXPECT_TRUE (holdsMoreTagsThan (nested (129), 256));

    // Quotes, comments and CDATA hide nothing from the count.
    EXPECT_TRUE (holdsMoreTagsThan ("<r x=\"<<\"/>", 2));
    EXPECT_TRUE (holdsMoreTagsThan ("<r><!-- < --></r>", 2));
    EXPECT_TRUE (holdsMoreTagsThan ("<r><![CDATA[<]]></r>", 2));
    EXPECT_FALSE (holdsMoreTagsThan ("a > b", 0));
}

TEST (SafeXml, QuotesTheParserDoesNotReadCannotHideDeepNesting)
{
    // The framework's parser ends a closing tag at its first '>' and reads a
    // quote only after '='; a guard that followed quotes in either place
    // missed everything up to the next quote.
    for (const auto& text : hostileQuoteTexts ("r"))
        EXPECT_EQ (parseUntrustedXml (text), nullptr);
}

TEST (SafeXml, RefusesDeepDoctypeAndBrokenDocuments)
{
    EXPECT_EQ (parseUntrustedXml (nested (30000)), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<!DOCTYPE r [<!ENTITY e \"&e;\">]><r>&e;</r>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<r><unclosed></r>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<r>a<?pi x?>b</r>"), nullptr); // the framework's parser never returns from this
    EXPECT_EQ (parseUntrustedXml ("<?xml version=\"1.0\"?><r><?pi?></r>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<?xml version=\"1.0\""), nullptr);
    EXPECT_EQ (parseUntrustedXml (""), nullptr);

    auto ok = parseUntrustedXml ("<?xml version=\"1.0\"?>\n<ZORParamsV1><PARAM id=\"a\" value=\"1\"/></ZORParamsV1>");
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE (ok->hasTagName ("ZORParamsV1"));
}

TEST (SafeXml, BinaryWrapperChecksMagicAndLength)
{
    const juce::String text = "<R a=\"1\"/>";
    const auto good = wrap (text, (juce::uint32) text.length());
    auto xml = getXmlFromUntrustedBinary (good.getData(), good.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("R"));

    // A stored length larger than the data is cut to what is there.
    const auto longer = wrap (text, 1000000);
    EXPECT_NE (getXmlFromUntrustedBinary (longer.getData(), longer.getSize()), nullptr);

    for (const auto& bad : { wrap (text, 0), wrap (text, 0x80000000u), wrap (nested (5000), 40000) })
        EXPECT_EQ (getXmlFromUntrustedBinary (bad.getData(), bad.getSize()), nullptr);

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    EXPECT_EQ (getXmlFromUntrustedBinary (wrongMagic.getData(), wrongMagic.getSize()), nullptr);
    EXPECT_EQ (getXmlFromUntrustedBinary (good.getData(), 8), nullptr);
    EXPECT_EQ (getXmlFromUntrustedBinary (nullptr, 100), nullptr);
}

TEST (SafeXml, UntrustedBytesBecomeTextOnlyWhenValid)
{
    EXPECT_EQ (untrustedText ({ '<', 'a', '/', '>' }), "<a/>");
    EXPECT_EQ (untrustedText ({ 0xef, 0xbb, 0xbf, 'x' }), "x");                                  // UTF-8 byte-order mark dropped
    EXPECT_EQ (untrustedText ({ 'B', 0xc3, 0xa4, 's' }), juce::String (juce::CharPointer_UTF8 ("B\xc3\xa4s")));
    EXPECT_EQ (untrustedText ({ 0xff, 0xfe, 'h', 0, 'i', 0 }), "hi");                            // UTF-16 converted

    // A lead byte announcing more bytes than follow would let the string walk
    // past its end; such text is refused as a whole.
    EXPECT_TRUE (untrustedText ({ '<', 'a', '>', 0xf0 }).isEmpty());
    EXPECT_TRUE (untrustedText ({ 'a', 0xe2, 0x82 }).isEmpty());
    EXPECT_TRUE (untrustedText ({ 'a', 0x80, 'b' }).isEmpty());
    EXPECT_TRUE (untrustedText ({ 0xef, 0xbb }).isEmpty());
    EXPECT_TRUE (stringFromUntrustedText (nullptr, 4).isEmpty());
}

TEST (SafeXml, UntrustedBytesMustBeStrictUtf8)
{
    // What the framework's own check lets through and its conversion then
    // mishandles: an overlong NUL, other overlong forms, surrogates, code
    // points past U+10FFFF, five-byte forms and zero bytes.
    for (const auto& bad : { untrustedText ({ 'a', 0xc0, 0x80, 'b' }), untrustedText ({ 0xe0, 0x80, 0xaf }), untrustedText ({ 0xf0, 0x80, 0x80, 0xaf }),
                             untrustedText ({ 0xed, 0xa0, 0x80 }), untrustedText ({ 0xf4, 0x90, 0x80, 0x80 }),
                             untrustedText ({ 0xf8, 0x88, 0x80, 0x80, 0x80 }), untrustedText ({ 'a', 0, 'b' }),
                             untrustedText ({ 0xff, 0xfe, 0x00, 0xd8, 'a', 0 }) }) // UTF-16 with an unpaired surrogate
        EXPECT_TRUE (bad.isEmpty());

    EXPECT_EQ (untrustedText ({ 0xf4, 0x8f, 0xbf, 0xbf }).getLastCharacter(), (juce::juce_wchar) 0x10ffff);
    EXPECT_EQ (untrustedText ({ 0xee, 0x80, 0x80 }).getLastCharacter(), (juce::juce_wchar) 0xe000);
}

// UTF-16 with a byte-order mark, as a text editor saves "Unicode": a
// surrogate pair is one character beyond U+FFFF; anything else that is not a
// whole code unit or a pair refuses the text.
TEST (SafeXml, Utf16PairsAreCombinedAndAnythingBrokenIsRefused)
{
    const auto characters = [] (std::initializer_list<juce::juce_wchar> codePoints)
    {
        juce::String text;
        for (auto c : codePoints)
            text += juce::String::charToString (c);
        return text;
    };

    // U+1F3B8 is the pair D83C DFB8.
    const struct
    {
        const char* what;
        juce::String text;
        juce::String expected;
    } cases[] = {
        { "pair, little endian", untrustedText ({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 0xb8, 0xdf, 'b', 0 }), characters ({ 'a', 0x1f3b8, 'b' }) },
        { "pair, big endian", untrustedText ({ 0xfe, 0xff, 0, 'a', 0xd8, 0x3c, 0xdf, 0xb8, 0, 'b' }), characters ({ 'a', 0x1f3b8, 'b' }) },
        { "highest pair", untrustedText ({ 0xff, 0xfe, 0xff, 0xdb, 0xff, 0xdf }), characters ({ 0x10ffff }) },
        { "one unit each", untrustedText ({ 0xfe, 0xff, 0x00, 0xe9, 0xff, 0xfd, 0xe0, 0x00 }), characters ({ 0xe9, 0xfffd, 0xe000 }) },
        { "lone high", untrustedText ({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 'b', 0 }), {} },
        { "lone high, big endian", untrustedText ({ 0xfe, 0xff, 0, 'a', 0xd8, 0x3c, 0, 'b' }), {} },
        { "lone low", untrustedText ({ 0xff, 0xfe, 'a', 0, 0xb8, 0xdf, 'b', 0 }), {} },
        { "reversed pair", untrustedText ({ 0xff, 0xfe, 0xb8, 0xdf, 0x3c, 0xd8 }), {} },
        { "two highs", untrustedText ({ 0xff, 0xfe, 0x3c, 0xd8, 0x3c, 0xd8, 0xb8, 0xdf }), {} },
        { "high at the end", untrustedText ({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8 }), {} },
        { "zero unit", untrustedText ({ 0xff, 0xfe, 'a', 0, 0, 0, 'b', 0 }), {} },
        { "odd size", untrustedText ({ 0xff, 0xfe, 'a', 0, 'b' }), {} },
        { "odd size, big endian", untrustedText ({ 0xfe, 0xff, 0, 'a', 0 }), {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.text, c.expected) << c.what;
        EXPECT_TRUE (isStrictUtf8 (c.text)) << c.what;
    }
}

TEST (SafeXml, ReferencesMustBeCharactersAndTheirWorkIsBounded)
{
    const auto withValue = [] (const juce::String& value) { return "<r v=\"" + value + "\"/>"; };

    for (const juce::String good : { "&amp;&lt;&gt;&quot;&apos;", "&AMP;", "&#233;&#x1F3B8;&#X10FFFF;", "&#9;" })
        EXPECT_NE (parseUntrustedXml (withValue (good)), nullptr) << good;

    for (const juce::String bad : { "&#x400000;", "&#x80000000;", "&#xD800;", "&#0;", "&#x110000;", "&#1114112;",
                                    "a & b", "&", "&foo;", "&#;", "&#x;", "&#12a;", "&#x000000041;", "&#9" })
        EXPECT_EQ (parseUntrustedXml (withValue (bad)), nullptr) << bad;

    // References times the text's length: at the bound a text is read, past
    // it refused, whatever the size.
    for (const auto size : { 4096, 65536, 1048576 })
    {
        const auto allowed = (int) (maxUntrustedXmlReferenceWork / (size_t) size);
        const auto reference = juce::String ("&#9;");
        const auto build = [&] (int references)
        {
            auto value = juce::String::repeatedString (reference, juce::jmin (references, size / 4));
            auto text = withValue (value);
            return text + juce::String::repeatedString (" ", size - (int) text.getNumBytesAsUTF8());
        };

        SCOPED_TRACE (size);
        if (allowed * 4 < size)
        {
            EXPECT_TRUE (holdsOnlyBoundedReferences (build (allowed)));
            EXPECT_FALSE (holdsOnlyBoundedReferences (build (allowed + 1)));
        }
        else
        {
            EXPECT_TRUE (holdsOnlyBoundedReferences (build (size / 4)));
        }
    }
}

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
    EXPECT_EQ (ok->getTagName(), "ZORParamsV1");
}

TEST (SafeXml, BinaryWrapperChecksMagicAndLength)
{
    const juce::String text = "<R a=\"1\"/>";
    const auto good = wrap (text, (juce::uint32) text.length());
    auto xml = getXmlFromUntrustedBinary (good.getData(), good.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "R");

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
                             untrustedText ({ 0xf8, 0x88, 0x80, 0x80, 0x80 }), untrustedText ({ 'a', 0, 'b' }), untrustedText ({ 'a', 0 }),
                             untrustedText ({ 0xff, 0xfe, 0x00, 0xd8, 'a', 0 }) }) // UTF-16 with an unpaired surrogate
        EXPECT_TRUE (bad.isEmpty());

    EXPECT_EQ (untrustedText ({ 0xf4, 0x8f, 0xbf, 0xbf }).getLastCharacter(), (juce::juce_wchar) 0x10ffff);
    EXPECT_EQ (untrustedText ({ 0xee, 0x80, 0x80 }).getLastCharacter(), (juce::juce_wchar) 0xe000);
}

// UTF-16 with a byte-order mark, as a text editor saves "Unicode": a
// surrogate pair is one character beyond U+FFFF; a zero code unit at the very
// end, as some tools write, ends the text; anything else that is not a whole
// code unit or a pair refuses the text.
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
        { "terminating zero", untrustedText ({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 0xb8, 0xdf, 0, 0 }), characters ({ 'a', 0x1f3b8 }) },
        { "terminating zero, big endian", untrustedText ({ 0xfe, 0xff, 0, 'a', 0, 0 }), characters ({ 'a' }) },
        { "zero unit", untrustedText ({ 0xff, 0xfe, 'a', 0, 0, 0, 'b', 0 }), {} },
        { "two zeros at the end", untrustedText ({ 0xff, 0xfe, 'a', 0, 0, 0, 0, 0 }), {} },
        { "zero unit alone", untrustedText ({ 0xff, 0xfe, 0, 0 }), {} },
        { "high before the terminating zero", untrustedText ({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 0, 0 }), {} },
        { "odd size", untrustedText ({ 0xff, 0xfe, 'a', 0, 'b' }), {} },
        { "odd size, big endian", untrustedText ({ 0xfe, 0xff, 0, 'a', 0 }), {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.text, c.expected) << c.what;
        EXPECT_TRUE (isStrictUtf8 (c.text)) << c.what;
    }
}

TEST (SafeXml, ReferencesMustBeCharactersAndAnyNumberOfThemIsDecoded)
{
    const auto withValue = [] (const juce::String& value) { return "<r v=\"" + value + "\"/>"; };

    // Leading zeros count for nothing, however many there are; past them no
    // number of digits can make a character of what is none.
    const auto zeros = juce::String::repeatedString ("0", 100000);

    const juce::StringArray good { "&amp;&lt;&gt;&quot;&apos;", "&AMP;", "&#233;&#x1F3B8;&#X10FFFF;", "&#9;", "&#x000000041;",
                                   "&#00000000000065;", "&#x" + zeros + "10FFFF;", "&#" + zeros + "1114111;" };

    for (const auto& reference : good)
        EXPECT_NE (parseUntrustedXml (withValue (reference)), nullptr) << reference.substring (0, 40);

    const juce::StringArray bad { "&#x400000;", "&#x80000000;", "&#xD800;", "&#0;", "&#x110000;", "&#1114112;", "a & b", "&",
                                  "&foo;", "&#;", "&#x;", "&#12a;", "&#9", "&#x" + zeros + ";", "&#" + zeros + ";",
                                  "&#x" + zeros + "110000;", "&#" + zeros + "1114112;", "&#x0000000D800;",
                                  "&#x10000000000000041;", "&#" + juce::String::repeatedString ("9", 40) + ";" };

    for (const auto& reference : bad)
        EXPECT_EQ (parseUntrustedXml (withValue (reference)), nullptr) << reference.substring (0, 40);

    // However many there are, every one is decoded.
    const auto many = parseUntrustedXml (withValue (juce::String::repeatedString ("&#x1F3B8;&amp;", 65536)));
    ASSERT_NE (many, nullptr);
    EXPECT_EQ (many->getStringAttribute ("v"),
               juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8&")), 65536));
}

// Every attribute the reader found, in document order: the element itself
// only answers for the names it is asked about.
struct UntrustedXmlElementTestPeer
{
    explicit UntrustedXmlElementTestPeer (const UntrustedXmlElement& e) : element (e) {}

    int getNumAttributes() const { return static_cast<int> (element.attributes.size()); }
    juce::String getAttributeName (int i) const { return element.nameOf (element.attributes[static_cast<size_t> (i)]); }
    juce::String getAttributeValue (int i) const { return element.valueOf (element.attributes[static_cast<size_t> (i)]); }

    const UntrustedXmlElement& element;
};

namespace
{
// Each attribute in order, with its value and what a look-up by its name
// gives (the first of equal names): written the same way for both readers, so
// an attribute only one of them finds shows.
template <typename Element, typename Attributes>
juce::String describeAttributes (const Element& element, const Attributes& attributes)
{
    juce::String out;

    for (int i = 0; i < attributes.getNumAttributes(); ++i)
    {
        const auto name = attributes.getAttributeName (i);
        out << name << "=" << attributes.getAttributeValue (i) << "|"
            << (element.hasAttribute (name) ? element.getStringAttribute (name) : "<not found>") << ";";
    }

    return out;
}

// Everything the framework's parser gives of an element, written out: tag,
// attributes in order, and its children with their text, recursively.
juce::String describe (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return "[" + element.getText() + "]";

    juce::String out = element.getTagName() + "(" + describeAttributes (element, element) + ")";

    for (const auto* child : element.getChildIterator())
        out << describe (*child);

    return out + "/" + juce::String (element.getAllSubText().length());
}

// The same for our reader, which gives no text nodes: the framework's text
// children are copied and compared through getAllSubText.
juce::String describe (const UntrustedXmlElement& element, const juce::XmlElement& reference)
{
    juce::String out = element.getTagName() + "(" + describeAttributes (element, UntrustedXmlElementTestPeer (element)) + ")";

    const auto children = element.getChildElements();
    size_t next = 0;

    for (const auto* child : reference.getChildIterator())
    {
        if (child->isTextElement())
            out << "[" << child->getText() << "]";
        else if (next < children.size())
            out << describe (*children[next++], *child);
    }

    if (next != children.size())
        out << "<extra children>";

    return out + "/" + juce::String (element.getAllSubText().length());
}

// Expects our reader to give of the text what the framework's parser gives of
// the reference text: the same elements, attributes and text.
void expectReadsAs (const juce::String& text, const juce::String& referenceText)
{
    SCOPED_TRACE (text);
    const auto reference = juce::XmlDocument::parse (referenceText);
    const auto read = parseUntrustedXml (text);
    ASSERT_NE (reference, nullptr);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (describe (*read, *reference), describe (*reference));
    EXPECT_EQ (read->getAllSubText(), reference->getAllSubText());
}
} // namespace

TEST (SafeXml, ReadsWellFormedDocumentsAsTheFrameworkDoes)
{
    juce::XmlElement ours ("ZORStateV1");
    ours.setAttribute ("slotPresetA", juce::String (juce::CharPointer_UTF8 ("User/Caf\xc3\xa9 \"&<> '\t")));
    ours.setAttribute ("isStateA", "1");
    ours.createNewChildElement ("STATE_A")->addTextElement ("12.QWERTY+abc");
    auto* params = ours.createNewChildElement ("ZORParamsV1");
    params->setAttribute ("filterOffSentinelsVersion", 1);
    for (auto* id : { "zorAmount", "hpfHz" })
    {
        auto* param = params->createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", 0.5);
    }

    const juce::String documents[] {
        ours.toString(),
        ours.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        ours.toString().replace ("\n", "\r\n"),
        "<r a='1' b = \"x'y\"\tc\n=\n'&lt;&#65;&#x42;&QUOT;'/>",
        "<!-- before --> <r>text &amp; more<!-- c --> after <b/>tail</r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><r>\r\n  <a x=\"1\"/>\r\n  <a x=\"2\">  </a>\r\n</r>",
        "<r><![CDATA[<not> &amp; a tag]]>text<![CDATA[]]></r>",
        // "<!-->" and "<!--->" open a comment without closing it, wherever it is.
        "<!-->x--> <!--->--><r/>",
        "<?xml version=\"1.0\"?><!-->x--><r/>",
        "<r><!--><PARAM id=\"zorDriveDb\" value=\"30\"/>--></r>",
        "<r>a<!-->x-->b<!--->y-->c</r>",
        "<r><a/><!--><b/>--><c/></r>",
        "<r>line\r\nline\rline\n</r>",
        "<r>  &#32;  </r>",
        "<r> &#65; </r>",
        "<r\n>x</r  >",
        "<r a=\"1\"b=\"2\"/>",
        "<r a=\"1\" b=\"\" a=\"2\"/>",
        "<r v=\"raw < in a value\"/>",
        "<r/>trailing <junk that is ignored",
        juce::String (juce::CharPointer_UTF8 ("<r e=\"\xe2\x82\xac\">\xf0\x9f\x8e\xb8 \xc2\xa0</r>")),
    };

    for (const auto& text : documents)
        expectReadsAs (text, text);

    // Well-formed, but the framework refuses them; each reads as the simpler
    // text beside it.
    const struct
    {
        juce::String text, readsAs;
    } beyondTheFramework[] {
        // Leading zeros, which the framework counts against its digit limits.
        { "<r v=\"&#x000000032;\">&#00000000000050;</r>", "<r v=\"2\">2</r>" },
        { "<r v=\"&#x" + juce::String::repeatedString ("0", 40) + "1F3B8;\"/>", "<r v=\"&#x1F3B8;\"/>" },
    };

    for (const auto& document : beyondTheFramework)
        expectReadsAs (document.text, document.readsAs);
}

TEST (SafeXml, RefusesBrokenMarkupTheFrameworkWouldGuessAt)
{
    for (const juce::String bad : { "<r></x>", "<r><a></r>", "<r a=1/>", "<r a/>", "<r a=\"1/>", "< r/>", "<r><!DOCTYPE x></r>",
                                    "<r><!-- open</r>", "<r><![CDATA[open</r>", "<!-- c --><?xml version=\"1.0\"?><r/>", "text",
                                    "<r>", "<r a=\"1\" <!-- c --> b=\"2\"/>", "<?><r/>", "<!--><r/>", "<r>&#x0;</r>", "<r>&bogus;</r>" })
    {
        SCOPED_TRACE (bad);
        EXPECT_EQ (parseUntrustedXml (bad), nullptr);
    }
}

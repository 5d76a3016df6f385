#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// XML from outside (host state, preset files, the state clipboard) is read by
// this small reader rather than by the framework's parser. The framework makes
// every tag and attribute name an entry of its process-wide string pool, a
// sorted array that moves all later entries on each insertion and keeps names
// for half a minute: a document of a few hundred thousand names it has not
// seen costs minutes, and so does a folder of smaller ones. This reader makes
// plain strings of names, so its work grows only with the size of the text.
//
// It reads well-formed XML as the framework's parser reads it: the same five
// named entities in any letter case, numeric references, comments, CDATA,
// "\r\n" in text read as "\n", text of white space alone dropped, and whatever
// follows the root element ignored. Unlike the framework, it takes numeric
// references with any number of leading zeros, as XML allows. It refuses, where the framework would guess
// or fail in its own ways: a document type, processing instructions other than
// a leading declaration, a reference that is not one character of strict
// UTF-8, a closing tag that does not name its element, and any other broken
// markup.

// An element read from untrusted XML; the subset of the framework's XmlElement
// that our readers need, under the same names.
class UntrustedXmlElement
{
public:
    const juce::String& getTagName() const noexcept { return tagName; }

    // Attribute names compare exactly; the first of equal names counts. Unlike
    // the framework's, a value comes back as a new string, decoded on each
    // call: keep it in a variable while pointing into it.
    bool hasAttribute (juce::StringRef name) const noexcept;
    juce::String getStringAttribute (juce::StringRef name, const juce::String& valueWhenMissing = {}) const;

    // The child elements in document order (text is not an element).
    std::vector<const UntrustedXmlElement*> getChildElements() const;

    // All text inside the element, its descendants' included, in document order.
    juce::String getAllSubText() const;

private:
    // Where an attribute's name and its value (between the quotes, references
    // not yet decoded) lie in the document's bytes. Nothing is copied while a
    // document is read: a large one costs no allocation per attribute.
    struct Attribute
    {
        juce::uint32 nameStart, nameEnd, valueStart, valueEnd;
    };

    const Attribute* findAttribute (juce::StringRef name) const noexcept;
    juce::String nameOf (const Attribute& attribute) const;
    juce::String valueOf (const Attribute& attribute) const;

    // A child is an element, or a text node: no tag and its text.
    bool isTextNode() const noexcept { return tagName.isEmpty(); }
    void appendAllSubText (juce::MemoryOutputStream& out) const;

    juce::String document; // shares the text the element was read from
    juce::String tagName;
    juce::String text;
    std::vector<Attribute> attributes;
    std::vector<UntrustedXmlElement> children;

    friend class UntrustedXmlReader;
    friend struct UntrustedXmlElementTestPeer;
};

// The document's root element, or null when the text is not a document this
// reader takes (or is longer than 4 GiB). It recurses once per level of
// nesting: the caller bounds that.
std::unique_ptr<UntrustedXmlElement> readUntrustedXml (const juce::String& text);

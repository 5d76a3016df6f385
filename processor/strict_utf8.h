#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The framework's UTF-8 conversions trust their input: an overlong sequence
// that decodes to zero ends the count of characters but not the copy, and a
// code point above U+10FFFF or a surrogate is taken as it is. Bytes from
// outside (file names, host states, presets, the clipboard) are checked here
// before a juce::String is made of them.

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF and no zero byte.
bool isStrictUtf8 (const char* bytes, size_t size) noexcept;

// True when the string's own bytes are strict UTF-8 (a string built by the
// framework's XML parser from a numeric character reference need not be).
bool isStrictUtf8 (const juce::String& text) noexcept;

// A string of the bytes, or an empty string when they are not strict UTF-8.
juce::String stringFromStrictUtf8 (const char* bytes, size_t size);

// A string of UTF-16 bytes in the given byte order (the byte-order mark
// already taken off), or an empty string when they are not well-formed: an
// odd number of bytes, a zero code unit before the last, or a surrogate that
// is not the first or second half of a pair. A pair stands for one character
// beyond U+FFFF; a zero code unit at the very end ends the text.
juce::String stringFromStrictUtf16 (const void* bytes, size_t size, bool bigEndian);

// True when the code point can be written as strict UTF-8.
constexpr bool isUnicodeScalarValue (juce::int64 codePoint) noexcept
{
    return codePoint > 0 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
}

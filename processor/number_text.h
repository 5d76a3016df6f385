#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers written in text from outside (host states, slots, presets, typed
// values) are read here, never by the framework's reader: it keeps the
// exponent in an int that wraps, so "1e4294967297" reads as 10 and
// "5e-4294967295" as 50. The syntax is the framework's; the value is the
// correctly rounded double of the whole number, however many digits its
// mantissa and exponent have. A number beyond the double range reads as
// infinity and one too small for it as zero, either with the number's sign.

// Reads the number at the start of text and leaves text just past it: white
// space (as the framework counts it), an optional '+' or '-', then digits with
// an optional point and an optional exponent ("1e" is 1, the "e" left), or
// "nan" or "inf" in any case. Nothing, and text unmoved, when the text does not
// start with a number.
std::optional<double> readNumber (juce::CharPointer_UTF8& text);

// The number the text starts with, whatever follows it (a unit); 0 when it
// starts with none. Our stand-in for the framework's getDoubleValue.
double leadingNumberOrZero (const juce::String& text);

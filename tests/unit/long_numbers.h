#pragma once

#include <juce_core/juce_core.h>

// Numbers written with more digits than a machine word holds, for the tables
// of every reader of numbers from outside. A reader that keeps the exponent in
// 32 bits wraps 4294967297 to 1 and 4294967296000000000000000000001 (10^21
// times 2^32, plus 1) to 1 as well.
namespace long_numbers
{
// A thousand zeros after the point, then 25, then an exponent that moves the
// point back past them all: 25.
inline juce::String twentyFiveBehindAThousandZeros()
{
    return "0." + juce::String::repeatedString ("0", 1000) + "25e1002";
}

// A one and a thousand zeros, then an exponent 2^32 + 1000 below: zero. A
// reader that keeps 18 digits and wraps the exponent reads it as 1.
inline juce::String oneAndAThousandZerosFarBelowOne()
{
    return "1" + juce::String::repeatedString ("0", 1000) + "e-4294968296";
}
} // namespace long_numbers

#include "long_numbers.h"
#include "processor/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include <locale.h>

namespace
{
// Equal, or both not a number; a zero's sign counts.
bool sameNumber (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || (a == b && std::signbit (a) == std::signbit (b));
}

// What ours reads of the text: the number and how many bytes it takes.
struct Reading
{
    std::optional<double> number;
    size_t length;
};

Reading oursOf (const juce::String& text)
{
    const auto start = juce::CharPointer_UTF8 (text.toRawUTF8());
    auto p = start;
    const auto number = readNumber (p);
    return { number, static_cast<size_t> (p.getAddress() - start.getAddress()) };
}

// The framework's reading of a text it reads correctly. It reports no number
// by returning 0 with the text left just past the white space.
Reading frameworksOf (const juce::String& text)
{
    const auto start = juce::CharPointer_UTF8 (text.toRawUTF8());
    auto p = start;
    const auto number = juce::CharacterFunctions::readDoubleValue (p);
    const auto length = static_cast<size_t> (p.getAddress() - start.getAddress());

    if (p == start.findEndOfWhitespace())
        return { std::nullopt, 0 };

    return { number, length };
}

// The value the C library's reader gives the text in the "C" locale: the
// correctly rounded one.
double correctlyRounded (const juce::String& text)
{
    static const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (text.toRawUTF8(), nullptr, cLocale);
}

juce::String printed (const char* format, double value)
{
    char text[512] {};
    std::snprintf (text, sizeof (text), format, value);
    return text;
}

void expectSameReading (const juce::String& text)
{
    const auto ours = oursOf (text);
    const auto frameworks = frameworksOf (text);

    ASSERT_EQ (ours.number.has_value(), frameworks.number.has_value()) << text;
    EXPECT_EQ (ours.length, frameworks.length) << text;

    if (ours.number)
    {
        EXPECT_TRUE (sameNumber (*ours.number, *frameworks.number)) << text << ": " << *ours.number << " against " << *frameworks.number;
    }
}
} // namespace

// Within the framework's reach (17 significant digits, exponents it can hold,
// no values below the normal range) both read the same: what a number is,
// where it ends and its value.
TEST (NumberText, ReadsWhatTheFrameworkReadsAsItDoes)
{
    for (const char* text : { "0", "5", "-5", "+5", "  \t12.5 dB", "\n-0.25x", "1e", "1e+", "1e-", "1E3", "1e+3x", "2.5e-3Hz",
                              ".5", "5.", "-.5", ".", "", "-", "+", " ", "+-5", "--5", "-+5", "++5", "- 5", "abc", "e5", ".e5",
                              "0x10", "1..5", "1.5.5", "1e5e5", "1e 5", "007", "0.000123", "nan", "NaN(1)", "-nan", "inf",
                              "-INF", "+Inf", "infinity", "in", "na", "12abc", "1,5", "1e308", "1e309", "-1e309", "1e-300",
                              "3.4028234663852886e38", "1.7976931348623157e308", "12345678901234567" })
        expectSameReading (text);
}

// What we write (a value tree's number, a baseline's nine decimals) and the
// round-trip form of any double read as their correctly rounded value, bit for
// bit. The framework's reader keeps only 18 digits after the point, leading
// zeros among them, so "0.00005382546078180894" lost its last digits there.
TEST (NumberText, WhatWeWriteReadsAsItsCorrectlyRoundedValue)
{
    juce::Random random (20261214);

    for (int i = 0; i < 20000 && ! HasFailure(); ++i)
    {
        double value = 0.0;
        const auto bits = random.nextInt64();
        std::memcpy (&value, &bits, sizeof (value));

        if (! std::isfinite (value))
            continue;

        for (const auto& text : { juce::var (value).toString(), juce::var (static_cast<double> (static_cast<float> (value))).toString(),
                                  printed ("%.9f", value), printed ("%.17g", value) })
        {
            const auto ours = oursOf (text);
            ASSERT_TRUE (ours.number.has_value()) << text;
            EXPECT_TRUE (sameNumber (*ours.number, correctlyRounded (text))) << text << " read as " << *ours.number;
        }
    }
}

// However many digits the mantissa and the exponent have, a number reads as
// its correctly rounded value: infinite above the double range, zero below it.
TEST (NumberText, LongExponentsAndMantissasReadAsTheirValue)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const auto zeros = [] (int count) { return juce::String::repeatedString ("0", count); };
    const auto nines = [] (int count) { return juce::String::repeatedString ("9", count); };

    const struct
    {
        juce::String text;
        double expected;
    } cases[] = {
        { "1e4294967297", infinity },
        { "-1e4294967297", -infinity },
        { "3e4294967296000000000000000000001", infinity },
        { "5e-4294967295", 0.0 },
        { "-5e-4294967295", -0.0 },
        { "1e-4294967297", 0.0 },
        { "2e-4294967296000000000000000000001", 0.0 },
        { "0e4294967297", 0.0 },
        { "1e" + zeros (40) + "1", 10.0 },
        { "1e-" + zeros (40) + "1", 0.1 },
        { "1e" + nines (10000), infinity },
        { "-1e-" + nines (10000), -0.0 },
        { long_numbers::twentyFiveBehindAThousandZeros(), 25.0 },
        { long_numbers::oneAndAThousandZerosFarBelowOne(), 0.0 },
        { "1" + zeros (1000) + "e-999", 10.0 },
        { "0." + zeros (1000) + "1e-4294967296", 0.0 },
        { "0." + zeros (1000) + "e99999999999999999999", 0.0 },
        { "1" + zeros (400), infinity },
        { "0." + zeros (400) + "1", 0.0 },
        { "0." + nines (1000), 1.0 },
        { "1.7976931348623157e308", std::numeric_limits<double>::max() },
        { "1.7976931348623159e308", infinity },
        { "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
        { "2e-324", 0.0 },
        { "1e-310", 1e-310 },
        { "0.0000000000000000000001", 1e-22 },
    };

    for (const auto& c : cases)
    {
        const auto ours = oursOf (c.text);
        ASSERT_TRUE (ours.number.has_value()) << c.text;
        EXPECT_TRUE (sameNumber (*ours.number, c.expected)) << c.text << " read as " << *ours.number;
        EXPECT_EQ (ours.length, c.text.getNumBytesAsUTF8()) << c.text;
    }
}

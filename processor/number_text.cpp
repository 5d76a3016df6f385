#include "processor/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace
{
// Far beyond any power of ten a double reaches (about ±324) and any text's
// length, yet small enough that adding two never overflows: powers are held
// to it, so no count of exponent digits can make them wrap.
constexpr std::int64_t powerLimit = 1'000'000'000'000'000;

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

const char* afterDigits (const char* p) noexcept
{
    while (isDigit (*p))
        ++p;

    return p;
}

// True when the text starts with the lower-case ASCII word, in any case.
bool startsWithWord (const char* text, const char* word) noexcept
{
    for (; *word != 0; ++text, ++word)
        if (*text != *word && *text != *word - 'a' + 'A')
            return false;

    return true;
}

// Where the parts of a decimal number lie: a mantissa of digits with an
// optional point, then an optional exponent.
struct DecimalText
{
    const char* begin;       // the mantissa's first character
    const char* point;       // the point, or the mantissa's end when it has none
    const char* mantissaEnd;
    const char* end;         // past the exponent; the mantissa's end when there is none
};

// The decimal number at p; nothing when its mantissa holds no digit. An 'e'
// not followed by exponent digits is not part of the number.
std::optional<DecimalText> scanDecimal (const char* p) noexcept
{
    DecimalText decimal { p, afterDigits (p), nullptr, nullptr };
    decimal.mantissaEnd = *decimal.point == '.' ? afterDigits (decimal.point + 1) : decimal.point;

    const bool hasIntegerDigits = decimal.point != decimal.begin;
    const bool hasFractionDigits = decimal.mantissaEnd > decimal.point + 1;

    if (! hasIntegerDigits && ! hasFractionDigits)
        return std::nullopt;

    decimal.end = decimal.mantissaEnd;

    if (*decimal.end == 'e' || *decimal.end == 'E')
    {
        auto digits = decimal.end + 1;

        if (*digits == '+' || *digits == '-')
            ++digits;

        if (isDigit (*digits))
            decimal.end = afterDigits (digits);
    }

    return decimal;
}

std::int64_t heldToPowerLimit (std::int64_t power) noexcept
{
    return std::clamp (power, -powerLimit, powerLimit);
}

// The exponent's value, held to the power limit.
std::int64_t exponentOf (const DecimalText& decimal) noexcept
{
    if (decimal.end == decimal.mantissaEnd)
        return 0;

    auto p = decimal.mantissaEnd + 1;
    const bool negative = *p == '-';

    if (*p == '+' || *p == '-')
        ++p;

    std::int64_t value = 0;

    for (; p != decimal.end; ++p)
        value = std::min (powerLimit, value * 10 + (*p - '0'));

    return negative ? -value : value;
}

// The power of ten of the mantissa's first non-zero digit (1 for "12.5", -3
// for "0.004"), held to the power limit; nothing when every digit is zero.
std::optional<std::int64_t> firstDigitPower (const DecimalText& decimal) noexcept
{
    for (auto p = decimal.begin; p != decimal.mantissaEnd; ++p)
        if (*p != '0' && *p != '.')
            return heldToPowerLimit (p < decimal.point ? decimal.point - p - 1 : decimal.point - p);

    return std::nullopt;
}

// The magnitude of a number the double range cannot hold: such a number is
// either above 1.7e308 or below 2.5e-324, so it is infinite when it is 1 or
// more (its first digit's power plus the exponent not negative), else zero.
double magnitudeBeyondRange (const DecimalText& decimal) noexcept
{
    const auto power = firstDigitPower (decimal);
    const bool atLeastOne = power.has_value() && *power + exponentOf (decimal) >= 0;
    return atLeastOne ? std::numeric_limits<double>::infinity() : 0.0;
}

double magnitudeOf (const DecimalText& decimal) noexcept
{
    double magnitude = 0.0;

    // The text was checked to be a decimal number, so being out of range is
    // the only way the conversion can fail.
    if (std::from_chars (decimal.begin, decimal.end, magnitude).ec == std::errc::result_out_of_range)
        return magnitudeBeyondRange (decimal);

    return magnitude;
}
} // namespace

std::optional<double> readNumber (juce::CharPointer_UTF8& text)
{
    auto p = text.findEndOfWhitespace().getAddress();
    const bool negative = *p == '-';

    // from_chars takes no '+'; taking the sign here also keeps "+-5" from
    // reading as a number.
    if (*p == '-' || *p == '+')
        ++p;

    const auto sign = negative ? -1.0 : 1.0;

    if (startsWithWord (p, "nan"))
    {
        text = juce::CharPointer_UTF8 (p + 3);
        return std::numeric_limits<double>::quiet_NaN();
    }

    if (startsWithWord (p, "inf"))
    {
        text = juce::CharPointer_UTF8 (p + 3);
        return sign * std::numeric_limits<double>::infinity();
    }

    const auto decimal = scanDecimal (p);

    if (! decimal)
        return std::nullopt;

    text = juce::CharPointer_UTF8 (decimal->end);
    return sign * magnitudeOf (*decimal);
}

double leadingNumberOrZero (const juce::String& text)
{
    auto p = juce::CharPointer_UTF8 (text.toRawUTF8());
    return readNumber (p).value_or (0.0);
}

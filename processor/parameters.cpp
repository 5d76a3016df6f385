/*
 * Builds the plugin's parameter layout and the conversions behind it. The two filter parameters
 * get custom ranges: a thin Off band sits at one end of the knob, then a linear segment runs up to
 * a centre frequency, then an exponential segment runs up to 20 kHz. The text conversions show a
 * parameter's value to hosts and the editor, and read typed text back through the document's own
 * number reader. The readers at the end are what the audio thread uses: each one turns a cached
 * raw value, which may be missing or non-finite, into a usable number.
 */
#include "processor/parameters.h"

#include "processor/number_text.h"

#include <cmath>
#include <limits>

namespace
{
// Each filter's linear segment ends at its centre frequency, where the exponential segment begins.
// offBandWidth is the share of knob travel kept for Off: the bottom of the high-pass knob and the
// top of the low-pass knob.
constexpr float highPassCentreHz = 200.0f;
constexpr float lowPassCentreHz = 2000.0f;
constexpr float offBandWidth = 0.02f;

// The normalised position of 1000 Hz on the 30..5000 Hz range is 0.19517103;
// this skew puts it at the middle of the knob's travel.
const float frequencySkew = std::log (0.5f) / std::log (0.19517103f);

// The number a typed text starts with; anything after it (a unit) is ignored,
// and no number gives 0. "nan" and "inf" read as numbers too: NaN counts as no
// number (0), and anything beyond the float range is held at its edge, so a
// typed text can never hand a parameter a non-finite value.
float leadingNumber (const juce::String& text)
{
    // The reader returns a double, so a value like "1e40 Hz" is still finite here. The clamp turns
    // it into the float maximum instead of letting the cast overflow to infinity.
    const auto value = leadingNumberOrZero (text);

    if (std::isnan (value))
        return 0.0f;

    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

bool isOffText (const juce::String& text)
{
    // Trimming lets " Off " match, and the match ignores case.
    return text.trim().equalsIgnoreCase ("off");
}

// Exponential segment above the centre frequency, in double precision.
float exponentialAboveCentre (float centreHz, float t)
{
    // t runs over (0.5, 1] and maps the centre to 20000 Hz. For a centre of 200 Hz, t = 0.75 gives
    // 200 · 100^0.5 = 2000 Hz.
    const double value = centreHz * std::pow (static_cast<double> (highestFilterCutoffHz) / centreHz, 2.0 * t - 1.0);
    return static_cast<float> (value);
}

double logPositionAboveCentre (float hz, float centreHz)
{
    // This is the inverse of exponentialAboveCentre: 0 at the centre and 1 at 20000 Hz. With a 200
    // Hz centre, 2000 Hz gives 0.5.
    return std::log (static_cast<double> (hz) / centreHz) / std::log (static_cast<double> (highestFilterCutoffHz) / centreHz);
}

// The value a text is made from: a value that is not a number shows as the
// default, and every value is held to the parameter's range, so the whole-number
// conversions below can never see a value outside the int range.
float displayedValue (float value, const FloatParameterInfo& parameter)
{
    // The default stands in for NaN and infinities. Finite values are clamped instead.
    if (! std::isfinite (value))
        return parameter.defaultValue;

    return juce::jlimit (parameter.minimum, parameter.maximum, value);
}

template <typename Attributes>
Attributes withTextFunctions (juce::String (*toText) (float, int), float (*fromText) (const juce::String&))
{
    // Plain function pointers are enough because none of the conversions needs state.
    return Attributes().withStringFromValueFunction (toText).withValueFromStringFunction (fromText);
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatParameterInfo& parameter, juce::NormalisableRange<float> range,
                                                      juce::AudioParameterFloatAttributes attributes = {})
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameter.id, 0 }, parameter.name, range,
                                                        parameter.defaultValue, attributes);
}

// A plain linear range with the parameter's bounds and step.
std::unique_ptr<juce::AudioParameterFloat> makeLinearFloat (const FloatParameterInfo& parameter,
                                                            juce::AudioParameterFloatAttributes attributes = {})
{
    return makeFloat (parameter, { parameter.minimum, parameter.maximum, parameter.interval }, attributes);
}

template <size_t numChoices>
std::unique_ptr<juce::AudioParameterChoice> makeChoice (const ChoiceParameterInfo<numChoices>& parameter)
{
    // The default index is 0, matching the rule that the first choice is the default.
    const juce::StringArray choices (parameter.choices.data(), static_cast<int> (numChoices));
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameter.id, 0 }, parameter.name, choices, 0);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const SwitchParameterInfo& parameter)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameter.id, 0 }, parameter.name, false);
}
} // namespace

//==============================================================================
float highPassFrom0To1 (float, float, float proportion)
{
    // Example: 0.51 gives t = 0.5, which is 200 Hz. 0.755 gives t = 0.75, which is 2000 Hz. 1
    // gives 20000 Hz.
    const auto x = juce::jlimit (0.0f, 1.0f, proportion);

    // The whole bottom band, up to and including 0.02, reads as Off.
    if (x <= offBandWidth)
        return highPassOffHz;

    const auto t = (x - offBandWidth) / (1.0f - offBandWidth);

    if (t <= 0.5f)
        return lowestFilterCutoffHz + 2.0f * t * (highPassCentreHz - lowestFilterCutoffHz);

    return exponentialAboveCentre (highPassCentreHz, t);
}

float highPassTo0To1 (float, float, float value)
{
    // The same rounding as the Off tests is used, so 9.4 reads as Off while 9.5 rounds to 10 and
    // counts as active.
    const auto r = roundHalfAwayFromZero (value);

    if (! (r >= lowestFilterCutoffHz)) // NaN lands here too
        return 0.0f;

    const auto c = juce::jmin (r, highestFilterCutoffHz);

    // The linear segment ends at half of the travel past the Off band: 200 Hz gives 0.02 + 0.49 =
    // 0.51, the value highPassFrom0To1 maps back to 200 Hz.
    if (c <= highPassCentreHz)
        return offBandWidth + (1.0f - offBandWidth) * 0.5f * (c - lowestFilterCutoffHz) / juce::jmax (highPassCentreHz - lowestFilterCutoffHz, 0.0001f);

    // Example: 2000 Hz gives q = 0.5, so the position is 0.75 · 0.98 + 0.02 = 0.755.
    const auto q = logPositionAboveCentre (c, highPassCentreHz);
    const auto position = static_cast<float> ((0.5 * q + 0.5) * (1.0 - offBandWidth) + offBandWidth);
    return juce::jlimit (offBandWidth, 1.0f, position);
}

float snapHighPassHz (float, float, float value)
{
    // Values that round below 10 Hz snap to the Off value 0. Values above 20 kHz snap down to
    // 20000.
    const auto r = roundHalfAwayFromZero (value);
    return r < lowestFilterCutoffHz ? highPassOffHz : juce::jmin (r, highestFilterCutoffHz);
}

float lowPassFrom0To1 (float, float, float proportion)
{
    const auto x = juce::jlimit (0.0f, 1.0f, proportion);

    // The top band, from 0.98 up, reads as Off at 20001 Hz.
    if (x >= 1.0f - offBandWidth)
        return lowPassOffHz;

    const auto t = x / (1.0f - offBandWidth);

    // Example: 0.49 gives t = 0.5, which is 2000 Hz. 0.735 gives t = 0.75, about 6325 Hz.
    if (t <= 0.5f)
        return lowestFilterCutoffHz + 2.0f * t * (lowPassCentreHz - lowestFilterCutoffHz);

    return exponentialAboveCentre (lowPassCentreHz, t);
}

float lowPassTo0To1 (float, float, float value)
{
    const auto r = roundHalfAwayFromZero (value);

    // Anything that rounds above 20000 Hz sits at the very top of the knob, inside the Off band.
    if (r > highestFilterCutoffHz)
        return 1.0f;

    const auto c = juce::jlimit (lowestFilterCutoffHz, highestFilterCutoffHz, r);

    // 10 Hz maps to 0 and 2000 Hz to 0.98 · 0.5 = 0.49. Above the centre the positions run up to
    // 0.98 at 20000 Hz.
    if (c <= lowPassCentreHz)
        return (1.0f - offBandWidth) * 0.5f * (c - lowestFilterCutoffHz) / juce::jmax (lowPassCentreHz - lowestFilterCutoffHz, 0.0001f);

    const auto q = logPositionAboveCentre (c, lowPassCentreHz);
    const auto position = static_cast<float> ((0.5 * q + 0.5) * (1.0 - offBandWidth));
    return juce::jlimit (0.0f, 1.0f - offBandWidth, position);
}

float snapLowPassHz (float, float, float value)
{
    // 20000.4 rounds to 20000 and stays active. 20000.5 rounds to 20001 and becomes Off. Values
    // that round below 10 are raised to 10, because this filter's Off lies only at the top.
    const auto r = roundHalfAwayFromZero (value);

    if (r > highestFilterCutoffHz)
        return lowPassOffHz;

    return juce::jmax (r, lowestFilterCutoffHz);
}

//==============================================================================
juce::NormalisableRange<float> makeFrequencyRange()
{
    juce::NormalisableRange<float> range (Params::zorFreq.minimum, Params::zorFreq.maximum, Params::zorFreq.interval);
    // The skew is set after construction so the step of 1 Hz is kept from the parameter info.
    range.skew = frequencySkew;
    return range;
}

juce::NormalisableRange<float> makeHighPassRange()
{
    // These ranges have no interval (0 in the info), because the snap function does all the
    // snapping.
    return { Params::hpfHz.minimum, Params::hpfHz.maximum, highPassFrom0To1, highPassTo0To1, snapHighPassHz };
}

juce::NormalisableRange<float> makeLowPassRange()
{
    return { Params::lpfHz.minimum, Params::lpfHz.maximum, lowPassFrom0To1, lowPassTo0To1, snapLowPassHz };
}

//==============================================================================
juce::String driveValueToText (float value, int)
{
    // Shows one decimal, so the default reads "18.0 dB".
    value = displayedValue (value, Params::zorDriveDb);
    return juce::String (value, 1) + " dB";
}

float driveTextToValue (const juce::String& text)
{
    return leadingNumber (text);
}

juce::String frequencyValueToText (float value, int)
{
    value = displayedValue (value, Params::zorFreq);

    // Values from 1000 Hz up show in kHz with two decimals: 1500 becomes "1.50 kHz". Lower values
    // are truncated to whole hertz: 30 becomes "30 Hz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " kHz";

    return juce::String (static_cast<int> (value)) + " Hz";
}

float frequencyTextToValue (const juce::String& text)
{
    return leadingNumber (text);
}

juce::String amountValueToText (float value, int)
{
    value = displayedValue (value, Params::zorAmount);
    // The amount is stored as 0..1 but shown as a percentage: 0.5 shows as "50 %".
    // amountTextToValue divides by 100, so typing "50" gives 0.5 again.
    return juce::String (std::lround (value * 100.0f)) + " %";
}

float amountTextToValue (const juce::String& text)
{
    return leadingNumber (text) * 0.01f;
}

juce::String highPassValueToText (float value, int)
{
    const auto r = roundHalfAwayFromZero (displayedValue (value, Params::hpfHz));
    // Shows "OFF" for anything that rounds below 10 Hz. Non-finite values show the default, which
    // is Off.
    return r < lowestFilterCutoffHz ? juce::String ("OFF") : juce::String (static_cast<int> (r));
}

float highPassTextToValue (const juce::String& text)
{
    if (isOffText (text))
        return highPassOffHz;

    // Typed text follows the same Off rule as snapping: "-5" or "3" gives Off, and "30000" is held
    // at 20000.
    const auto r = roundHalfAwayFromZero (leadingNumber (text));
    return r < lowestFilterCutoffHz ? highPassOffHz : juce::jmin (r, highestFilterCutoffHz);
}

juce::String lowPassValueToText (float value, int)
{
    const auto r = roundHalfAwayFromZero (displayedValue (value, Params::lpfHz));
    return r > highestFilterCutoffHz ? juce::String ("OFF") : juce::String (static_cast<int> (r));
}

float lowPassTextToValue (const juce::String& text)
{
    if (isOffText (text))
        return lowPassOffHz;

    // Unlike the high-pass, typing above 20000 Hz turns this filter Off rather than holding it at
    // 20000: "25000" gives Off.
    const auto r = roundHalfAwayFromZero (leadingNumber (text));

    if (r > highestFilterCutoffHz)
        return lowPassOffHz;

    return juce::jmax (r, lowestFilterCutoffHz);
}

//==============================================================================
bool isHighPassActive (float hz) noexcept
{
    // A NaN fails this comparison, so it counts as inactive. The same goes for the low-pass test.
    return roundHalfAwayFromZero (hz) >= lowestFilterCutoffHz;
}

bool isLowPassActive (float hz) noexcept
{
    return roundHalfAwayFromZero (hz) <= highestFilterCutoffHz;
}

int readChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept
{
    // A missing pointer or a non-finite value falls back to index 0, the default choice. The
    // result is then rounded and clamped: with maxIndex 2, the value 1.6 gives 2, 7 gives 2, and
    // -3 gives 0.
    auto v = value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;

    if (! std::isfinite (v))
        v = 0.0f;

    const auto n = std::lround (v);
    return n < 0 ? 0 : static_cast<int> (juce::jmin (n, static_cast<long> (maxIndex)));
}

float readClampedValue (const std::atomic<float>* value, float fallback, float minimum, float maximum) noexcept
{
    // The fallback also passes through the clamp, so the result always lies in [minimum, maximum].
    auto v = value != nullptr ? value->load (std::memory_order_relaxed) : fallback;

    if (! std::isfinite (v))
        v = fallback;

    return v < minimum ? minimum : juce::jmin (v, maximum);
}

float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

bool readSwitch (const std::atomic<float>* value) noexcept
{
    // A NaN also fails the comparison, so it reads as off.
    return value != nullptr && value->load (std::memory_order_relaxed) > 0.5f;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Group = juce::AudioProcessorParameterGroup;
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    // The three groups use "/" as their path separator. Within each group, parameters are added in
    // the order of these calls.
    auto general = std::make_unique<Group> ("general", "General", "/");
    general->addChild (makeBool (Params::bypassOn));
    general->addChild (makeLinearFloat (Params::inputGain));
    general->addChild (makeLinearFloat (Params::outputGain));

    auto pedal = std::make_unique<Group> ("pedal", "Pedal", "/");
    pedal->addChild (makeLinearFloat (Params::zorDriveDb, withTextFunctions<FloatAttributes> (driveValueToText, driveTextToValue)));
    pedal->addChild (makeFloat (Params::zorFreq, makeFrequencyRange(),
                                withTextFunctions<FloatAttributes> (frequencyValueToText, frequencyTextToValue)));
    pedal->addChild (makeLinearFloat (Params::zorAmount, withTextFunctions<FloatAttributes> (amountValueToText, amountTextToValue)));

    auto advanced = std::make_unique<Group> ("advanced", "Advanced", "/");
    advanced->addChild (makeChoice (Params::limiterButton));
    advanced->addChild (makeChoice (Params::channelMode));
    // hpfHz and lpfHz are the only parameters built on the custom filter ranges, and they are
    // given the matching text conversions.
    advanced->addChild (makeFloat (Params::hpfHz, makeHighPassRange(),
                                   withTextFunctions<FloatAttributes> (highPassValueToText, highPassTextToValue)));
    advanced->addChild (makeFloat (Params::lpfHz, makeLowPassRange(),
                                   withTextFunctions<FloatAttributes> (lowPassValueToText, lowPassTextToValue)));
    advanced->addChild (makeChoice (Params::filterButton));
    advanced->addChild (makeBool (Params::wetPolarity));
    advanced->addChild (makeLinearFloat (Params::msDelayForPhase));
    advanced->addChild (makeLinearFloat (Params::globalMix));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (pedal), std::move (advanced));
    return layout;
}

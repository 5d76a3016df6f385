/*
 * Checks the plugin's parameter table from outside: the fourteen IDs in group order, their names,
 * defaults and display texts, the parsing of typed text, and the mapping of the two filter knobs.
 * ProcessorFixture builds one processor per test and looks parameters up through its apvts, so
 * each TEST_F starts from default values. The free functions for text, filter mapping and
 * raw-value reading are also called directly, with no processor, to pin down their edge cases.
 * Later tests push non-finite or out-of-range input through the calls a host makes
 * (getValueForText, getText, setValueNotifyingHost) and expect either finite, in-range numbers or
 * the default's text back.
 */
#include "editor/parameter_binding.h"
#include "framework_assertions.h"
#include "long_numbers.h"
#include "processor/parameters.h"
#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// gtest builds this fixture anew for every TEST_F, so each test gets a fresh processor and values
// set in one test never reach the next.
struct ProcessorFixture : ::testing::Test
{
    ZorAudioProcessor processor;

    // Looks a parameter up by ID through the processor's apvts; the failure message carries the
    // ID, so a wrong ID shows which one was asked for.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // getText takes a normalised value, so the real value is mapped to 0..1 first and mapped back
    // inside getText; for example 5000 on zorFreq goes to its knob position and returns as "5.00
    // kHz".
    juce::String textFor (const char* id, float value)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (value), 0);
    }
};
} // namespace

TEST_F (ProcessorFixture, LayoutHoldsFourteenParametersInGroupOrder)
{
    const char* expected[] = { "bypassOn", "inputGain", "outputGain", "zorDriveDb", "zorFreq", "zorAmount",
                               "limiterButton", "channelMode", "hpfHz", "lpfHz", "filterButton",
                               "wetPolarity", "msDelayForPhase", "globalMix" };
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT, because the loop below indexes parameters[0] to parameters[13]
    // and must not run past a shorter array.
    ASSERT_EQ (parameters.size(), 14);

    for (int i = 0; i < 14; ++i)
    {
        // Every parameter must carry a string ID, and both its index and its ID must match its
        // place in expected, so reordering the layout fails here.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterIndex(), i);
        EXPECT_EQ (withId->paramID, expected[i]);
    }

    // getSubgroups (false) returns only the top-level groups; the last check ties the General
    // group's first parameter to the processor's first parameter.
    const auto& groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);
    EXPECT_EQ (groups[0]->getID(), "general");
    EXPECT_EQ (groups[0]->getName(), "General");
    EXPECT_EQ (groups[1]->getName(), "Pedal");
    EXPECT_EQ (groups[2]->getName(), "Advanced");
    EXPECT_EQ (groups[0]->getParameters (false)[0], parameters[0]);
}

TEST_F (ProcessorFixture, DefaultsNamesAndKinds)
{
    struct Case { const char* id; const char* name; float defaultValue; };
    const Case cases[] = {
        { "bypassOn", "Bypass", 0.0f },           { "inputGain", "Input", 0.0f },
        { "outputGain", "Output", 0.0f },         { "zorDriveDb", "ZOR Drive", 18.0f },
        { "zorFreq", "ZOR Frequency", 1000.0f },  { "zorAmount", "ZOR Amount", 0.5f },
        { "limiterButton", "Limiter Mode", 0.0f }, { "channelMode", "Channel Mode (ignored in mono)", 0.0f },
        { "hpfHz", "HPF", 0.0f },                 { "lpfHz", "LPF", 20001.0f },
        { "filterButton", "Filters Placement", 0.0f }, { "wetPolarity", "Phase Flip", 0.0f },
        { "msDelayForPhase", "Delay (ms)", 0.0f }, { "globalMix", "Global Mix", 100.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getName (100), c.name);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_TRUE (p.isAutomatable());
        // getDefaultValue is normalised, so convertFrom0to1 brings it back to real units (zorFreq
        // gives 1000). The raw atomic read next must agree, which means the value the processing
        // code reads also starts at the default.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1.0e-3f) << c.id;
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.defaultValue, 1.0e-3f) << c.id;
    }

    // 1000 Hz sits at the middle of the frequency knob.
    EXPECT_NEAR (parameter ("zorFreq").convertTo0to1 (1000.0f), 0.5f, 1.0e-4f);
}

TEST_F (ProcessorFixture, ValueTexts)
{
    struct Case { const char* id; float value; const char* text; };
    // Boundaries of the display formats: 0.04 dB and 0.004 (0.4 %) round to zero at their
    // precision, 999 Hz stays in hertz while 1000 switches to kHz with two decimals, and choice
    // parameters show the name of the chosen index.
    const Case cases[] = {
        { "zorDriveDb", 18.0f, "18.0 dB" }, { "zorDriveDb", 0.04f, "0.0 dB" },
        { "zorFreq", 999.0f, "999 Hz" },    { "zorFreq", 1000.0f, "1.00 kHz" }, { "zorFreq", 5000.0f, "5.00 kHz" },
        { "zorAmount", 0.5f, "50 %" },      { "zorAmount", 0.004f, "0 %" },
        { "limiterButton", 2.0f, "Aggro" }, { "channelMode", 1.0f, "Dual Mono" },
        { "filterButton", 1.0f, "Post Pedal" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " " << c.value;

    // The filter texts read the raw value (the value-to-text functions themselves).
    EXPECT_EQ (highPassValueToText (0.0f, 0), "OFF");
    // Below 10 Hz the high-pass is Off: 9.4 shows OFF, while 9.5 rounds up to 10 and shows as a
    // frequency.
    EXPECT_EQ (highPassValueToText (9.4f, 0), "OFF");
    EXPECT_EQ (highPassValueToText (9.5f, 0), "10");
    EXPECT_EQ (highPassValueToText (10.0f, 0), "10");
    EXPECT_EQ (highPassValueToText (120.0f, 0), "120");
    // The low-pass is Off at 20001; 20000.6 rounds to 20001 and also reads OFF, while 20000 is
    // still shown as a frequency.
    EXPECT_EQ (lowPassValueToText (20001.0f, 0), "OFF");
    EXPECT_EQ (lowPassValueToText (20000.6f, 0), "OFF");
    EXPECT_EQ (lowPassValueToText (20000.0f, 0), "20000");
}

TEST (ParameterText, TextToValue)
{
    // The parsers read the leading number and ignore the unit, so "2.00 kHz" gives 2 rather than
    // 2000; text with no number, such as "abc", gives 0, and leading spaces are skipped.
    EXPECT_FLOAT_EQ (frequencyTextToValue ("2.00 kHz"), 2.0f);
    EXPECT_FLOAT_EQ (frequencyTextToValue ("440"), 440.0f);
    EXPECT_FLOAT_EQ (amountTextToValue ("50 %"), 0.5f);
    EXPECT_FLOAT_EQ (amountTextToValue ("abc"), 0.0f);
    EXPECT_FLOAT_EQ (driveTextToValue ("  12.5 dB"), 12.5f);

    // Exponents past 32 bits: beyond the float range held at its edge, or zero.
    constexpr auto largest = std::numeric_limits<float>::max();
    // 4294967297 is 2^32 + 1, an exponent too large for 32 bits; the result must be the largest
    // finite float, with its sign kept, not infinity.
    EXPECT_EQ (driveTextToValue ("1e4294967297 dB"), largest);
    EXPECT_EQ (driveTextToValue ("-1e4294967297 dB"), -largest);
    EXPECT_EQ (driveTextToValue ("3e4294967296000000000000000000001 dB"), largest);
    // Negative exponents of the same size underflow to exactly zero, whatever the digits in front.
    EXPECT_EQ (driveTextToValue ("5e-4294967295 dB"), 0.0f);
    EXPECT_EQ (driveTextToValue ("1e-4294967297 dB"), 0.0f);
    EXPECT_EQ (driveTextToValue ("2e-4294967296000000000000000000001 dB"), 0.0f);
    // Both long_numbers inputs must be parsed over their full length, giving exactly 0 and exactly
    // 25.
    EXPECT_EQ (frequencyTextToValue (long_numbers::oneAndAThousandZerosFarBelowOne() + " Hz"), 0.0f);
    EXPECT_EQ (frequencyTextToValue (long_numbers::twentyFiveBehindAThousandZeros() + " Hz"), 25.0f);

    // OFF is taken in any letter case and with surrounding whitespace, and maps to each filter's
    // Off value: 0 for the high-pass, 20001 for the low-pass.
    for (const char* off : { "off", "OFF", "Off", "  off \t" })
    {
        EXPECT_FLOAT_EQ (highPassTextToValue (off), 0.0f) << off;
        EXPECT_FLOAT_EQ (lowPassTextToValue (off), 20001.0f) << off;
    }

    // Typed numbers are snapped like the knob: on the high-pass, 5 is under the 10 Hz floor and
    // turns Off, 9.5 rounds to 10 and 25000 is held at 20000; on the low-pass, 5 rises to the 10
    // Hz floor and 30000 turns Off.
    EXPECT_FLOAT_EQ (highPassTextToValue ("5"), 0.0f);
    EXPECT_FLOAT_EQ (highPassTextToValue ("9.5"), 10.0f);
    EXPECT_FLOAT_EQ (highPassTextToValue ("25000"), 20000.0f);
    EXPECT_FLOAT_EQ (lowPassTextToValue ("5"), 10.0f);
    EXPECT_FLOAT_EQ (lowPassTextToValue ("30000"), 20001.0f);
    EXPECT_FLOAT_EQ (lowPassTextToValue ("20000"), 20000.0f);
}

TEST_F (ProcessorFixture, TypedFrequencyIsHeldInRange)
{
    auto& frequency = parameter ("zorFreq");
    // Through the parameter, the parsed value is also held in its range: "2.00 kHz" parses to 2,
    // below zorFreq's range, and comes back as 30, the lower end of that range.
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("2.00 kHz")), 30.0f);
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("440")), 440.0f);
}

TEST (FilterRanges, HighPassMapping)
{
    // Normalised positions up to 0.02 are the Off band (0 Hz). Just above it the knob starts at 10
    // Hz, passes 200 Hz at 0.51 and 2000 Hz at 0.755, and ends at 20000 Hz at 1. The inverse maps
    // anything below the floor to 0 and 20000 to 1.
    EXPECT_FLOAT_EQ (highPassFrom0To1 (0, 0, 0.01f), 0.0f);
    EXPECT_FLOAT_EQ (highPassFrom0To1 (0, 0, 0.02f), 0.0f);
    EXPECT_NEAR (highPassFrom0To1 (0, 0, 0.0201f), 10.0f, 0.05f);
    EXPECT_NEAR (highPassFrom0To1 (0, 0, 0.51f), 200.0f, 1.0e-3f);
    EXPECT_NEAR (highPassFrom0To1 (0, 0, 0.755f), 2000.0f, 0.5f);
    EXPECT_NEAR (highPassFrom0To1 (0, 0, 1.0f), 20000.0f, 0.01f);
    EXPECT_NEAR (highPassTo0To1 (0, 0, 200.0f), 0.51f, 1.0e-6f);
    EXPECT_FLOAT_EQ (highPassTo0To1 (0, 0, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ (highPassTo0To1 (0, 0, 20000.0f), 1.0f);
    // snapHighPassHz follows the same rules as the text parser: 9.4 turns Off and 30000 is capped
    // at 20000.
    EXPECT_FLOAT_EQ (snapHighPassHz (0, 0, 9.4f), 0.0f);
    EXPECT_FLOAT_EQ (snapHighPassHz (0, 0, 30000.0f), 20000.0f);
}

TEST (FilterRanges, LowPassMapping)
{
    // The low-pass runs the other way: 10 Hz at 0, 2000 Hz at 0.49, and the Off value 20001 from
    // 0.98 up. 20000 Hz maps back to about 0.98, right at that edge, which the test on audible
    // edges relies on.
    EXPECT_NEAR (lowPassFrom0To1 (0, 0, 0.0f), 10.0f, 1.0e-4f);
    EXPECT_NEAR (lowPassFrom0To1 (0, 0, 0.49f), 2000.0f, 1.0e-2f);
    EXPECT_FLOAT_EQ (lowPassFrom0To1 (0, 0, 0.98f), 20001.0f);
    EXPECT_FLOAT_EQ (lowPassFrom0To1 (0, 0, 1.0f), 20001.0f);
    EXPECT_FLOAT_EQ (lowPassTo0To1 (0, 0, 20001.0f), 1.0f);
    EXPECT_NEAR (lowPassTo0To1 (0, 0, 20000.0f), 0.98f, 1.0e-6f);
    EXPECT_FLOAT_EQ (lowPassTo0To1 (0, 0, 10.0f), 0.0f);
    // snapLowPassHz lifts 5 to the 10 Hz floor and rounds 20000.6 up to Off.
    EXPECT_FLOAT_EQ (snapLowPassHz (0, 0, 5.0f), 10.0f);
    EXPECT_FLOAT_EQ (snapLowPassHz (0, 0, 20000.6f), 20001.0f);
}

// The audible edges sit on the edge of their Off band: set through the
// normalised value they end up Off, while one hertz inside stays audible.
TEST_F (ProcessorFixture, AudibleEdgesThroughNormalisedValueBecomeOff)
{
    struct Case { const char* id; float value; float expected; };
    const Case cases[] = {
        { "hpfHz", 10.0f, 0.0f },  { "hpfHz", 11.0f, 11.0f },
        { "lpfHz", 20000.0f, 20001.0f }, { "lpfHz", 19999.0f, 19999.0f },
    };

    // Each value goes in as a normalised position, as a host would set it, and is read back from
    // the raw atomic; the 0.5 Hz tolerance covers float error in the round trip. 10 Hz on the
    // high-pass lands on the Off edge and reads 0, while 11 stays; likewise 20000 on the low-pass
    // becomes 20001, while 19999 stays.
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.value));
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.expected, 0.5f) << c.id << " " << c.value;
    }
}

TEST (ParameterReaders, SanitiseRawValues)
{
    // readChoiceIndex rounds and clamps: NaN, negatives and a null pointer give 0, and 2.5 rounds
    // to 3, but the second argument caps the result, so with 2 the same 2.5 gives 2.
    std::atomic<float> value { std::numeric_limits<float>::quiet_NaN() };
    EXPECT_EQ (readChoiceIndex (&value, 2), 0);
    value = 2.5f;
    EXPECT_EQ (readChoiceIndex (&value, 5), 3);
    EXPECT_EQ (readChoiceIndex (&value, 2), 2);
    value = -0.7f;
    EXPECT_EQ (readChoiceIndex (&value, 2), 0);
    EXPECT_EQ (readChoiceIndex (nullptr, 2), 0);

    // readClampedValue (pointer, fallback, low, high): a null pointer or a non-finite value gives
    // the fallback, itself clamped (50 comes back as 36), while a finite -4 is clamped to 0.
    EXPECT_FLOAT_EQ (readClampedValue (nullptr, 50.0f, 0.0f, 36.0f), 36.0f);
    value = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ (readClampedValue (&value, 18.0f, 0.0f, 36.0f), 18.0f);
    value = -4.0f;
    EXPECT_FLOAT_EQ (readClampedValue (&value, 18.0f, 0.0f, 36.0f), 0.0f);

    EXPECT_FLOAT_EQ (finiteOrZero (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ (finiteOrZero (-1.5f), -1.5f);
}

// Hosts let users type any text; "nan" and "inf" are numbers to the framework.
TEST_F (ProcessorFixture, TypedNonNumbersNeverReachAParameter)
{
    // Each text goes through the parameter's own parser and range, as a typed host entry would,
    // and must come out as a finite position within 0..1.
    for (const char* id : { "zorDriveDb", "zorFreq", "zorAmount", "hpfHz", "lpfHz" })
    {
        auto& p = parameter (id);

        for (const char* text : { "nan", "-nan", "inf", "-inf", "1e300", "-1e300" })
        {
            const auto normalised = p.getValueForText (text);
            EXPECT_TRUE (std::isfinite (normalised)) << id << " " << text;
            EXPECT_GE (normalised, 0.0f);
            EXPECT_LE (normalised, 1.0f);
        }
    }

    // Direct parser results: "nan" gives 0 for the drive, "inf" ends at the drive's top of 36 dB,
    // and the filters read nan and inf as Off (0 for the high-pass, 20001 for the low-pass).
    EXPECT_FLOAT_EQ (driveTextToValue ("nan"), 0.0f);
    EXPECT_FLOAT_EQ (parameter ("zorDriveDb").convertFrom0to1 (parameter ("zorDriveDb").getValueForText ("inf")), 36.0f);
    EXPECT_FLOAT_EQ (highPassTextToValue ("nan"), 0.0f);
    EXPECT_FLOAT_EQ (lowPassTextToValue ("inf"), 20001.0f);
}

// A host may ask for the text of any value, NaN included (the VST3 client
// passes it through the range conversion): a value that is not a number shows
// as the default does.
TEST_F (ProcessorFixture, NonFiniteValuesShowTheDefaultsText)
{
    // toText is the parameter's value-to-text function, called directly below with non-finite real
    // values; defaultText is what its default value shows.
    struct Case { const char* id; juce::String (*toText) (float, int); const char* defaultText; };
    const Case cases[] = {
        { "zorDriveDb", driveValueToText, "18.0 dB" }, { "zorFreq", frequencyValueToText, "1.00 kHz" },
        { "zorAmount", amountValueToText, "50 %" },    { "hpfHz", highPassValueToText, "OFF" },
        { "lpfHz", lowPassValueToText, "OFF" },
    };

    for (const auto& c : cases)
    {
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() })
            EXPECT_EQ (c.toText (bad, 0), c.defaultText) << c.id << " " << bad;

        // A normalised NaN passes the range's clamp (which asserts about it) and
        // reaches the text function.
        const FrameworkAssertionLog::ScopedExpectation rangeComplaint ("juce_NormalisableRange.h");
        // Here getText receives NaN itself as the normalised value, and every parameter must still
        // show its default's text.
        EXPECT_EQ (parameter (c.id).getText (std::numeric_limits<float>::quiet_NaN(), 0), c.defaultText) << c.id;
    }
}

// The editor binds its controls by the table's IDs; an ID the layout lacks must
// not pass quietly as an unbound control.
TEST_F (ProcessorFixture, BindingAControlToAnUnknownIdAssertsAndLeavesItUnbound)
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    juce::Slider slider;

    // Every tracked ID must bind to a live attachment, which shows the editor's ID table and the
    // layout agree.
    for (const auto* id : Params::trackedParameterIds)
        EXPECT_NE (bindToParameter<SliderAttachment> (processor.apvts, id, slider), nullptr) << id;

   #if JUCE_LOG_ASSERTIONS
    // Binding the near-miss ID "zorDrive" must return no attachment and raise exactly one
    // assertion from parameter_binding.h, which raises the log's expected count by one.
    const auto before = FrameworkAssertionLog::get().expectedCount();
    {
        const FrameworkAssertionLog::ScopedExpectation unknownId ("parameter_binding.h");
        EXPECT_EQ (bindToParameter<SliderAttachment> (processor.apvts, "zorDrive", slider), nullptr);
    }
    EXPECT_EQ (FrameworkAssertionLog::get().expectedCount(), before + 1);
   #else
    // Without logged assertions the count cannot be checked, so the case is skipped rather than
    // passed.
    GTEST_SKIP() << "assertions are not reported in this build";
   #endif
}

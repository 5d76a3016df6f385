#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// Parameter IDs, shared by the processor, the editor, presets and slot states.
namespace ParamIDs
{
inline constexpr const char* bypassOn = "bypassOn";
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* zorDriveDb = "zorDriveDb";
inline constexpr const char* zorFreq = "zorFreq";
inline constexpr const char* zorAmount = "zorAmount";
inline constexpr const char* limiterButton = "limiterButton";
inline constexpr const char* channelMode = "channelMode";
inline constexpr const char* hpfHz = "hpfHz";
inline constexpr const char* lpfHz = "lpfHz";
inline constexpr const char* filterButton = "filterButton";
inline constexpr const char* wetPolarity = "wetPolarity";
inline constexpr const char* msDelayForPhase = "msDelayForPhase";
inline constexpr const char* globalMix = "globalMix";
} // namespace ParamIDs

enum class LimiterMode { off = 0, safe = 1, aggro = 2 };
enum class ChannelMode { stereo = 0, dualMono = 1 };
enum class FilterPlacement { prePedal = 0, postPedal = 1 };

// The filters' audible cutoffs run from 10 Hz to 20 kHz. Their Off values lie
// just outside: every reader decides Off by rounding to a whole number and
// testing below 10 Hz (high-pass) or above 20000 Hz (low-pass).
inline constexpr float lowestFilterCutoffHz = 10.0f;
inline constexpr float highestFilterCutoffHz = 20000.0f;
inline constexpr float highPassOffHz = 0.0f;
inline constexpr float lowPassOffHz = 20001.0f;

//==============================================================================
// What the layout, the audio path and the dirty tracking need to know about a
// parameter, each fact written once.
struct FloatParameterInfo
{
    const char* id;
    const char* name;
    float minimum, maximum;
    float interval;     // 0 where the range has its own snapping
    float defaultValue;
};

template <size_t numChoices>
struct ChoiceParameterInfo
{
    const char* id;
    const char* name;
    std::array<const char*, numChoices> choices;   // the first is the default

    static constexpr int maxIndex = static_cast<int> (numChoices) - 1;
};

// A two-state parameter, off by default.
struct SwitchParameterInfo
{
    const char* id;
    const char* name;
};

namespace Params
{
inline constexpr SwitchParameterInfo bypassOn { ParamIDs::bypassOn, "Bypass" };
inline constexpr FloatParameterInfo inputGain { ParamIDs::inputGain, "Input", -30.0f, 30.0f, 0.01f, 0.0f };
inline constexpr FloatParameterInfo outputGain { ParamIDs::outputGain, "Output", -30.0f, 30.0f, 0.01f, 0.0f };
inline constexpr FloatParameterInfo zorDriveDb { ParamIDs::zorDriveDb, "ZOR Drive", 0.0f, 36.0f, 0.01f, 18.0f };
inline constexpr FloatParameterInfo zorFreq { ParamIDs::zorFreq, "ZOR Frequency", 30.0f, 5000.0f, 1.0f, 1000.0f };
inline constexpr FloatParameterInfo zorAmount { ParamIDs::zorAmount, "ZOR Amount", 0.0f, 1.0f, 0.001f, 0.5f };
inline constexpr ChoiceParameterInfo<3> limiterButton { ParamIDs::limiterButton, "Limiter Mode", { "Off", "Safe", "Aggro" } };
inline constexpr ChoiceParameterInfo<2> channelMode { ParamIDs::channelMode, "Channel Mode (ignored in mono)", { "Stereo", "Dual Mono" } };
inline constexpr FloatParameterInfo hpfHz { ParamIDs::hpfHz, "HPF", highPassOffHz, highestFilterCutoffHz, 0.0f, highPassOffHz };
inline constexpr FloatParameterInfo lpfHz { ParamIDs::lpfHz, "LPF", lowestFilterCutoffHz, lowPassOffHz, 0.0f, lowPassOffHz };
inline constexpr ChoiceParameterInfo<2> filterButton { ParamIDs::filterButton, "Filters Placement", { "Pre Pedal", "Post Pedal" } };
inline constexpr SwitchParameterInfo wetPolarity { ParamIDs::wetPolarity, "Phase Flip" };
inline constexpr FloatParameterInfo msDelayForPhase { ParamIDs::msDelayForPhase, "Delay (ms)", 0.0f, 6.0f, 0.01f, 0.0f };
inline constexpr FloatParameterInfo globalMix { ParamIDs::globalMix, "Global Mix", 0.0f, 100.0f, 0.01f, 100.0f };

// The parameters an A/B slot holds (all but bypass), in the one order that the
// slot baselines, the host state block, the editor's slot cache and the state
// clipboard list them in.
inline constexpr std::array trackedParameterIds {
    ParamIDs::inputGain,     ParamIDs::outputGain,   ParamIDs::zorDriveDb,      ParamIDs::zorAmount,
    ParamIDs::zorFreq,       ParamIDs::limiterButton, ParamIDs::filterButton,   ParamIDs::hpfHz,
    ParamIDs::lpfHz,         ParamIDs::wetPolarity,  ParamIDs::msDelayForPhase, ParamIDs::globalMix,
    ParamIDs::channelMode,
};
inline constexpr int numTrackedParameters = static_cast<int> (trackedParameterIds.size());
} // namespace Params

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

juce::NormalisableRange<float> makeFrequencyRange();
juce::NormalisableRange<float> makeHighPassRange();
juce::NormalisableRange<float> makeLowPassRange();

// Custom range conversions of the two filter parameters (the framework's
// signature for custom ranges; start and end are ignored).
float highPassFrom0To1 (float start, float end, float proportion);
float highPassTo0To1 (float start, float end, float value);
float snapHighPassHz (float start, float end, float value);
float lowPassFrom0To1 (float start, float end, float proportion);
float lowPassTo0To1 (float start, float end, float value);
float snapLowPassHz (float start, float end, float value);

// Value/text conversions shown by hosts and the editor.
juce::String driveValueToText (float value, int maximumLength);
float driveTextToValue (const juce::String& text);
juce::String frequencyValueToText (float value, int maximumLength);
float frequencyTextToValue (const juce::String& text);
juce::String amountValueToText (float value, int maximumLength);
float amountTextToValue (const juce::String& text);
juce::String highPassValueToText (float value, int maximumLength);
float highPassTextToValue (const juce::String& text);
juce::String lowPassValueToText (float value, int maximumLength);
float lowPassTextToValue (const juce::String& text);

// The parameters' real-world values as the parameter state hands them out
// (getRawParameterValue), cached once: the audio path reads parameters only
// through these. A pointer is null when the layout lacks its parameter.
struct ParameterValuePointers
{
    std::atomic<float>* inputGainValue = nullptr;
    std::atomic<float>* zorDriveDbValue = nullptr;
    std::atomic<float>* zorFreqValue = nullptr;
    std::atomic<float>* zorAmountValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;
    std::atomic<float>* bypassOnValue = nullptr;
    std::atomic<float>* limiterButtonValue = nullptr;
    std::atomic<float>* channelModeValue = nullptr;
    std::atomic<float>* filterButtonValue = nullptr;
    std::atomic<float>* hpfHzValue = nullptr;
    std::atomic<float>* lpfHzValue = nullptr;
    std::atomic<float>* wetPolarityValue = nullptr;
    std::atomic<float>* msDelayForPhaseValue = nullptr;
    std::atomic<float>* globalMixValue = nullptr;
};

// Rounds to the nearest whole number with halves away from zero
// (juce::roundToInt rounds halves to even, which the filter Off tests must not).
inline float roundHalfAwayFromZero (float value) noexcept { return std::round (value); }

bool isHighPassActive (float hz) noexcept;
bool isLowPassActive (float hz) noexcept;

// Audio-thread readers of the raw parameter values: always a safe number.
int readChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept;
float readClampedValue (const std::atomic<float>* value, float fallback, float minimum, float maximum) noexcept;
float finiteOrZero (float x) noexcept;

// The same readers for a described parameter: its default is the fallback and
// its range the bounds.
inline float readClampedValue (const std::atomic<float>* value, const FloatParameterInfo& parameter) noexcept
{
    return readClampedValue (value, parameter.defaultValue, parameter.minimum, parameter.maximum);
}

template <size_t numChoices>
int readChoiceIndex (const std::atomic<float>* value, const ChoiceParameterInfo<numChoices>& parameter) noexcept
{
    return readChoiceIndex (value, parameter.maxIndex);
}

// The value as it stands, or the default when it is missing or not finite
// (the filters, whose readers decide Off themselves).
inline float readFiniteValue (const std::atomic<float>* value, const FloatParameterInfo& parameter) noexcept
{
    const auto v = value != nullptr ? value->load (std::memory_order_relaxed) : parameter.defaultValue;
    return std::isfinite (v) ? v : parameter.defaultValue;
}

// A two-state parameter counts as on above 0.5; a missing one is off.
bool readSwitch (const std::atomic<float>* value) noexcept;

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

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

// Off values of the two filters. Every reader decides Off by rounding to a
// whole number and testing below 10 Hz (high-pass) or above 20000 Hz (low-pass).
inline constexpr float highPassOffHz = 0.0f;
inline constexpr float lowPassOffHz = 20001.0f;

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

// Rounds to the nearest whole number with halves away from zero
// (juce::roundToInt rounds halves to even, which the filter Off tests must not).
inline float roundHalfAwayFromZero (float value) noexcept { return std::round (value); }

bool isHighPassActive (float hz) noexcept;
bool isLowPassActive (float hz) noexcept;

// Audio-thread readers of the raw parameter values: always a safe number.
int readChoiceIndex (const std::atomic<float>* value, int maxIndex) noexcept;
float readClampedValue (const std::atomic<float>* value, float fallback, float minimum, float maximum) noexcept;
float finiteOrZero (float x) noexcept;

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's level bar: a thin rounded column showing a meter position 0..1 with
    its own ballistics (fast rise, short peak hold, slower fall, rate limits). It never
    takes mouse clicks or keyboard focus; the editor steps it from its timer. */
class SimpleVUMeter : public juce::Component
{
public:
    SimpleVUMeter();
    ~SimpleVUMeter() override;

    /** level: the meter position 0..1; active: whether audio is expected (may be empty,
        which switches silence detection off). Resets the display. */
    void setLevelSources (std::function<float()> level, std::function<bool()> active);

    /** Drops both sources and resets the display; tick() then does nothing. */
    void clearLevelSources();

    /** One ballistics step at the framework's millisecond counter. */
    void tick();

    /** One ballistics step at the given millisecond counter value (tick() passes the
        current one; tests step with synthetic times). */
    void tickAt (juce::uint32 nowMs);

    void paint (juce::Graphics& g) override;

    static constexpr float silenceThreshold = 0.0005f;
    static constexpr float peakHoldSeconds = 0.1f;
    static constexpr float attackSeconds = 0.04f;
    static constexpr float releaseSeconds = 0.42f;
    static constexpr float maxRisePerSecond = 24.0f;
    static constexpr float maxFallPerSecond = 5.0f;
    static constexpr float maxStepSeconds = 0.25f;
    static constexpr int quietTicksToSilence = 3;
    static constexpr juce::uint32 barColourTop = 0xffc01c2c;

    std::function<float()> levelSource;
    std::function<bool()> activeSource;
    juce::uint32 lastTickMs = 0;
    int quietTicks = quietTicksToSilence;
    float targetLevel = 0.0f;
    float displayLevel = 0.0f;
    float peakHoldLeft = 0.0f;
    float lastPaintedLevel = -1.0f;

private:
    void resetDisplay();
    void repaintIfOnMessageThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};

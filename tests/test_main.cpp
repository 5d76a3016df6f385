// Test entry point: JUCE's GUI and message manager are initialised for the
// whole run, and HOME points at a fresh temporary folder so that preset
// folders created by the processor never touch the user's own.
#include "temporary_home.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }
} // namespace

int main (int argc, char** argv)
{
    const TemporaryHome home ("zor-test-home");

    // Editor tests open real windows. Marking the process as an application makes
    // the framework install its X error handlers, so the harmless errors of a
    // display without a window manager (as under xvfb) do not end the process.
    juce::JUCEApplicationBase::createInstance = &noApplication;

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

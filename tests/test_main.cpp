// Test entry point: JUCE's GUI and message manager are initialised for the
// whole run, and HOME points at a fresh temporary folder so that preset
// folders created by the processor never touch the user's own.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
std::string makeTemporaryHome()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr ? base : "/tmp") + "/zor-test-home-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    int result = 1;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    if (! home.empty())
        juce::File (home).deleteRecursively();

    return result;
}

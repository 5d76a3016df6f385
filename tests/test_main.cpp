// Test entry point: JUCE's GUI and message manager are initialised for the
// whole run. HOME points at a fresh temporary folder for the process, and
// again at a fresh one for every test, so that preset folders and whatever
// else a test leaves under HOME never reach the next test: every test passes
// alone, in one process and in any order.
#include "framework_assertions.h"
#include "temporary_home.h"

#include "processor/app_data_folder.h"
#include "processor/embedded_resources.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// The factory presets are written by the first instance of a process only. A
// test's fresh HOME gets them as that first instance would have written them,
// so a test finds the same folder whether it runs alone or after others.
void writeFactoryPresetsAsTheFirstInstanceWould()
{
    const auto factory = getUserApplicationDataFolder().getChildFile ("brevok/ZOR/Presets/Factory");

    if (! factory.createDirectory().wasOk())
        return;

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        if (! juce::String (embeddedResourceNames[i]).endsWith ("_bre"))
            continue;

        int size = 0;
        const auto* data = getEmbeddedResource (embeddedResourceNames[i], size);
        factory.getChildFile (embeddedResourceFileNames[i]).replaceWithData (data, static_cast<size_t> (size));
    }
}

class FreshHomeForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        home = std::make_unique<TemporaryHome> ("zor-test-home");
        writeFactoryPresetsAsTheFirstInstanceWould();
    }

    void OnTestEnd (const ::testing::TestInfo&) override { home.reset(); }

    std::unique_ptr<TemporaryHome> home;
};

// Runs before the result printer reports the test, so the failure shows in it.
class FailOnUnexpectedFrameworkAssertions : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { reportUnexpected ("before this test"); }
    void OnTestEnd (const ::testing::TestInfo&) override { reportUnexpected ("in this test"); }

    static void reportUnexpected (const char* when)
    {
        for (const auto& assertion : FrameworkAssertionLog::get().takeUnexpected())
            ADD_FAILURE() << "Framework assertion " << when << ": " << assertion;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const TemporaryHome home ("zor-test-process-home");

    // Window tests open real windows. Marking the process as an application makes
    // the framework install its X error handlers, so the harmless errors of a
    // display without a window manager (as under xvfb) do not end the process.
    juce::JUCEApplicationBase::createInstance = &noApplication;

    juce::Logger::setCurrentLogger (&FrameworkAssertionLog::get());
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);

        // End events reach the listeners in reverse order: appended after the
        // result printer, the assertion check runs before the test is reported.
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        auto* printer = listeners.Release (listeners.default_result_printer());
        listeners.Append (new FreshHomeForEveryTest());
        if (printer != nullptr)
            listeners.Append (printer);
        listeners.Append (new FailOnUnexpectedFrameworkAssertions());

        result = RUN_ALL_TESTS();
    }

    // Assertions after the last test (the framework's shutdown among them).
    for (const auto& assertion : FrameworkAssertionLog::get().takeUnexpected())
    {
        std::cerr << "Framework assertion after the tests: " << assertion << std::endl;
        result = 1;
    }

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}

#pragma once

// Test builds define JUCE_LOG_ASSERTIONS: a framework assertion (jassert) that
// fails is written to the current logger instead of vanishing in an optimised
// build. The test main installs a logger that records them, and a test fails on
// every assertion it did not say it expects.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <vector>

class FrameworkAssertionLog : public juce::Logger
{
public:
    static FrameworkAssertionLog& get()
    {
        static FrameworkAssertionLog log;
        return log;
    }

    /** The unexpected assertions since the last call, and forgets them. */
    juce::StringArray takeUnexpected()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto taken = unexpected;
        unexpected.clear();
        return taken;
    }

    int expectedCount() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return expected;
    }

    /** While one of these lives, assertions are counted as provoked on purpose:
        any assertion, or only those raised in the framework's source file of the
        given name ("juce_XmlElement.cpp"). */
    class ScopedExpectation
    {
    public:
        explicit ScopedExpectation (const char* sourceFileName = "") : source (sourceFileName) { get().addExpectation (source); }
        ~ScopedExpectation() { get().removeExpectation (source); }

    private:
        juce::String source;

        JUCE_DECLARE_NON_COPYABLE (ScopedExpectation)
    };

private:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        const std::lock_guard<std::mutex> lock (mutex);

        const auto isExpected = std::any_of (expectations.begin(), expectations.end(), [&message] (const juce::String& source)
        {
            return source.isEmpty() || message.contains (" " + source + ":");
        });

        if (isExpected)
            ++expected;
        else
            unexpected.add (message);
    }

    void addExpectation (const juce::String& source)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        expectations.add (source);
    }

    void removeExpectation (const juce::String& source)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        expectations.remove (expectations.indexOf (source));
    }

    mutable std::mutex mutex;
    juce::StringArray expectations;
    int expected = 0;
    juce::StringArray unexpected;
};

#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Points HOME at a fresh temporary folder for the life of the object, so that
// the preset folders a processor creates never touch the user's own; the
// folder is removed and the previous HOME restored afterwards.
class TemporaryHome
{
public:
    explicit TemporaryHome (const char* prefix)
    {
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        const char* base = std::getenv ("TMPDIR");
        std::string pattern = std::string (base != nullptr ? base : "/tmp") + "/" + prefix + "-XXXXXX";

        if (mkdtemp (pattern.data()) != nullptr)
        {
            path = pattern;
            setenv ("HOME", path.c_str(), 1);
        }
    }

    ~TemporaryHome()
    {
        if (path.empty())
            return;

        if (previousHome.has_value())
            setenv ("HOME", previousHome->c_str(), 1);
        else
            unsetenv ("HOME");

        juce::File (path).deleteRecursively();
    }

    juce::File getFolder() const { return juce::File (path); }

private:
    std::string path;
    std::optional<std::string> previousHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points HOME at a fresh temporary folder for the life of the object, so that
// the preset folders a processor creates never touch the user's own; the folder
// is removed again afterwards. Made before JUCE is initialised.
class TemporaryHome
{
public:
    explicit TemporaryHome (const char* prefix)
    {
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
        if (! path.empty())
            juce::File (path).deleteRecursively();
    }

private:
    std::string path;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

#include "processor/app_data_folder.h"

juce::File getUserApplicationDataFolder()
{
   #if ! JUCE_WINDOWS
    // The framework builds "~/.config" from HOME; an empty HOME would turn it
    // into "/.config".
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};
   #endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

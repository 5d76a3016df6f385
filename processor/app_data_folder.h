#pragma once

#include <juce_core/juce_core.h>

// The user's application-data folder: the roaming AppData folder on Windows,
// ~/.config on Linux. An empty File when the system names none, so callers
// never build a path on an empty base (which would land at the filesystem root).
juce::File getUserApplicationDataFolder();

#pragma once

// The table of resources compiled into the plug-in: the factory presets, the
// editor's images and the fonts. Each array is also reachable directly, e.g.
// ZorBinaryData::PEDALS_BG_png with ZorBinaryData::PEDALS_BG_pngSize.
#include <ZorBinaryData.h>

inline constexpr int embeddedResourceCount = 23;

extern const char* const* const embeddedResourceNames;
extern const char* const* const embeddedResourceFileNames;

// The named resource's bytes and size; null and 0 for a null, empty or unknown name.
const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes);

// The source file name of a resource name, or null when the name is not in the table.
const char* getEmbeddedResourceFileName (const char* resourceName);

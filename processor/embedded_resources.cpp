#include "processor/embedded_resources.h"

// The framework's binary-data generator writes the arrays in the order the
// build lists the files, and looks names up by the same 31-multiplier hash.
const char* const* const embeddedResourceNames = ZorBinaryData::namedResourceList;
const char* const* const embeddedResourceFileNames = ZorBinaryData::originalFilenames;

static_assert (embeddedResourceCount == ZorBinaryData::namedResourceListSize);

const char* getEmbeddedResource (const char* resourceName, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;

    if (resourceName == nullptr || resourceName[0] == 0)
        return nullptr;

    return ZorBinaryData::getNamedResource (resourceName, dataSizeInBytes);
}

const char* getEmbeddedResourceFileName (const char* resourceName)
{
    if (resourceName == nullptr)
        return nullptr;

    return ZorBinaryData::getNamedResourceOriginalFilename (resourceName);
}

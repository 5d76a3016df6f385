#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace zor::test
{
/** Writes the image to $ZOR_SNAPSHOT_DIR/<name>.png when that variable is set (for a
    look by eye); does nothing otherwise. Returns true when a file was written. */
inline bool writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const char* dir = std::getenv ("ZOR_SNAPSHOT_DIR");
    if (dir == nullptr || *dir == 0 || ! image.isValid())
        return false;

    juce::File folder (juce::String::fromUTF8 (dir));
    if (! folder.createDirectory())
        return false;

    auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

/** Paints the component (and its children) into an ARGB image at scale 1. */
inline juce::Image renderComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Renders the component, optionally writes it as a snapshot, and returns the image. */
inline juce::Image snapshot (juce::Component& c, const juce::String& name)
{
    auto image = renderComponent (c);
    writeSnapshot (image, name);
    return image;
}
} // namespace zor::test

#include "editor/plugin_editor.h"

#include "processor/embedded_resources.h"
#include "processor/plugin_processor.h"

ZorAudioProcessorEditor::ZorAudioProcessorEditor (ZorAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      background (juce::ImageCache::getFromMemory (ZorBinaryData::PEDALS_BG_png, ZorBinaryData::PEDALS_BG_pngSize))
{
    setResizable (false, false);
    setSize (editorWidth, editorHeight);
}

ZorAudioProcessorEditor::~ZorAudioProcessorEditor() = default;

void ZorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.drawImage (background, getLocalBounds().toFloat());
}

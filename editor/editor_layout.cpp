// Where the editor's children go, how they stack, and the background.
#include "editor/plugin_editor.h"

// Every child gets fixed pixel bounds; only the bypass overlay follows the editor's width and
// height.
void ZorAudioProcessorEditor::resized()
{
    // Preset bar: "<", name and ">" touch, as do "A" and "B"; 8 px between groups.
    prevPresetButton.setBounds (134, 15, 34, 34);
    presetNameButton.setBounds (168, 15, 176, 34);
    // Each of these buttons is placed from the right edge of the one before it, so a width change
    // keeps the groups touching and the 8 px gaps intact.
    nextPresetButton.setBounds (presetNameButton.getRight(), 15, 34, 34);
    slotAButton.setBounds (nextPresetButton.getRight() + 8, 15, 34, 34);
    slotBButton.setBounds (slotAButton.getRight(), 15, 34, 34);
    extraPanelButton.setBounds (slotBButton.getRight() + 8, 15, 34, 34);

    driveKnob.setBounds (152, 104, 80, 80);
    amountKnob.setBounds (280, 104, 80, 80);
    frequencyKnob.setBounds (216, 184, 80, 80);

    ledImageComponent.setBounds (216, 280, 80, 80);
    bypassButton.setBounds (232, 344, 48, 48);

    // Each fader is wider and taller than its meter: its thumb travels over the
    // meter, with the caption band below it.
    constexpr int meterY = 176, meterWidth = 8, meterHeight = 176;
    constexpr int labelBand = IOVerticalSlider::captionSize, faderWidth = 60;
    // The thumb radius is 0.75 × thumbSize, rounded, plus 2, and never below 2. For example, a
    // thumbSize of 16 gives 12 + 2 = 14.
    const int thumbRadius = juce::jmax (2, juce::roundToInt (0.75f * (float) inputSlider.thumbSize) + 2);
    const int bottomMargin = juce::jmax (thumbRadius, 16);
    // (60 - 8) / 2 = 26 px centres the meter under its fader.
    const int sideOffset = (faderWidth - meterWidth) / 2;
    const int faderHeight = bottomMargin + labelBand + meterHeight + thumbRadius;

    const auto placeFader = [&] (SimpleVUMeter& meter, IOVerticalSlider& fader, int meterX)
    {
        meter.setBounds (meterX, meterY, meterWidth, meterHeight);
        // The fader starts thumbRadius above the meter and ends below it after the caption band
        // and margin.
        fader.setBounds (meterX - sideOffset, meterY - thumbRadius, faderWidth, faderHeight);
        // Putting the meter behind its fader lets the thumb draw over the meter.
        meter.toBehind (&fader);
    };
    placeFader (inputMeter, inputSlider, 64);
    placeFader (outputMeter, outputSlider, 440);

    infoPanelHitbox.setBounds (16, 0, 128, 64);

    infoPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    extraPanel.setBounds (256, 72, 240, 344);
    channelModeButton.setBounds (56, 24, 128, 32);
    limiterModeButton.setBounds (56, 64, 128, 32);
    phaseButton.setBounds (56, 104, 60, 32);
    delayControl.setBounds (124, 104, 60, 32);
    filterPlacementButton.setBounds (56, 144, 128, 32);
    hpfKnob.setBounds (16, 200, 64, 64);
    mixKnob.setBounds (88, 200, 64, 64);
    lpfKnob.setBounds (160, 200, 64, 64);
    hpfOverlay.setBounds (16, 272, 64, 16);
    mixOverlay.setBounds (88, 272, 64, 16);
    lpfOverlay.setBounds (160, 272, 64, 16);
    versionLabel.setBounds (16, 304, 208, 16);

    // The dimming leaves the top bar (and with it the preset bar) undimmed.
    bypassOverlay.setBounds (0, 64, getWidth(), juce::jmax (0, getHeight() - 64));

    updateZOrder();
}

void ZorAudioProcessorEditor::updateZOrder()
{
    if (isBeingDestroyed)
        return;

    // Each toFront raises its component above those already raised. The last component in this
    // list therefore ends frontmost, and bypassOverlay ends lowest of the group. false keeps
    // keyboard focus where it is.
    juce::Component* const frontToBack[] = { &bypassOverlay, &infoPanel, &extraPanel,
                                             &prevPresetButton, &nextPresetButton, &presetNameButton,
                                             &slotAButton, &slotBButton, &extraPanelButton,
                                             &presetFlashOverlay, &slotFlashOverlay };
    for (auto* c : frontToBack)
        c->toFront (false);

    // Any callout that is showing is raised above the bar and takes focus.
    for (auto* callout : { presetCallout.getComponent(), stateCallout.getComponent() })
        if (auto* box = dynamic_cast<juce::CallOutBox*> (callout))
            if (box->isShowing())
                box->toFront (true);

    // The top dialog overlay is stretched to the whole editor and raised last, so it covers
    // everything else.
    if (dialogOverlayCount > 0)
    {
        if (auto* top = topDialogOverlay.getComponent())
        {
            top->setBounds (getLocalBounds());
            top->toFront (true);
        }
    }
}

void ZorAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Nothing is drawn when there is no image or no area to repaint.
    if (! backgroundImage.isValid() || g.getClipBounds().isEmpty())
        return;

    // fillDestination stretches the image to the editor's full bounds.
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

/*
 * Paints the default soft panel over its whole bounds, with corners tightened to 12.
 */
#include "editor/widgets/info_panel.h"

#include "editor/soft_panel.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawSoftPanel (g, getLocalBounds().toFloat(), style);
}

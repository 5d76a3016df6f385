// The preset menu: the drop-down list of presets under the preset bar, opened by a
// click on the preset name or the P shortcut.
#include "editor/plugin_editor.h"

#include "preset_ui/callout_helpers.h"
#include "preset_ui/preset_callout_content.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int menuWidth = 406;
// The anchor sits this many pixels left of the "<" button: with that button at x = 200, the menu's
// left edge is x = 120.
constexpr int anchorOffsetX = 80;    // left of "<"
constexpr int anchorOffsetY = 6;     // below the preset name button
constexpr int fadeInMs = 150;
// The box is placed at the anchor again twice after launch, 1 ms and then 16 ms later, each time
// through its own timer callback.
constexpr int replaceDelaysMs[] { 1, 16 };
// After a toggle closes the menu, togglePresetMenu ignores further toggles for this long: closed
// at counter 10000, it stays blocked until 10220.
constexpr juce::uint32 reopenBlockMs = 220;
// Only a reservation; a longer menu simply reallocates.
constexpr size_t initialRowCapacity = 256;

// Set to true on the three preset bar buttons while the menu is open, and cleared in
// releasePresetBarHoverLock.
const juce::Identifier menuHoverLockProperty ("menuHoverLock");
const juce::String factoryFolderName ("Factory");
const juce::String loosePresetsHeader ("User Presets");

// Lowercasing both sides makes this a case-insensitive natural order, so "Pad 2" sorts before "Pad
// 10".
bool lessNaturalIgnoringCase (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase()) < 0;
}

// A row is marked current when its path equals the active name ignoring case, so two paths that
// differ only in case are both marked.
void appendPresetRows (std::vector<PresetMenuItem>& rows, const std::vector<PresetEntry>& entries,
                       const juce::String& currentName)
{
    for (const auto& entry : entries)
        rows.push_back ({ PresetMenuItemKind::preset, entry.path, entry.displayName, entry.path.equalsIgnoreCase (currentName) });
}

void appendHeader (std::vector<PresetMenuItem>& rows, const juce::String& folder)
{
    // A header row carries the folder name as its path and the upper-cased name as its label, so
    // "Leads" shows as "LEADS".
    rows.push_back ({ PresetMenuItemKind::folderHeader, folder, folder.toUpperCase(), false });
}

/** The menu's rows: the folders in natural order with "Factory" first, the presets
    without a folder under "User Presets", then the separator, save and delete rows. */
std::vector<PresetMenuItem> buildPresetMenuRows (const PresetFolderGroups& groups, const juce::String& currentName)
{
    std::vector<juce::String> folderNames;

    for (const auto& folder : groups.folders)
        folderNames.push_back (folder.first);

    // A stable sort keeps the map's order among names that are equal ignoring case.
    std::stable_sort (folderNames.begin(), folderNames.end(), lessNaturalIgnoringCase);

    const auto factory = std::find_if (folderNames.begin(), folderNames.end(),
                                       [] (const juce::String& name) { return name.equalsIgnoreCase (factoryFolderName); });

    // The rotate moves only the first "Factory" match to the front and keeps the rest in order:
    // [Bass, Factory, Pads] becomes [Factory, Bass, Pads].
    if (factory != folderNames.end())
        std::rotate (folderNames.begin(), factory, factory + 1);

    // The loose presets are copied because groups is const; they are re-sorted by path here.
    auto loose = groups.ungrouped;
    std::stable_sort (loose.begin(), loose.end(), [] (const PresetEntry& a, const PresetEntry& b)
    {
        return lessNaturalIgnoringCase (a.path, b.path);
    });

    std::vector<PresetMenuItem> rows;
    rows.reserve (initialRowCapacity);

    for (const auto& folder : folderNames)
    {
        appendHeader (rows, folder);
        // at() cannot throw here, since every name was taken from the map's own keys.
        appendPresetRows (rows, groups.folders.at (folder), currentName);
    }

    if (! loose.empty())
    {
        appendHeader (rows, loosePresetsHeader);
        appendPresetRows (rows, loose, currentName);
    }

    // The separator, save and delete rows are appended even when there are no presets at all.
    rows.push_back ({ PresetMenuItemKind::separator, {}, {}, false });
    rows.push_back ({ PresetMenuItemKind::savePreset, {}, {}, false });
    rows.push_back ({ PresetMenuItemKind::deleteCurrentPreset, {}, {}, false });
    return rows;
}

BreDialog::PresetCalloutContent* findPresetMenuContent (juce::Component& box)
{
    // Returns the first child that is the preset content, or null when the box holds none.
    for (auto* child : box.getChildren())
        if (auto* content = dynamic_cast<BreDialog::PresetCalloutContent*> (child))
            return content;

    return nullptr;
}
} // namespace

//==============================================================================
void ZorAudioProcessorEditor::showPresetMenu()
{
    if (isBeingDestroyed)
        return;

    // The state menu is closed first, so at most one of the two callouts is open.
    closeStateMenu();

    // Only the toggle opens the menu, and it closes an open one first; this keeps a
    // direct second call from leaving an orphaned modal box behind.
    if (presetCallout != nullptr)
        closePresetMenu();

    if (! presetListValid)
        rebuildPresetList();

    // activeSlot is clamped to 0 or 1 before indexing the two slot names.
    const auto& activeName = slotPresetNames[juce::jlimit (0, 1, activeSlot)];
    auto rows = buildPresetMenuRows (groupPresetsByFolder(), activeName.trim());
    // Presets under "Factory/" (any case) cannot be deleted from the menu.
    const bool canDelete = ! activeName.startsWithIgnoreCase (factoryFolderName + "/");
    // The panel height counts only the rows left visible under the current folder expand state, so
    // collapsed folders make a shorter panel.
    const auto visibleRows = (int) selectVisibleRows (rows, presetFolderExpanded).size();
    const auto height = BreDialog::PresetCalloutContent::panelHeightForRows (visibleRows);

    // Every callback holds a SafePointer, so a click that arrives after the editor is gone does
    // nothing.
    const juce::Component::SafePointer<ZorAudioProcessorEditor> safeThis (this);

    auto content = std::make_unique<BreDialog::PresetCalloutContent> (
        std::move (rows),
        [safeThis] (juce::String path)
        {
            if (auto* editor = safeThis.getComponent())
                editor->applyPresetByName (path);
        },
        [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->askPresetNameAndSave();
        },
        [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->askDeletePreset();
        },
        canDelete,
        &presetFolderExpanded,
        [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->closePresetMenu();
        });

    const std::array<BarButton*, 3> presetBar { &prevPresetButton, &presetNameButton, &nextPresetButton };

    // While the lock property is set, the whole bar is animated to full hover and stays lit until
    // the menu closes.
    for (auto* button : presetBar)
        button->getProperties().set (menuHoverLockProperty, true);

    for (auto* button : presetBar)
        button->animateHover (1.0f);

    const auto bottom = presetNameButton.getBottom();
    const juce::Point<int> anchor (prevPresetButton.getX() - anchorOffsetX, bottom + anchorOffsetY);

    content->setSize (menuWidth, height);
    auto* contentPtr = content.get();

    // The target area is a strip 1 px tall along the bottom of the name button; the box is moved
    // to the anchor right after launch.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { anchor.x, bottom, menuWidth, 1 }, this);
    box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    box.setSize (menuWidth, height);

    // The anchor is converted into the box's parent coordinates, and the content records the
    // result as its placement.
    const auto position = pointInCalloutParent (*this, box, anchor);
    box.setTopLeftPosition (position);
    contentPtr->calloutPosition = position;
    contentPtr->hasCalloutPosition = true;

    // The framework's box places itself from the target area again while it settles;
    // put it back at the anchor once that has happened.
    const juce::Component::SafePointer<juce::Component> safeBox (&box);
    const juce::Component::SafePointer<BreDialog::PresetCalloutContent> safeContent (contentPtr);

    for (const auto delayMs : replaceDelaysMs)
    {
        juce::Timer::callAfterDelay (delayMs, [safeThis, safeBox, safeContent, anchor]
        {
            auto* editor = safeThis.getComponent();
            auto* placedBox = safeBox.getComponent();

            // If either the editor or the box has gone, this re-placement is skipped.
            if (editor == nullptr || placedBox == nullptr)
                return;

            const auto p = pointInCalloutParent (*editor, *placedBox, anchor);
            placedBox->setTopLeftPosition (p);

            // The content may already be gone while the box remains; only the box is moved then.
            if (auto* placedContent = safeContent.getComponent())
            {
                placedContent->calloutPosition = p;
                placedContent->hasCalloutPosition = true;
            }
        });
    }

    // The box starts fully transparent so the fade-in begins from nothing.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, fadeInMs);

    // The stored box is what later calls test to see whether the menu is open.
    presetCallout = &box;
    updateZOrder();
}

void ZorAudioProcessorEditor::closePresetMenu()
{
    // The method continues only when isOnMessageThreadElsePost returns true.
    if (! isOnMessageThreadElsePost (*this, isBeingDestroyed, &ZorAudioProcessorEditor::closePresetMenu))
        return;

    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetCallout.getComponent()))
    {
        // Any running fade is stopped with the box moved to its final state before it is
        // dismissed.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        box->removeComponentListener (this);
        box->setLookAndFeel (nullptr);

        // The framework deletes the box a message-loop turn later; by then this editor
        // may be gone, so the content stops pointing into it now.
        if (auto* content = findPresetMenuContent (*box))
            content->detachFolderStates();

        dismissCalloutNow (*box);
    }

    // The pointer is cleared before the hover lock is released. Otherwise
    // releasePresetBarHoverLock would still find a showing box and keep the bar lit.
    presetCallout = nullptr;
    releasePresetBarHoverLock();
}

void ZorAudioProcessorEditor::togglePresetMenu()
{
    if (isBeingDestroyed)
        return;

    if (presetCallout != nullptr)
    {
        // Closing also starts the reopen block, so a toggle within reopenBlockMs afterwards is
        // ignored.
        closePresetMenu();
        blockPresetMenuReopen();
        return;
    }

    if (! isPresetMenuReopenBlocked())
        showPresetMenu();
}

bool ZorAudioProcessorEditor::isPresetMenuReopenBlocked() const
{
    // Compares against the unsigned millisecond counter set by blockPresetMenuReopen.
    return juce::Time::getMillisecondCounter() < presetMenuReopenBlockedUntilMs;
}

void ZorAudioProcessorEditor::blockPresetMenuReopen()
{
    presetMenuReopenBlockedUntilMs = juce::Time::getMillisecondCounter() + reopenBlockMs;
}

void ZorAudioProcessorEditor::releasePresetBarHoverLock()
{
    // While the menu box is still showing, the lock stays on.
    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetCallout.getComponent()); box != nullptr && box->isShowing())
        return;

    const std::array<BarButton*, 3> presetBar { &prevPresetButton, &presetNameButton, &nextPresetButton };

    for (auto* button : presetBar)
        button->getProperties().set (menuHoverLockProperty, false);

    // During destruction the hover is reset at once rather than animated.
    if (isBeingDestroyed)
    {
        for (auto* button : presetBar)
            button->resetHover();
    }
    else
    {
        refreshPresetBarHover();
    }
}

void ZorAudioProcessorEditor::refreshPresetBarHover()
{
    const auto mouse = juce::Desktop::getMousePosition();
    const std::array<BarButton*, 3> presetBar { &prevPresetButton, &presetNameButton, &nextPresetButton };
    std::array<bool, 3> inside {};

    for (size_t i = 0; i < presetBar.size(); ++i)
        inside[i] = presetBar[i]->getScreenBounds().contains (mouse);

    // Only buttons the pointer is outside of fade back; the one under the mouse keeps its hover.
    for (size_t i = 0; i < presetBar.size(); ++i)
        if (! inside[i])
            presetBar[i]->animateHover (0.0f);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

/** What a row of the preset menu is. */
enum class PresetMenuItemKind : juce::int32
{
    folderHeader = 0,
    preset = 1,
    separator = 2,
    savePreset = 3,
    deleteCurrentPreset = 4
};

/** One row of the preset menu. A header's path is the folder name (or "User Presets")
    and its label the path upper-cased; a preset's path is relative to the presets root
    and its label the leaf name; the three fixed rows leave both empty. */
struct PresetMenuItem
{
    PresetMenuItemKind kind = PresetMenuItemKind::separator;
    juce::String path;
    juce::String label;
    bool isCurrent = false;
};

/** The key a header's folded state is stored under: its path, or its label when the
    path is empty. */
juce::String getFolderKey (const PresetMenuItem& header);

/** A folder whose key has no entry yet counts as unfolded. */
bool isFolderExpandedIn (const std::map<juce::String, bool>& folderStates, const juce::String& key);

/** The rows a menu shows: every header and fixed row, and the presets of unfolded
    folders only. */
std::vector<PresetMenuItem> selectVisibleRows (const std::vector<PresetMenuItem>& items,
                                               const std::map<juce::String, bool>& folderStates);

namespace BreDialog
{
/** A list box that also follows the row under the mouse, so rows can light up on
    hover. It listens to the rows' container as well, because the row components get
    the mouse events rather than the list itself. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* model);
    ~HoverListBox() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void resized() override;

    int getHoveredRow() const noexcept   { return hoveredRow; }

private:
    void updateHoveredRow (const juce::MouseEvent& e);
    void attachToRowContainer();

    juce::Component::SafePointer<juce::Component> trackedRowContainer;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

/** The preset menu's panel: a soft rounded panel holding one list of 28 px rows
    (folder headers that fold, presets with a check mark at the current one, a
    separator, "Save Preset" and "Delete Current Preset"). A click becomes one of the
    four callbacks. Folding resizes the panel and its call-out box to the rows while
    the box keeps the top-left corner the editor gave it. Message thread only. */
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 14;
    static constexpr int listInset = 4;

    /** The panel height for a number of visible rows (capped at maxVisibleRows). */
    static int panelHeightForRows (int numRows) noexcept;

    PresetCalloutContent (std::vector<PresetMenuItem> items,
                          std::function<void (juce::String)> onSelect,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          std::map<juce::String, bool>* folderStates,
                          std::function<void()> onDismiss);
    ~PresetCalloutContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    void rebuildRows();
    void resizeToRows();
    void toggleFolder (const PresetMenuItem& header);
    bool isFolderExpanded (const PresetMenuItem& header) const;
    int findCurrentRow() const;
    void scrollToCurrentPreset();
    void scrollRowToTop (int row);

    /** Stops using the editor's folder map (keeping a copy of it), for a menu that may
        outlive its editor by a message-loop turn. */
    void detachFolderStates();

    const std::vector<PresetMenuItem>& getRows() const noexcept   { return rows; }
    HoverListBox& getList() noexcept                               { return list; }

private:
    static void dismissIfAlive (juce::Component::SafePointer<PresetCalloutContent> content);
    std::map<juce::String, bool>& folderStatesInUse();
    const std::map<juce::String, bool>& folderStatesInUse() const;
    void setListViewPosition (juce::Point<int> position);

    std::vector<PresetMenuItem> rows;
    std::vector<PresetMenuItem> allItems;
    std::map<juce::String, bool>* folderStates = nullptr;
    std::map<juce::String, bool> ownFolderStates;
    std::function<void (juce::String)> onSelect;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    std::function<void()> onDismiss;
    bool canDelete = false;

public:
    // Top-left corner of the enclosing call-out box in its parent, kept while the box
    // grows or shrinks; written by the editor.
    juce::Point<int> calloutPosition;
    bool hasCalloutPosition = false;

private:
    bool pendingScrollToCurrent = false;
    juce::String lastToggledFolderKey;
    bool keepScrollOnRebuild = false;
    HoverListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace BreDialog

/*
 * Shows the preset menu as a rounded panel holding one list whose rows are folder headers,
 * presets, a separator, Save and Delete, and turns each click into a caller's callback followed by
 * onDismiss. selectVisibleRows filters the full item list through a map of folder keys to unfolded
 * flags, and PresetCalloutContent keeps its visible rows in step with that map through
 * rebuildRows. The map is the caller's while attached and a private copy after detachFolderStates.
 * Each rebuild refreshes the list, resizes the panel and any enclosing call-out box to the rows,
 * then restores scrolling and the current-preset selection. HoverListBox records the row under the
 * mouse so paintListBoxItem can light choice rows.
 */
#include "preset_ui/preset_callout_content.h"

#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/palette.h"
#include "editor/soft_panel.h"

#include <algorithm>
#include <optional>

namespace
{
// The current preset and a pressed Save or Delete row share this fill; the hover fill below is
// drawn only for choice rows.
const juce::Colour currentOrPressedRowColour { Palette::ink };
const juce::Colour hoveredRowColour { juce::Colour (Palette::mutedText).withAlpha (static_cast<juce::uint8> (0xD9)) };
const juce::Colour scrollThumbColour { Palette::scrollThumb };
const juce::Colour panelBaseColour { Palette::raised };
const juce::Colour scrollTrackColour { Palette::menuRow };
const juce::Colour disabledDeleteTextColour { Palette::ink };
// Corner radius of each row's background fill, matching the panel's own 12 px corners.
constexpr float rowCornerSize = 12.0f;
// A header's folder symbol is drawn brighter while its folder is unfolded and dimmer while folded.
constexpr float folderSymbolAlphaUnfolded = 0.9f;
constexpr float folderSymbolAlphaFolded = 0.45f;

// The current preset's text already starts after the check-mark column, so it gets the shorter
// padding.
const juce::String currentPresetPrefix ("  ");
const juce::String otherPresetPrefix ("       ");

PanelStyle calloutPanelStyle()
{
    // The panel style is derived from the raised colour, with its corner radius set to match the
    // rows.
    auto style = makeTintedPanelStyle (panelBaseColour);
    style.cornerRadius = 12.0f;
    return style;
}

// Converts the integer row geometry used by paintListBoxItem into float rectangles for drawing.
juce::Rectangle<float> floatRect (int x, int y, int w, int h)
{
    return { (float) x, (float) y, (float) w, (float) h };
}

// A folder outline whose tab rises between 0.1 s and 0.75 s of the square it fits in.
void drawFolderSymbol (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The symbol is fitted to the largest centred square; a 20 x 16 area gives s = 16 with left
    // offset by 2 px.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto left = area.getX() + (area.getWidth() - s) / 2.0f;
    const auto top = area.getY() + (area.getHeight() - s) / 2.0f;
    const auto right = left + s;
    const auto bottom = top + s;
    // Corner rounding is capped at 3 px, so for s = 16 it is 2.88 and for s = 30 it stays 3.
    const auto c = juce::jmin (0.18f * s, 3.0f);
    const auto t = top + 0.33f * s;

    juce::Path folder;
    // The outline starts just past the top-left rounding, runs along the tab, then goes round the
    // body and closes with the last curve back at the start.
    folder.startNewSubPath (left + c, t);
    folder.lineTo (left + 0.1f * s, t);
    folder.lineTo (left + 0.2f * s, top + 0.18f * s);
    folder.lineTo (left + 0.65f * s, top + 0.18f * s);
    folder.lineTo (left + 0.75f * s, t);
    folder.lineTo (right - c, t);
    folder.quadraticTo (right, t, right, t + c);
    folder.lineTo (right, bottom - c);
    folder.quadraticTo (right, bottom, right - c, bottom);
    folder.lineTo (left + c, bottom);
    folder.quadraticTo (left, bottom, left, bottom - c);
    folder.lineTo (left, t + c);
    folder.quadraticTo (left, t, left + c, t);

    // Only stroked, in whatever colour the caller set, which is how the folded or unfolded alpha
    // reaches it.
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The tick's three points are fractions of the area, and it always sets its own white colour,
// ignoring the caller's.
void drawCheckMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Path tick;
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Only these rows light up on hover; headers and separators never get a hover fill.
bool isChoiceRow (PresetMenuItemKind kind)
{
    return kind == PresetMenuItemKind::preset || kind == PresetMenuItemKind::savePreset
           || kind == PresetMenuItemKind::deleteCurrentPreset;
}
} // namespace

//==============================================================================
juce::String getFolderKey (const PresetMenuItem& header)
{
    return header.path.isNotEmpty() ? header.path : header.label;
}

bool isFolderExpandedIn (const std::map<juce::String, bool>& folderStates, const juce::String& key)
{
    // A key missing from the map yields true, so a folder never recorded shows unfolded.
    const auto found = folderStates.find (key);
    return found == folderStates.end() || found->second;
}

std::vector<PresetMenuItem> selectVisibleRows (const std::vector<PresetMenuItem>& items,
                                               const std::map<juce::String, bool>& folderStates)
{
    std::vector<PresetMenuItem> visible;
    visible.reserve (items.size());
    // Holds the state of the latest header for the presets after it; it starts true, so presets
    // before any header always show. Only preset rows are ever dropped. For example, [A folded,
    // p1, p2, B unfolded, p3] becomes [A, B, p3].
    bool unfolded = true;

    for (const auto& item : items)
    {
        if (item.kind == PresetMenuItemKind::folderHeader)
            unfolded = isFolderExpandedIn (folderStates, getFolderKey (item));
        else if (item.kind == PresetMenuItemKind::preset && ! unfolded)
            continue;

        visible.push_back (item);
    }

    return visible;
}

namespace BreDialog
{
//==============================================================================
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
    // Called again from resized, because the viewport's viewed component may not exist yet or may
    // be replaced later.
    attachToRowContainer();
}

HoverListBox::~HoverListBox()
{
    // The SafePointer is null when the container is already gone, so only a live container is
    // unregistered.
    if (auto* container = trackedRowContainer.getComponent())
        container->removeMouseListener (this);
}

void HoverListBox::mouseMove (const juce::MouseEvent& e)
{
    updateHoveredRow (e);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& e)
{
    updateHoveredRow (e);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    // Nothing is lit, so there is no row to repaint.
    if (hoveredRow == -1)
        return;

    const auto old = hoveredRow;
    hoveredRow = -1;
    repaintRow (old);
}

void HoverListBox::resized()
{
    // The base class lays out its viewport first, so the row container is in place before it is
    // looked up.
    juce::ListBox::resized();
    attachToRowContainer();
}

void HoverListBox::updateHoveredRow (const juce::MouseEvent& e)
{
    // Events also arrive from the row container, so the position is converted to list coordinates
    // first; a point outside every row gives -1.
    const auto p = e.getEventRelativeTo (this).getPosition();
    const auto row = getRowContainingPosition (p.x, p.y);

    if (row == hoveredRow)
        return;

    const auto old = hoveredRow;
    hoveredRow = row;

    // Both rows repaint, so one loses the highlight and the other gains it.
    if (old >= 0)
        repaintRow (old);

    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::attachToRowContainer()
{
    auto* listViewport = getViewport();
    auto* container = listViewport != nullptr ? listViewport->getViewedComponent() : nullptr;

    if (container == nullptr)
        return;

    // When the container changes, the old one stops reporting to this list.
    if (auto* previous = trackedRowContainer.getComponent(); previous != nullptr && previous != container)
        previous->removeMouseListener (this);

    // The listener is added only for a container not yet tracked, so repeated resizes never
    // register twice; true also delivers events from the row components inside it.
    if (trackedRowContainer.getComponent() != container)
        container->addMouseListener (this, true);

    trackedRowContainer = container;
}

//==============================================================================
int PresetCalloutContent::panelHeightForRows (int numRows) noexcept
{
    // The row count is clamped to 0..14 and the inset is added on both sides: 20 rows give 28 * 14
    // + 8 = 400, and 0 or a negative count gives 8.
    return rowHeight * juce::jlimit (0, maxVisibleRows, numRows) + 2 * listInset;
}

PresetCalloutContent::PresetCalloutContent (std::vector<PresetMenuItem> items,
                                            std::function<void (juce::String)> onSelectIn,
                                            std::function<void()> onSaveIn,
                                            std::function<void()> onDeleteIn,
                                            bool canDeleteIn,
                                            std::map<juce::String, bool>* folderStatesIn,
                                            std::function<void()> onDismissIn)
    : allItems (std::move (items)),
      folderStates (folderStatesIn),
      onSelect (std::move (onSelectIn)),
      onSave (std::move (onSaveIn)),
      onDelete (std::move (onDeleteIn)),
      onDismiss (std::move (onDismissIn)),
      canDelete (canDeleteIn),
      list ("PresetList", this)
{
    // Not opaque, because the rounded soft panel leaves its corners uncovered.
    setOpaque (false);
    addAndMakeVisible (list);

    list.setMultipleSelectionEnabled (false);
    list.setRowHeight (rowHeight);
    // Transparent list colours let the soft panel painted behind the list show through.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, scrollThumbColour);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrackColour);

    // Every folder shown for the first time is remembered as unfolded.
    auto& states = folderStatesInUse();

    for (const auto& item : allItems)
        if (item.kind == PresetMenuItemKind::folderHeader)
            states.emplace (getFolderKey (item), true);

    // Rows must exist before findCurrentRow, since indices refer to visible rows only.
    rebuildRows();

    if (const auto current = findCurrentRow(); current >= 0)
    {
        list.selectRow (current, true, true);
        pendingScrollToCurrent = true;   // the list has no size yet: scroll at the first resize
    }

    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent()
{
    // Detaches this object as the model so the list makes no further model calls while the panel
    // is torn down.
    list.setModel (nullptr);
}

std::map<juce::String, bool>& PresetCalloutContent::folderStatesInUse()
{
    // The caller's map while attached; otherwise the private copy.
    return folderStates != nullptr ? *folderStates : ownFolderStates;
}

const std::map<juce::String, bool>& PresetCalloutContent::folderStatesInUse() const
{
    return folderStates != nullptr ? *folderStates : ownFolderStates;
}

void PresetCalloutContent::detachFolderStates()
{
    if (folderStates == nullptr)
        return;

    // Later folding changes only the copy; a second call returns early and keeps the first copy.
    ownFolderStates = *folderStates;
    folderStates = nullptr;
}

void PresetCalloutContent::paint (juce::Graphics& g)
{
    drawSoftPanel (g, getLocalBounds().toFloat(), calloutPanelStyle());
}

void PresetCalloutContent::resized()
{
    // The list is inset listInset on every side, clamped at zero for a panel smaller than 8 px.
    list.setBounds (listInset, listInset, juce::jmax (getWidth() - 2 * listInset, 0),
                    juce::jmax (getHeight() - 2 * listInset, 0));

    // The flag is cleared first, so the scroll happens on the first resize only.
    if (pendingScrollToCurrent)
    {
        pendingScrollToCurrent = false;
        scrollToCurrentPreset();
    }
}

int PresetCalloutContent::getNumRows()
{
    // Counts visible rows only; presets of folded folders are not included.
    return (int) rows.size();
}

//==============================================================================
void PresetCalloutContent::rebuildRows()
{
    auto* viewport = list.getViewport();
    // The scroll offset is read before updateContent and the resize, which can move it.
    const auto remembered = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    // The flag is consumed here, so only the rebuild started by toggleFolder anchors on the
    // clicked header.
    const bool keep = keepScrollOnRebuild;
    keepScrollOnRebuild = false;

    rows = selectVisibleRows (allItems, folderStatesInUse());

    list.updateContent();
    resizeToRows();

    if (keep)
    {
        const auto header = std::find_if (rows.begin(), rows.end(), [this] (const PresetMenuItem& item)
        {
            return item.kind == PresetMenuItemKind::folderHeader && getFolderKey (item) == lastToggledFolderKey;
        });

        if (header != rows.end())
        {
            // The clicked header becomes the top row, as far as the list can scroll.
            const auto index = (int) std::distance (rows.begin(), header);

            if (viewport != nullptr)
                setListViewPosition ({ remembered.x, index * rowHeight });
            else
                list.scrollToEnsureRowIsOnscreen (index);
        }
        else
        {
            // The toggled header is not among the rows, so the old offset is restored.
            setListViewPosition (remembered);
        }
    }
    else
    {
        setListViewPosition (remembered);
    }

    if (const auto current = findCurrentRow(); current >= 0)
    {
        // Selection is reapplied, because the current preset's index shifts when folders above it
        // fold.
        list.selectRow (current, true, true);

        if (! keep)
            scrollRowToTop (current);
    }
    else
    {
        // With no visible current preset, whether its folder is folded or no preset is current,
        // the stale selection is cleared.
        list.deselectAllRows();
    }

    repaint();
}

void PresetCalloutContent::setListViewPosition (juce::Point<int> position)
{
    // Does nothing when the list has no viewport.
    if (auto* viewport = list.getViewport())
        viewport->setViewPosition (position);
}

void PresetCalloutContent::resizeToRows()
{
    const auto h = panelHeightForRows ((int) rows.size());
    // Outside a call-out box, only the panel itself is resized.
    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    if (box == nullptr)
    {
        if (h != getHeight())
            setBounds (getX(), getY(), getWidth(), h);

        return;
    }

    // The position the editor stored wins; otherwise the box's present corner is kept.
    const auto position = hasCalloutPosition ? calloutPosition : box->getPosition();

    if (h != getHeight())
    {
        // A fade-in still running would give the box its old size back when it ends.
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (animator.isAnimating (box))
            animator.cancelAnimation (box, true);

        setBounds (getX(), getY(), getWidth(), h);
        // The box takes the content's width and new height.
        box->setBounds (box->getX(), box->getY(), getWidth(), h);
    }

    // The framework's box re-centres itself on its target whenever its content changes
    // size; put it back where the editor placed it, now and once the resize settled.
    box->setTopLeftPosition (position);

    juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::Component> (box), position]
    {
        // The SafePointer skips the call when the box was deleted during the delay.
        if (safeBox != nullptr)
            safeBox->setTopLeftPosition (position);
    });
}

void PresetCalloutContent::toggleFolder (const PresetMenuItem& header)
{
    const auto key = getFolderKey (header);
    const auto expanded = isFolderExpanded (header);

    // An explicit entry is written even for a key that was missing, which counted as unfolded and
    // becomes false.
    folderStatesInUse()[key] = ! expanded;

    // rebuildRows reads both members to scroll the clicked header to the top.
    lastToggledFolderKey = key;
    keepScrollOnRebuild = true;
    rebuildRows();
}

bool PresetCalloutContent::isFolderExpanded (const PresetMenuItem& header) const
{
    return isFolderExpandedIn (folderStatesInUse(), getFolderKey (header));
}

int PresetCalloutContent::findCurrentRow() const
{
    // Only the first visible preset with isCurrent counts; one hidden in a folded folder gives -1.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == PresetMenuItemKind::preset && rows[i].isCurrent)
            return (int) i;

    return -1;
}

void PresetCalloutContent::scrollToCurrentPreset()
{
    const auto current = findCurrentRow();

    if (current < 0)
        return;

    list.selectRow (current, true, true);
    scrollRowToTop (current);
}

void PresetCalloutContent::scrollRowToTop (int row)
{
    // The row above stays in sight, so the current preset never sits at the very edge.
    if (auto* viewport = list.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (row - 1, 0) * rowHeight);
    else
        list.scrollToEnsureRowIsOnscreen (row);
}

//==============================================================================
void PresetCalloutContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Out-of-range rows draw nothing.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& item = rows[(size_t) row];
    const auto w = width, h = height;
    // l marks the symbol's centre near the right edge: a width of 200 gives l = 180, the header
    // text spans 10..164 and the symbol 170..190.
    const auto l = juce::jmax (w - 20, 0);
    const auto textHeight = juce::jmax (h, 0);

    // Background
    {
        // A selected preset gets no pressed fill; a selected Delete row gets it only while
        // deletion is allowed.
        const bool pressedChoice = rowIsSelected
                                   && (item.kind == PresetMenuItemKind::savePreset
                                       || (item.kind == PresetMenuItemKind::deleteCurrentPreset && canDelete));
        std::optional<juce::Colour> background;

        // Priority: the current preset first, then a pressed choice, then hover. Headers and
        // separators never get a fill.
        if (item.kind == PresetMenuItemKind::preset && item.isCurrent)
            background = currentOrPressedRowColour;
        else if (pressedChoice)
            background = currentOrPressedRowColour;
        else if (isChoiceRow (item.kind) && row == list.getHoveredRow())
            background = hoveredRowColour;

        if (background.has_value())
        {
            g.setColour (*background);
            // The fill is inset 4 px at the sides and 2 px at the top and bottom, clamped at zero.
            g.fillRoundedRectangle (floatRect (4, 2, juce::jmax (w - 8, 0), juce::jmax (h - 4, 0)), rowCornerSize);
        }
    }

    switch (item.kind)
    {
        case PresetMenuItemKind::folderHeader:
        {
            g.setFont (makeMontserratBoldFont (18.0f));
            g.setColour (juce::Colours::white);
            g.drawText (item.label, floatRect (10, 0, l - juce::jmin (l, 26), textHeight), juce::Justification::centredLeft, true);

            g.setColour (juce::Colours::white.withAlpha (isFolderExpanded (item) ? folderSymbolAlphaUnfolded
                                                                                 : folderSymbolAlphaFolded));
            drawFolderSymbol (g, floatRect (l - 10, 6, 20, juce::jmax (h - 12, 0)));
            break;
        }

        case PresetMenuItemKind::preset:
        {
            g.setFont (makeMontserratMediumFontWithFallback (17.0f));

            if (item.isCurrent)
            {
                // The check column is 16 px wide, capped at l; for h = 28 the tick fills 12..24 by
                // 6..22 and the text starts at x = 26.
                const auto c = juce::jmin (l, 16);
                drawCheckMark (g, floatRect (12, 6, juce::jmax (c - 4, 0), juce::jmax (h - 12, 0)));
                g.setColour (juce::Colours::white);
                g.drawText (currentPresetPrefix + item.label, floatRect (c + 10, 0, l - c, textHeight),
                            juce::Justification::centredLeft, true);
            }
            else
            {
                g.setColour (juce::Colours::white);
                g.drawText (otherPresetPrefix + item.label, floatRect (10, 0, l, textHeight),
                            juce::Justification::centredLeft, true);
            }
            break;
        }

        case PresetMenuItemKind::separator:
        {
            // Integer halving puts the line on a whole pixel row, for example y = 14 for a 28 px
            // row.
            const auto y = (float) (h / 2);
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, y, (float) (w - 8), y, 1.0f);
            break;
        }

        case PresetMenuItemKind::savePreset:
        case PresetMenuItemKind::deleteCurrentPreset:
        {
            const bool isSave = item.kind == PresetMenuItemKind::savePreset;
            g.setFont (makeMontserratMediumFontWithFallback (17.0f));
            // A disabled Delete row is drawn in the ink colour, without the pressed fill.
            g.setColour (isSave || canDelete ? juce::Colours::white : disabledDeleteTextColour);
            g.drawText (isSave ? "Save Preset" : "Delete Current Preset", floatRect (10, 0, l, textHeight),
                        juce::Justification::centredLeft, true);
            break;
        }
    }
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    // A copy: folding rebuilds the rows, and a choice may delete this content.
    const auto item = rows[(size_t) row];
    // Checked after each callback, since a choice may delete this content.
    const juce::Component::SafePointer<PresetCalloutContent> safeThis (this);

    switch (item.kind)
    {
        case PresetMenuItemKind::folderHeader:
            toggleFolder (item);
            // Runs after toggleFolder's rebuild, so it also clears the selection the rebuild put
            // on the current preset; that row keeps its fill through isCurrent.
            list.deselectAllRows();
            break;

        case PresetMenuItemKind::separator:
            list.deselectAllRows();
            break;

        case PresetMenuItemKind::preset:
        {
            list.selectRow (row, true, true);
            // Each callback is copied into a local before the call, so the function object stays
            // alive even if the call destroys this content.
            const auto select = onSelect;

            if (select)
                select (item.path);

            dismissIfAlive (safeThis);
            break;
        }

        case PresetMenuItemKind::savePreset:
        {
            const auto save = onSave;

            if (save)
                save();

            dismissIfAlive (safeThis);
            break;
        }

        case PresetMenuItemKind::deleteCurrentPreset:
        {
            // A disabled Delete row still closes the menu, without calling onDelete.
            if (canDelete)
            {
                const auto remove = onDelete;

                if (remove)
                    remove();
            }

            dismissIfAlive (safeThis);
            break;
        }
    }
}

void PresetCalloutContent::dismissIfAlive (juce::Component::SafePointer<PresetCalloutContent> content)
{
    // Static and given a SafePointer so the content's liveness is checked before any member is
    // read; onDismiss is copied for the same reason as the other callbacks.
    if (content == nullptr)
        return;

    const auto dismiss = content->onDismiss;

    if (dismiss)
        dismiss();
}
} // namespace BreDialog

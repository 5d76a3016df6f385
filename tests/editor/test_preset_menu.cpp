// The preset menu under the preset bar and its list, driven through a real window.
#include "editor_test_support.h"
#include "preset_test_support.h"
#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include "preset_ui/dialogs/dialog_contents.h"
#include "preset_ui/dialogs/embedded_dialog_host.h"
#include "preset_ui/preset_callout_content.h"

#include <thread>

using namespace editor_test;
using BreDialog::PresetCalloutContent;

namespace
{
// Key of a property on each preset-bar button; the tests expect it true on all three buttons while
// the preset menu is open and false once it closes, however it closed.
const juce::Identifier menuHoverLock ("menuHoverLock");

// The third field is true only when the path starts with "Factory/" in any case: "factory/b" gives
// true, "User/a" and "Zed" give false.
PresetEntry entry (const juce::String& path, const juce::String& displayName)
{
    return { path, displayName, path.startsWithIgnoreCase ("Factory/") };
}

class PresetMenu : public EditorFixture
{
protected:
    // Runs after the base SetUp because it needs the processor and peer that it builds; the
    // rebuild makes the peer's list match the reset folders, which the tests expect to hold 14
    // factory presets and no user presets.
    void SetUp() override
    {
        EditorFixture::SetUp();
        preset_test::resetPresetFolders (*processor->presetManager);
        peer->rebuildPresetList();
    }

    // The pump comes after the base TearDown so that callbacks posted while the editor closed are
    // drained before the next test starts.
    void TearDown() override
    {
        EditorFixture::TearDown();
        pump (60);   // delayed re-placements run out
    }

    // Null when no preset callout is open, or when the peer's callout is not a CallOutBox.
    juce::CallOutBox* box() { return dynamic_cast<juce::CallOutBox*> (peer->presetCallout()); }

    // Returns the first direct child of the box that is a PresetCalloutContent, or nullptr when no
    // box is open.
    PresetCalloutContent* content()
    {
        if (auto* b = box())
            for (auto* child : b->getChildren())
                if (auto* c = dynamic_cast<PresetCalloutContent*> (child))
                    return c;
        return nullptr;
    }

    // Opens by a real click on the preset name, so it goes through the same path as a user's click
    // and leaves the menu open and settled.
    void openMenu()
    {
        clickOn (peer->presetName());
        pump (40);   // past the posted re-placements
        ASSERT_NE (content(), nullptr);
    }

    // A copy of the rows as the content holds them at this moment, headers and fixed rows
    // included; the menu must be open, since content() is dereferenced without a check.
    std::vector<PresetMenuItem> rows() { return content()->getRows(); }

    // Only folder header labels, in menu order, such as {"FACTORY", "USER"}.
    juce::StringArray headerLabels()
    {
        juce::StringArray labels;
        for (const auto& row : rows())
            if (row.kind == PresetMenuItemKind::folderHeader)
                labels.add (row.label);
        return labels;
    }

    // The index counts every row, headers included, but only preset rows can match; for example
    // "Factory/Default" is at 1 under the FACTORY header. Gives -1 when the path is not listed.
    int rowIndexOf (const juce::String& path)
    {
        const auto all = rows();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].kind == PresetMenuItemKind::preset && all[i].path == path)
                return (int) i;
        return -1;
    }

    // The row is scrolled into view first, so that its position relative to the list falls inside
    // the visible viewport and the click lands on that row rather than on whatever covers that
    // point.
    void clickRow (int row)
    {
        auto& list = content()->getList();
        list.scrollToEnsureRowIsOnscreen (row);
        // The point is mapped from list coordinates to editor coordinates because clickAt takes
        // editor coordinates.
        clickAt (editor->getLocalPoint (&list, list.getRowPosition (row, true).getCentre()));
    }

    // The scroll offset in pixels; the tests use 28 px rows, so 112 means four rows scrolled.
    int viewY() { return content()->getList().getViewport()->getViewPositionY(); }

    // at() throws if there is no "Factory" folder, which makes a missing factory set fail loudly.
    std::vector<PresetEntry> factoryPresets()
    {
        return peer->groupPresetsByFolder().folders.at ("Factory");
    }

    // Saves "Lead 1" to "Lead N"; each save must return code 0. The rebuild afterwards lets the
    // next menu list them under USER.
    void saveUserPresets (int count)
    {
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ (processor->presetManager->saveUserPreset ("Lead " + juce::String (i)).code, 0);
        peer->rebuildPresetList();
    }

    // Null when the top dialog is not an EmbeddedDialogHost or holds some other content type.
    template <typename ContentType>
    ContentType* topDialogContent()
    {
        auto* host = dynamic_cast<BreDialog::EmbeddedDialogHost*> (peer->topDialog());
        return host != nullptr ? dynamic_cast<ContentType*> (host->getContent()) : nullptr;
    }

    // Previous, name and next: the three buttons whose hover lock and hover target the tests check
    // together.
    std::array<BarButton*, 3> presetBar() { return { &peer->prevPreset(), &peer->presetName(), &peer->nextPreset() }; }
};

TEST_F (PresetMenu, OpensUnderThePresetBarWithTheFactoryPresets)
{
    openMenu();

    // 1 header, 14 presets and the 3 fixed rows: more than 14, so 400 px and a scrolling list.
    EXPECT_EQ (box()->getParentComponent(), editor.get());
    // The height is capped at 400 even though 18 rows at 28 px plus 8 would be 512.
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 400));
    EXPECT_EQ (content()->getBounds(), juce::Rectangle<int> (0, 0, 406, 400));
    EXPECT_EQ (&box()->getLookAndFeel(), peer->calloutLookAndFeel());
    EXPECT_TRUE (box()->isCurrentlyModal());

    const auto all = rows();
    ASSERT_EQ (all.size(), 18u);
    EXPECT_EQ (all[0].kind, PresetMenuItemKind::folderHeader);
    EXPECT_EQ (all[0].label, "FACTORY");
    EXPECT_EQ (all[1].path, "Factory/Default");
    EXPECT_EQ (all[1].label, "Default");
    EXPECT_TRUE (all[1].isCurrent);
    EXPECT_EQ (all[15].kind, PresetMenuItemKind::separator);
    EXPECT_EQ (all[16].kind, PresetMenuItemKind::savePreset);
    EXPECT_EQ (all[17].kind, PresetMenuItemKind::deleteCurrentPreset);

    // Row 1 is the current preset; the header above it is row 0, so the list stays at the top.
    EXPECT_EQ (content()->getList().getSelectedRow(), 1);
    EXPECT_EQ (viewY(), 0);
    EXPECT_TRUE (content()->getList().getVerticalScrollBar().isVisible());

    for (auto* button : presetBar())
        EXPECT_TRUE ((bool) button->getProperties()[menuHoverLock]);

    // The box stays at its anchor after it has settled and faded in.
    finishFade (*box());
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 400));
    EXPECT_FLOAT_EQ (box()->getAlpha(), 1.0f);
}

TEST_F (PresetMenu, FoldingAFolderShrinksTheMenuInPlaceAndStaysFolded)
{
    saveUserPresets (5);
    openMenu();
    // Folding FACTORY should then drop 14 rows: 24 - 14 = 10.
    ASSERT_EQ (rows().size(), 24u);   // FACTORY + 14, USER + 5, 3 fixed rows
    EXPECT_EQ (box()->getHeight(), 400);

    clickRow (0);   // the FACTORY header

    EXPECT_EQ (rows().size(), 10u);
    // 10 rows * 28 + 8 = 288, now under the 400 cap, so the box shrinks while its top-left corner
    // stays at (54, 55).
    EXPECT_EQ (content()->getHeight(), 288);
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 288));
    // The fold state lives in the peer, not in the menu, which is why it survives closing and
    // reopening.
    EXPECT_FALSE (peer->presetFolderExpanded().at ("Factory"));
    EXPECT_TRUE (peer->presetFolderExpanded().at ("User"));

    // Runs any delayed re-placements to show they do not restore the old 400 px height.
    pump (30);
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 288));

    // Folded the next time the menu opens.
    peer->closePresetMenu();
    openMenu();
    EXPECT_EQ (rows().size(), 10u);
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 288));

    // Unfolding brings the rows back and keeps the clicked header at the top.
    clickRow (0);
    EXPECT_EQ (rows().size(), 24u);
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 400));
    EXPECT_EQ (viewY(), 0);
}

TEST_F (PresetMenu, FoldingWhileTheMenuFadesInKeepsTheNewSize)
{
    saveUserPresets (5);
    // Unlike openMenu there is no pump here, so the fold below happens while the box is still
    // fading in and posted re-placements are pending.
    clickOn (peer->presetName());
    ASSERT_NE (content(), nullptr);

    clickRow (0);
    finishFade (*box());
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 288));
    EXPECT_FLOAT_EQ (box()->getAlpha(), 1.0f);
}

TEST_F (PresetMenu, FoldingALowerFolderPutsItsHeaderOnTop)
{
    saveUserPresets (5);
    openMenu();

    // Scroll to the end, where the USER header is in sight, and fold it.
    content()->getList().getViewport()->setViewPosition (0, 10 * 28);
    const auto userHeader = 15;
    ASSERT_EQ (rows()[(size_t) userHeader].label, "USER");
    clickRow (userHeader);

    // Folding USER removes its 5 presets: 24 - 5 = 19.
    EXPECT_EQ (rows().size(), 19u);
    EXPECT_EQ (viewY(), (19 - 14) * 28);   // as far as the list scrolls toward the header, not to the current row
    // Default is still current and still at row 1, since only rows below it were removed.
    EXPECT_TRUE (rows()[1].isCurrent);
}

TEST_F (PresetMenu, HeadersComeInNaturalOrderWithFactoryFirst)
{
    // "factory/b" is lower case yet still heads the list as FACTORY; "Bank 9" comes before "Bank
    // 10" because numbers compare by value, not by text.
    peer->setPresetList ({ entry ("User/a", "a"), entry ("factory/b", "b"), entry ("Bank 10/c", "c"),
                           entry ("Bank 9/d", "d") });
    openMenu();
    EXPECT_EQ (headerLabels(), juce::StringArray ({ "FACTORY", "BANK 9", "BANK 10", "USER" }));

    // A preset straight in the presets root goes under "User Presets", after every folder.
    peer->closePresetMenu();
    // Presets with no folder in their path.
    peer->setPresetList ({ entry ("Zed", "Zed"), entry ("User/a", "a"), entry ("Alpha", "Alpha") });
    openMenu();
    EXPECT_EQ (headerLabels(), juce::StringArray ({ "USER", "USER PRESETS" }));
    const auto all = rows();
    // The header row carries the folder name as its path; Alpha and Zed follow it sorted by name,
    // not in the order given.
    EXPECT_EQ (all[2].path, "User Presets");
    EXPECT_EQ (all[3].path, "Alpha");
    EXPECT_EQ (all[4].path, "Zed");
}

TEST_F (PresetMenu, AnEmptyListStillOpensWithTheDefaultRow)
{
    // Even with no presets, the Default row still appears, under a USER PRESETS header.
    peer->setPresetList ({});
    openMenu();

    const auto all = rows();
    // Header, Default, separator, save and delete: 5 rows, so the height is 5 * 28 + 8 = 148.
    ASSERT_EQ (all.size(), 5u);
    EXPECT_EQ (all[0].label, "USER PRESETS");
    EXPECT_EQ (all[1].path, "Factory/Default");
    EXPECT_EQ (all[1].label, "Default");
    EXPECT_TRUE (all[1].isCurrent);
    EXPECT_EQ (all[2].kind, PresetMenuItemKind::separator);
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (54, 55, 406, 5 * 28 + 8));
}

TEST_F (PresetMenu, MenuHeightFollowsTheVisibleRows)
{
    // 13 visible rows are shown whole; 14 fill the 400 px; more scroll.
    for (const auto& [numPresets, height, scrolls] : { std::tuple { 9, 372, false }, std::tuple { 10, 400, false },
                                                       std::tuple { 11, 400, true } })
    {
        std::vector<PresetEntry> entries;
        for (int i = 1; i <= numPresets; ++i)
            entries.push_back (entry ("User/P" + juce::String (i), "P" + juce::String (i)));
        peer->setPresetList (entries);

        openMenu();
        EXPECT_EQ (box()->getHeight(), height) << numPresets;
        EXPECT_EQ (content()->getList().getVerticalScrollBar().isVisible(), scrolls) << numPresets;
        peer->closePresetMenu();
    }
}

// The selected row is the factory index + 1 because of the header; the view puts the row above it
// at the top, clamped to 4 rows of scroll: index 4 gives 4 * 28 = 112, and index 13 would want 13
// * 28 = 364 but stops at 112.
TEST_F (PresetMenu, TheCurrentRowIsSelectedWithTheRowAboveAtTheTop)
{
    const auto factory = factoryPresets();
    ASSERT_EQ (factory.size(), 14u);

    // 18 rows, 14 visible: the list scrolls at most 4 rows.
    for (const auto& [index, expectedY] : { std::pair { 0, 0 }, std::pair { 1, 28 }, std::pair { 4, 112 },
                                            std::pair { 13, 112 } })
    {
        peer->applyPresetByName (factory[(size_t) index].path);
        openMenu();
        EXPECT_EQ (content()->getList().getSelectedRow(), index + 1) << index;
        EXPECT_EQ (viewY(), expectedY) << index;
        peer->closePresetMenu();
    }
}

TEST_F (PresetMenu, ANameThatDiffersOnlyInCaseIsCurrent)
{
    // The name differs from "Factory/Default" only in case; the menu must still match it to the
    // Default row.
    processor->setSlotInfo (0, "FACTORY/default", false, false, {});
    pump();
    ASSERT_EQ (peer->slotPresetName (0), "FACTORY/default");

    openMenu();
    EXPECT_TRUE (rows()[1].isCurrent);
    EXPECT_EQ (content()->getList().getSelectedRow(), 1);

    // A factory preset is current: the delete row only closes the menu.
    clickRow ((int) rows().size() - 1);
    EXPECT_EQ (peer->presetCallout(), nullptr);
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

// Presets go to the active slot, so switching to B first shows that slot A is left alone.
TEST_F (PresetMenu, ClickingAPresetAppliesItToTheActiveSlot)
{
    pressLetter ('a');   // slot B active
    ASSERT_EQ (peer->activeSlot(), 1);

    const auto target = factoryPresets()[3].path;
    openMenu();
    // A SafePointer turns null when the box is deleted, which lets the test tell a hidden box from
    // a destroyed one.
    juce::Component::SafePointer<juce::Component> openedBox (box());
    clickRow (rowIndexOf (target));

    EXPECT_EQ (peer->slotPresetName (1), target);
    juce::String nameA, nameB;
    processor->getCurrentPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, target);
    EXPECT_EQ (nameA, "Factory/Default");
    EXPECT_TRUE (peer->presetFlashOverlay().isVisible());
    // Applying a preset sets a clean baseline for the slot, so it is not dirty right after.
    EXPECT_TRUE (processor->slotHasBaseline[1].load());
    EXPECT_FALSE (processor->slotDirty[1].load());

    // The menu goes at once, and with it the hover lock.
    EXPECT_EQ (peer->presetCallout(), nullptr);
    ASSERT_NE (openedBox, nullptr);
    // The box is hidden at once, but it is only deleted on the next pump, as the last check shows.
    EXPECT_FALSE (openedBox->isVisible());
    for (auto* button : presetBar())
        EXPECT_FALSE ((bool) button->getProperties()[menuHoverLock]);
    pump();
    EXPECT_EQ (openedBox, nullptr);
}

TEST_F (PresetMenu, SaveAndDeleteRowsStartTheirFlows)
{
    openMenu();
    // The fixed rows sit at the end: separator, Save Preset, then Delete Current Preset.
    clickRow ((int) rows().size() - 2);   // Save Preset
    EXPECT_EQ (peer->presetCallout(), nullptr);
    EXPECT_EQ (peer->dialogOverlayCount(), 1);
    EXPECT_NE (topDialogContent<BreDialog::PresetNameContent>(), nullptr);

    // The editor is reopened so the name dialog from the save flow is gone and the overlay count
    // starts from zero again.
    closeEditor();
    openEditor();
    saveUserPresets (1);
    // A user preset must be current for delete to offer a confirmation; with a factory preset the
    // row only closes the menu.
    peer->applyPresetByName ("User/Lead 1");

    openMenu();
    clickRow ((int) rows().size() - 1);   // Delete Current Preset
    EXPECT_EQ (peer->presetCallout(), nullptr);
    EXPECT_EQ (peer->dialogOverlayCount(), 1);
    EXPECT_NE (topDialogContent<BreDialog::ConfirmContent>(), nullptr);
}

// Here 'p' is the toggle: a press that closes the menu starts a 220 ms block, so an immediate
// third press does nothing.
TEST_F (PresetMenu, TheToggleBlocksReopeningFor220Milliseconds)
{
    pressLetter ('p');
    ASSERT_NE (box(), nullptr);

    pressLetter ('p');
    EXPECT_EQ (box(), nullptr);
    pressLetter ('p');
    EXPECT_EQ (box(), nullptr);

    // 230 ms is just past the 220 ms block.
    pump (230);
    pressLetter ('p');
    EXPECT_NE (box(), nullptr);

    // Closing it any other way sets no block.
    peer->closePresetMenu();
    pressLetter ('p');
    EXPECT_NE (box(), nullptr);
}

TEST_F (PresetMenu, OpeningOneMenuClosesTheOther)
{
    // The third argument requests a right click, the way the state menu is opened.
    clickOn (peer->slotA(), {}, true);
    ASSERT_NE (peer->stateCallout(), nullptr);

    pressLetter ('p');
    EXPECT_EQ (peer->stateCallout(), nullptr);
    ASSERT_NE (box(), nullptr);

    // Showing the state menu directly, not by a click, still closes the preset menu first.
    peer->showStateMenu (1, &peer->slotB());
    EXPECT_EQ (peer->presetCallout(), nullptr);
    EXPECT_NE (peer->stateCallout(), nullptr);
}

TEST_F (PresetMenu, TheBarStaysHoveredWhileOpen)
{
    openMenu();

    // The exit is sent at (-5, -5), outside the button, where it would normally start a hover
    // fade-out; the lock must keep all three targets at 1.
    zor::test::SyntheticMouse mouse (peer->nextPreset());
    peer->nextPreset().mouseExit (mouse.at (-5.0f, -5.0f));
    for (auto* button : presetBar())
        EXPECT_FLOAT_EQ (button->hoverTarget, 1.0f);

    // After closing, only buttons away from the pointer fade out.
    peer->closePresetMenu();
    // The real desktop pointer decides which buttons stay lit, so the expected value is worked out
    // per button rather than fixed.
    const auto pointer = juce::Desktop::getMousePosition();
    for (auto* button : presetBar())
    {
        EXPECT_FALSE ((bool) button->getProperties()[menuHoverLock]);
        EXPECT_FLOAT_EQ (button->hoverTarget, button->getScreenBounds().contains (pointer) ? 1.0f : 0.0f);
    }
}

TEST_F (PresetMenu, RowsUnderThePointerAreTracked)
{
    openMenu();
    auto& list = content()->getList();

    // The hovered index is the list's row index, headers included.
    releaseAt (editor->getLocalPoint (&list, list.getRowPosition (3, true).getCentre()));   // a move, no button
    EXPECT_EQ (list.getHoveredRow(), 3);
    releaseAt (editor->getLocalPoint (&list, list.getRowPosition (5, true).getCentre()));
    EXPECT_EQ (list.getHoveredRow(), 5);
}

TEST_F (PresetMenu, AClickOutsideClosesItAndReleasesTheBar)
{
    openMenu();
    // (250, 500) is below the box, which ends at y = 55 + 400 = 455.
    clickAt ({ 250, 500 });
    pump (40);

    EXPECT_EQ (peer->presetCallout(), nullptr);
    for (auto* button : presetBar())
        EXPECT_FALSE ((bool) button->getProperties()[menuHoverLock]);

    // No block: the menu opens again at once.
    pressLetter ('p');
    EXPECT_NE (box(), nullptr);
}

TEST_F (PresetMenu, ACloseFromAnotherThreadIsPostedToTheMessageThread)
{
    openMenu();

    // A close from a thread other than the message thread does not close the box at once; the pump
    // below delivers it.
    std::thread other ([this] { peer->closePresetMenu(); });
    other.join();
    EXPECT_NE (box(), nullptr);

    pump();
    EXPECT_EQ (box(), nullptr);
}

TEST_F (PresetMenu, Snapshots)
{
    saveUserPresets (5);
    const auto before = zor::test::renderComponent (*editor);

    openMenu();
    finishFade (*box());
    const auto unfolded = zor::test::snapshot (*editor, "preset_menu_open");

    // The current row's dark background, left of its check mark.
    const auto rowY = 55 + 4 + 1 * 28 + 14;
    EXPECT_EQ (unfolded.getPixelAt (54 + 11, rowY).getARGB(), juce::Colour (0xFF1C1C1C).getARGB());

    clickRow (0);
    pump (30);
    const auto folded = zor::test::snapshot (*editor, "preset_menu_folded");

    // Nothing is drawn outside the shrunken panel; inside it the panel covers the pedal.
    EXPECT_EQ (folded.getPixelAt (100, 55 + 288 + 4), before.getPixelAt (100, 55 + 288 + 4));
    EXPECT_NE (folded.getPixelAt (100, 55 + 280), before.getPixelAt (100, 55 + 280));
}

//==============================================================================
class PresetMenuTeardown : public PresetMenu {};

// Closing right after the click, without openMenu's pump, leaves posted re-placements pending for
// a box whose editor is going away.
TEST_F (PresetMenuTeardown, ClosingTheWindowWithTheMenuOpenLeavesNothingBehind)
{
    clickOn (peer->presetName());   // re-placements still pending
    juce::Component::SafePointer<juce::Component> openedBox (box());
    ASSERT_NE (openedBox, nullptr);

    closeEditor();

    // Modal state is dropped at once even though the box itself is still alive and only hidden.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ASSERT_NE (openedBox, nullptr);
    EXPECT_FALSE (openedBox->isVisible());
    pump (60);
    EXPECT_EQ (openedBox, nullptr);
}

// The close is posted while the editor is alive but only delivered after it is closed; the test
// expects no crash and no modal component left behind.
TEST_F (PresetMenuTeardown, APostedCloseArrivingAfterTheEditorDoesNothing)
{
    openMenu();
    std::thread other ([this] { peer->closePresetMenu(); });
    other.join();

    closeEditor();
    pump (60);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

//==============================================================================
// The list on its own: which callbacks a click reaches.
void expectColourNear (juce::Colour actual, juce::Colour expected, int row)
{
    // Alpha must match within 2; the colour channels are compared only when the expected alpha is
    // not zero, so a fully transparent expectation ignores the pixel's RGB.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << row;

    if (expected.getAlpha() > 0)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << row;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << row;
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << row;
    }
}

// log records which callbacks ran, in call order; folders is handed to the content as the store
// for fold state.
struct CalloutCalls
{
    std::vector<juce::String> log;
    std::map<juce::String, bool> folders;
};

// Six rows: a FACTORY header, Default (current), Fuzz, separator, save and delete. The callbacks
// capture calls by reference, so calls must outlive the returned content.
std::unique_ptr<PresetCalloutContent> makeContent (CalloutCalls& calls, bool canDelete)
{
    std::vector<PresetMenuItem> items {
        { PresetMenuItemKind::folderHeader, "Factory", "FACTORY", false },
        { PresetMenuItemKind::preset, "Factory/Default", "Default", true },
        { PresetMenuItemKind::preset, "Factory/Fuzz", "Fuzz", false },
        { PresetMenuItemKind::separator, {}, {}, false },
        { PresetMenuItemKind::savePreset, {}, {}, false },
        { PresetMenuItemKind::deleteCurrentPreset, {}, {}, false },
    };

    return std::make_unique<PresetCalloutContent> (
        std::move (items),
        [&calls] (juce::String path) { calls.log.push_back ("select " + path); },
        [&calls] { calls.log.push_back ("save"); },
        [&calls] { calls.log.push_back ("delete"); },
        canDelete, &calls.folders,
        [&calls] { calls.log.push_back ("dismiss"); });
}

// Each action callback runs before dismiss; the separator (3) and rows out of range (6, -1) call
// nothing; delete with canDelete false only dismisses.
TEST (PresetCalloutContent, EachRowReachesItsCallback)
{
    struct Case
    {
        int row;
        bool canDelete;
        std::vector<juce::String> expected;
    };

    for (const auto& c : { Case { 2, true, { "select Factory/Fuzz", "dismiss" } },
                           Case { 4, true, { "save", "dismiss" } },
                           Case { 5, true, { "delete", "dismiss" } },
                           Case { 5, false, { "dismiss" } },
                           Case { 3, true, {} },
                           Case { 6, true, {} },
                           Case { -1, true, {} } })
    {
        CalloutCalls calls;
        auto content = makeContent (calls, c.canDelete);
        // 406 wide and 6 * 28 + 8 = 176 tall, the size that fits all six rows.
        content->setSize (406, 176);
        zor::test::SyntheticMouse mouse (*content);

        content->listBoxItemClicked (c.row, mouse.at (10.0f, 10.0f));
        EXPECT_EQ (calls.log, c.expected) << c.row;
    }
}

// The save callback destroys the content in the middle of its own click handling; dismiss must not
// be logged afterwards.
TEST (PresetCalloutContent, AChoiceMayDeleteTheContent)
{
    CalloutCalls calls;
    std::unique_ptr<PresetCalloutContent> content;
    std::vector<PresetMenuItem> items { { PresetMenuItemKind::savePreset, {}, {}, false } };
    content = std::make_unique<PresetCalloutContent> (
        std::move (items), nullptr, [&] { content.reset(); }, nullptr, true, nullptr,
        [&calls] { calls.log.push_back ("dismiss"); });

    zor::test::SyntheticMouse mouse (*content);
    content->listBoxItemClicked (0, mouse.at (10.0f, 10.0f));

    EXPECT_EQ (content, nullptr);
    EXPECT_TRUE (calls.log.empty());
}

TEST (PresetCalloutContent, NewFoldersAreRememberedUnfoldedAndHeadersToggle)
{
    CalloutCalls calls;
    auto content = makeContent (calls, true);
    // Building the content records a folder it has not seen before as unfolded (true) in the
    // shared map.
    EXPECT_TRUE (calls.folders.at ("Factory"));
    EXPECT_EQ (content->getNumRows(), 6);

    zor::test::SyntheticMouse mouse (*content);
    content->listBoxItemClicked (0, mouse.at (10.0f, 10.0f));
    EXPECT_FALSE (calls.folders.at ("Factory"));
    // Folding hides the two presets: 6 - 2 = 4 rows, so the height is 4 * 28 + 8 = 120.
    EXPECT_EQ (content->getNumRows(), 4);
    EXPECT_EQ (content->getHeight(), 4 * 28 + 8);

    content->listBoxItemClicked (0, mouse.at (10.0f, 10.0f));
    EXPECT_TRUE (calls.folders.at ("Factory"));
    EXPECT_EQ (content->getNumRows(), 6);
}

TEST (PresetCalloutContent, HoveredChoiceRowsLightUp)
{
    CalloutCalls calls;
    auto content = makeContent (calls, true);
    content->setSize (406, 176);
    auto& list = content->getList();

    // Moves over the rows reach the list through the row container.
    auto* container = list.getViewport()->getViewedComponent();
    zor::test::SyntheticMouse mouse (*container);

    // Paints one row into its own transparent image and samples a point near its left edge at
    // mid-height, so only the row's fill is read.
    const auto paintRow = [&] (int row)
    {
        juce::Image image (juce::Image::ARGB, 398, 28, true);
        juce::Graphics g (image);
        content->paintListBoxItem (row, g, 398, 28, false);
        return image.getPixelAt (6, 14);
    };

    // Hovering a preset paints it grey; the current row keeps its own dark fill; a
    // header or the separator get no fill.
    for (const auto& [row, expected] : { std::pair { 2, 0xD98E8E8Eu }, std::pair { 1, 0xFF1C1C1Cu },
                                         std::pair { 0, 0u }, std::pair { 3, 0u } })
    {
        list.mouseMove (mouse.at (20.0f, (float) (row * 28 + 10)));
        EXPECT_EQ (list.getHoveredRow(), row);
        expectColourNear (paintRow (row), juce::Colour (expected), row);
    }

    list.mouseExit (mouse.at (-1.0f, -1.0f));
    EXPECT_EQ (list.getHoveredRow(), -1);
}
} // namespace

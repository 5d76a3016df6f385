// Dialogs drawn inside the editor: where they sit, how they answer (once), how
// the keyboard and the mouse reach them, and how they go when the editor goes.
#include "dialog_test_support.h"
#include "snapshot_helper.h"

#include <thread>

using namespace dialog_test;
using editor_test::pump;

namespace
{
// The fixture supplies the editor, its test peer and the pump, key and click helpers used below;
// each test starts from a fresh editor with no dialog open.
class Dialogs : public DialogFixture {};

/** A bare content of a given size whose Return may or may not confirm. */
class PlainContent : public BreDialog::BreModalContent
{
public:
    // A size of 0 x 0 leaves the content unsized, so the host must pick a size itself, as the
    // first test checks.
    PlainContent (int w, int h, bool returnConfirms) : confirmsOnReturn (returnConfirms) { setSize (w, h); }

    // Only this flag differs between the two uses below: true behaves like a question, and false
    // makes a plain Return do nothing while Ctrl+Return still confirms.
    bool returnKeyConfirms() const override { return confirmsOnReturn; }

private:
    // Fixed at construction, so the host sees the same answer for the whole life of the dialog.
    bool confirmsOnReturn;
};

/** Shows a bare content through the host directly; answers are recorded. */
void showPlain (juce::Component& editor, std::unique_ptr<BreDialog::BreModalContent> content, Answers& answers)
{
    // The result is pushed straight into answers.results, and the lambda holds answers by
    // reference, so the Answers object must outlive any answer the dialog gives. The content
    // pointer passed to the callback is ignored.
    BreDialog::showDialogInHost (&editor, std::move (content), nullptr,
                                 [&answers] (BreDialog::BreModalContent*, int result) { answers.results.push_back (result); });
}

// Perceived brightness puts each colour on a 0 to 1 scale, so the pixel checks below can use plain
// thresholds instead of comparing channels.
float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }
} // namespace

//==============================================================================
TEST_F (Dialogs, ContentIsCentredOverTheWholeEditor)
{
    Answers answers;
    BreDialog::showConfirmDialog (*editor, "Delete Preset", "Sure?", "Delete", "Cancel", answers.confirm());

    ASSERT_NE (topHost(), nullptr);
    // The host covers the whole editor, which is what lets its backdrop dim and block everything
    // under the panel.
    EXPECT_EQ (topHost()->getBounds(), editor->getLocalBounds());
    // Centring a 480 x 180 panel in a 512 x 528 area gives x = (512 - 480) / 2 = 16 and y = (528 -
    // 180) / 2 = 174.
    EXPECT_EQ (topQuestion()->getBounds(), juce::Rectangle<int> (16, 174, 480, 180));
    EXPECT_EQ (&topHost()->getLookAndFeel(), &topQuestion()->dialogLookAndFeel);

    // A content without a size is given 480 x 384.
    showPlain (*editor, std::make_unique<PlainContent> (0, 0, true), answers);
    // Two overlays are counted because the question stays open underneath the second dialog.
    ASSERT_EQ (peer->dialogOverlayCount(), 2);
    // The same centring applies to the default size: (528 - 384) / 2 = 72.
    EXPECT_EQ (topHost()->getContent()->getBounds(), juce::Rectangle<int> (16, 72, 480, 384));
}

TEST_F (Dialogs, QuestionsShowUpperCasedButtonsInOneOrTwoColumns)
{
    struct Case { const char* ok; const char* cancel; juce::StringArray texts; juce::Point<int> okPos; };
    // Each case gives the texts passed in, the visible button labels in left-to-right order, and
    // where OK must land. An empty OK text still shows "OK", and an empty Cancel text hides that
    // button.
    const Case cases[] = {
        { "Delete", "Cancel", { "DELETE", "CANCEL" }, { 102, 136 } },
        { "Overwrite", "Cancel", { "OVERWRITE", "CANCEL" }, { 102, 136 } },
        { "OK", "", { "OK" }, { 176, 136 } },
        { "", "Cancel", { "OK", "CANCEL" }, { 102, 136 } },
    };

    // Each content is built standalone, without a host, so only its own layout is tested here.
    for (const auto& c : cases)
    {
        BreDialog::ConfirmContent content ("Title", "Message", c.ok, c.cancel);
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 180));

        juce::StringArray shown;
        // Labels are collected only from visible buttons, so a hidden Cancel drops out of the
        // comparison.
        for (auto* button : { &content.okButton, &content.cancelButton })
            if (button->isVisible())
                shown.add (button->getButtonText());

        EXPECT_EQ (shown, c.texts) << c.ok << "/" << c.cancel;
        // Two 128-wide buttons with a 20 gap span 276, and (480 - 276) / 2 = 102. A lone OK is
        // centred at (480 - 128) / 2 = 176. Both sit at y 136, which is 180 - 32 - 12.
        EXPECT_EQ (content.okButton.getBounds(), juce::Rectangle<int> (c.okPos.x, c.okPos.y, 128, 32)) << c.ok;

        if (content.cancelButton.isVisible())
        {
            // The Cancel x follows from the OK position: 102 + 128 + 20 = 250.
            EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, 136, 128, 32));
        }

        EXPECT_EQ (content.headerLabel.getText(), "brevok  |");
        EXPECT_EQ (content.titleLabel.getText(), "Title");
        EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, 68));
        // The title follows the maker mark directly, in the same band.
        EXPECT_EQ (content.titleLabel.getX(), content.headerLabel.getRight());
        EXPECT_EQ (content.titleLabel.getRight(), 468);
        EXPECT_EQ (content.headerLabel.getY(), 6);
        EXPECT_EQ (content.headerLabel.getHeight(), 28);
    }
}

TEST_F (Dialogs, ANarrowHeaderGivesTheMarkTheWholeBand)
{
    BreDialog::ConfirmContent content ("Title", "Message", "OK", "");
    // A 60 px wide panel leaves 36 px for the header after 12 px on each side. The mark takes all
    // of it, and the title is squeezed to zero width rather than going negative.
    content.setSize (60, 180);

    EXPECT_EQ (content.headerLabel.getBounds(), juce::Rectangle<int> (12, 6, 36, 28));
    EXPECT_EQ (content.titleLabel.getWidth(), 0);
}

TEST_F (Dialogs, TextDialogLayout)
{
    Answers answers;
    BreDialog::showTextInputDialog (*editor, "Save Preset", "Enter a name", "My Preset", answers.text());

    auto* content = topTextDialog();
    ASSERT_NE (content, nullptr);
    // The text dialog is taller than the question, 192 against 180, and centres the same way: (528
    // - 192) / 2 = 168.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (16, 168, 480, 192));
    EXPECT_EQ (content->messageLabel.getBounds(), juce::Rectangle<int> (12, 74, 456, 16));
    EXPECT_EQ (content->textEditor.getBounds(), juce::Rectangle<int> (24, 96, 432, 32));
    // The buttons are spread exactly as in a two-button question, 102 and 250, but sit lower at
    // 148, which is 192 - 32 - 12.
    EXPECT_EQ (content->confirmButton.getBounds(), juce::Rectangle<int> (102, 148, 128, 32));
    EXPECT_EQ (content->cancelButton.getBounds(), juce::Rectangle<int> (250, 148, 128, 32));
    EXPECT_EQ (content->confirmButton.getButtonText(), "CONFIRM");
    EXPECT_EQ (content->cancelButton.getButtonText(), "CANCEL");
    EXPECT_FLOAT_EQ (content->messageLabel.getFont().getHeight(), 15.0f);

    // Every font carries its embedded typeface, the text field's too.
    for (const auto& font : { content->headerLabel.getFont(), content->titleLabel.getFont(),
                              content->messageLabel.getFont(), content->textEditor.getFont() })
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Montserrat");
}

//==============================================================================
TEST_F (Dialogs, EscapeTwiceGivesOneCancel)
{
    Answers answers;
    BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());

    // The second Escape arrives while the first answer is still posted; counting answers after the
    // pump shows the second one is dropped.
    pressEscape();
    pressEscape();
    // Nothing is answered inside the key handler, so the dialog still counts as open at this
    // point.
    EXPECT_TRUE (answers.results.empty()) << "Escape answers one message-loop turn later";
    EXPECT_EQ (peer->dialogOverlayCount(), 1);

    pump();
    // Escape answers 0, the same value as Cancel.
    EXPECT_EQ (answers.results, std::vector<int> { 0 });
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (Dialogs, ButtonAndKeyTogetherGiveOneAnswer)
{
    // Both orders are run, so a single answer holds whichever of the key and the button comes
    // first.
    for (const bool escapeFirst : { true, false })
    {
        Answers answers;
        BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());
        auto* cancel = &topQuestion()->cancelButton;

        if (escapeFirst)
        {
            // Escape only posts its answer, so the click that follows lands on a dialog that is
            // still shown. It must not add a second answer.
            pressEscape();
            clickOn (*cancel);
        }
        else
        {
            // The click answers at once and the dialog goes; the key then finds none.
            clickOn (*cancel);
            pressEscape();
        }

        pump();
        // Whichever input came first, exactly one 0 is recorded.
        EXPECT_EQ (answers.results, std::vector<int> { 0 }) << escapeFirst;
        EXPECT_EQ (peer->dialogOverlayCount(), 0);
    }
}

TEST_F (Dialogs, AButtonAnswersInsideTheClickWhileTheDialogStillShows)
{
    // The value -1 marks that the callback never ran, so a missing callback fails the checks below
    // instead of passing by chance.
    int seenWithDialogs = -1;
    juce::String seenMessage;

    BreDialog::showConfirmDialog (*editor, "Delete Preset", "Gone?", "Delete", "Cancel",
                                  [&] (int result)
                                  {
                                      EXPECT_EQ (result, 1);
                                      // Reading the overlay count and the message inside the
                                      // callback shows the dialog is still up while its answer is
                                      // handled.
                                      seenWithDialogs = peer->dialogOverlayCount();
                                      if (auto* q = topQuestion())
                                          seenMessage = q->messageLabel.getText();
                                  });

    clickOn (topQuestion()->okButton);

    EXPECT_EQ (seenWithDialogs, 1);
    EXPECT_EQ (seenMessage, "Gone?");
    // A click answers synchronously, unlike Return and Escape, and the dialog is gone as soon as
    // clickOn returns.
    EXPECT_EQ (peer->dialogOverlayCount(), 0) << "gone right after the answer, without a message-loop turn";
    EXPECT_EQ (peer->dialogStackSize(), 0u);
}

TEST_F (Dialogs, ReturnConfirmsUnlessTheContentSaysOtherwise)
{
    Answers answers;
    // An empty Cancel text leaves a single OK button, and Return still confirms it after a
    // message-loop turn.
    BreDialog::showConfirmDialog (*editor, "Notice", "Done.", "OK", "", answers.confirm());
    pressReturn();
    EXPECT_TRUE (answers.results.empty());
    pump();
    EXPECT_EQ (answers.results, std::vector<int> { 1 });

    // The answers are reset so that the second half checks only the plain content's results.
    answers = {};
    showPlain (*editor, std::make_unique<PlainContent> (200, 100, false), answers);
    pressReturn();
    pump();
    EXPECT_TRUE (answers.results.empty());
    EXPECT_EQ (peer->dialogOverlayCount(), 1);

    // Ctrl+Return confirms even a content whose returnKeyConfirms() is false.
    pressReturn (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    pump();
    EXPECT_EQ (answers.results, std::vector<int> { 1 });
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (Dialogs, NoShortcutWorksWhileADialogIsOpen)
{
    Answers answers;
    BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());
    // Values are taken after the dialog is open, so any change made by a shortcut below would show
    // as a difference.
    const auto bypassBefore = parameter ("bypassOn").getValue();
    const auto nameBefore = peer->slotPresetName (0);

    for (const char letter : { 'a', 'b', 'i', 'c', 'p' })
        press (juce::KeyPress ((int) letter, {}, (juce::juce_wchar) letter));
    // Shift+Right would step the preset without a dialog; the unchanged preset name checks that it
    // is blocked too.
    press (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0));
    pump();

    EXPECT_EQ (peer->activeSlot(), 0);
    EXPECT_EQ (parameter ("bypassOn").getValue(), bypassBefore);
    EXPECT_FALSE (peer->extraPanel().isVisible());
    EXPECT_EQ (peer->presetCallout(), nullptr);
    EXPECT_EQ (peer->slotPresetName (0), nameBefore);
    EXPECT_EQ (peer->dialogOverlayCount(), 1);
    EXPECT_TRUE (answers.results.empty());
}

TEST_F (Dialogs, StackedDialogsHandTheFocusBack)
{
    Answers lower, upper;
    BreDialog::showConfirmDialog (*editor, "Lower", "One", "OK", "Cancel", lower.confirm());
    auto* lowerHost = topHost();
    BreDialog::showConfirmDialog (*editor, "Upper", "Two", "OK", "Cancel", upper.confirm());
    auto* upperHost = topHost();

    ASSERT_NE (lowerHost, upperHost);
    EXPECT_TRUE (hasFocus (*upperHost, true));
    // A higher child index means the later dialog is painted and hit-tested above the first.
    EXPECT_GT (editor->getIndexOfChildComponent (upperHost), editor->getIndexOfChildComponent (lowerHost));

    // Escape reaches only the upper dialog; the lower one must stay unanswered and get the focus
    // back.
    pressEscape();
    pump();
    EXPECT_EQ (upper.results, std::vector<int> { 0 });
    EXPECT_TRUE (lower.results.empty());
    ASSERT_EQ (topHost(), lowerHost);
    EXPECT_TRUE (hasFocus (*lowerHost, true));

    pressReturn();
    pump();
    EXPECT_EQ (lower.results, std::vector<int> { 1 });
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (Dialogs, ATextDialogGetsItsFieldBackWhenANoticeAboveGoes)
{
    Answers text, notice;
    BreDialog::showTextInputDialog (*editor, "Save Preset", "Name", "", text.text());
    auto* field = &topTextDialog()->textEditor;
    BreDialog::showConfirmDialog (*editor, "Notice", "Read me", "OK", "", notice.confirm());
    // The notice above takes the focus, so the text field below must lose it until the notice
    // goes.
    EXPECT_FALSE (hasFocus (*field, false));

    pressEscape();
    pump();
    EXPECT_EQ (notice.results, std::vector<int> { 0 });
    EXPECT_TRUE (hasFocus (*field, false));

    // Restacking the dialog (as a flash over the preset bar does) keeps the focus in the field.
    topHost()->toFront (true);
    // Typed letters land in the field and not on the slot shortcut, which would otherwise switch
    // the active slot.
    typeText ("ab");
    EXPECT_EQ (field->getText(), "ab");
    EXPECT_EQ (peer->activeSlot(), 0);
}

TEST_F (Dialogs, FocusGivenToTheEditorGoesOnToTheOpenDialog)
{
    // As when the plug-in window gains the keyboard focus while a dialog is open.
    BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", nullptr);
    // Focus given to the editor itself is passed on to the topmost dialog's host.
    editor->grabKeyboardFocus();
    EXPECT_TRUE (hasFocus (*topHost(), false));

    // For a text dialog the focus passes one step further, into its field, so that typing goes
    // straight into the name.
    showTextDialog ("Lead", nullptr);
    editor->grabKeyboardFocus();
    EXPECT_TRUE (hasFocus (topTextDialog()->textEditor, false));
}

TEST_F (Dialogs, TheBackdropSwallowsEveryClick)
{
    Answers answers;
    BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());
    const auto bypassBefore = parameter ("bypassOn").getValue();

    for (juce::Component* below : { (juce::Component*) &peer->bypassButton(), (juce::Component*) &peer->slotB(),
                                    (juce::Component*) &peer->nextPreset(), (juce::Component*) &peer->extraPanelButton() })
    {
        // Hit-testing at each control's centre returns the host, so the click below reaches the
        // backdrop and never the control.
        EXPECT_EQ (editor->getComponentAt (editor->getLocalPoint (below, below->getLocalBounds().getCentre())), topHost());
        clickOn (*below);
    }

    // The point (5, 5) lies outside the panel, which starts at (16, 174).
    clickAt ({ 5, 5 });   // outside the panel: no click-outside-to-cancel
    pump();

    EXPECT_EQ (parameter ("bypassOn").getValue(), bypassBefore);
    EXPECT_EQ (peer->activeSlot(), 0);
    EXPECT_FALSE (peer->extraPanel().isVisible());
    // The preset still shows its starting name, so clicking next-preset through the backdrop did
    // nothing.
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
    EXPECT_TRUE (answers.results.empty());
    EXPECT_EQ (peer->dialogOverlayCount(), 1);
}

TEST_F (Dialogs, AHandlerThatAsksAgainLeavesTheNewDialogOnTop)
{
    Answers second;
    // The handler runs while the first dialog is still shown. It opens a second dialog from inside
    // the first one's answer.
    BreDialog::showConfirmDialog (*editor, "First", "One", "OK", "Cancel",
                                  [&] (int) { BreDialog::showConfirmDialog (*editor, "Second", "Two", "OK", "", second.confirm()); });

    clickOn (topQuestion()->okButton);

    // One overlay means the first dialog was removed after its handler returned, without taking
    // the new one with it.
    ASSERT_EQ (peer->dialogOverlayCount(), 1);
    EXPECT_EQ (readTopQuestion().title, "Second");
    EXPECT_TRUE (hasFocus (*topHost(), true));

    pressReturn();
    pump();
    EXPECT_EQ (second.results, std::vector<int> { 1 });
}

TEST_F (Dialogs, EmptyCallbacksStillOpenAndClose)
{
    // Passing no callback is allowed, and the dialog still closes on Return.
    BreDialog::showConfirmDialog (*editor, "Notice", "Done.", "OK", "", nullptr);
    pressReturn();
    pump();
    EXPECT_EQ (peer->dialogOverlayCount(), 0);

    BreDialog::showTextInputDialog (*editor, "Save Preset", "Name", "x", nullptr);
    // A button click closes the text dialog at once, even with no callback to run.
    clickOn (topTextDialog()->confirmButton);
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (Dialogs, NothingIsShownWithoutTheEditorOrOffTheMessageThread)
{
    Answers answers;
    juce::Component notAnEditor;
    // A plain component of the editor's size is used, so only its type can make the show calls
    // refuse it.
    notAnEditor.setSize (512, 528);

    BreDialog::showConfirmDialog (notAnEditor, "Question", "Sure?", "OK", "Cancel", answers.confirm());
    BreDialog::showTextInputDialog (notAnEditor, "Save Preset", "Name", "x", answers.text());
    EXPECT_EQ (notAnEditor.getNumChildComponents(), 0);

    // Calls made from another thread must show nothing, not even later.
    std::thread elsewhere ([&]
                           {
                               BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());
                               BreDialog::showTextInputDialog (*editor, "Save Preset", "Name", "x", answers.text());
                           });
    elsewhere.join();
    // The pump after the join lets through anything posted from the other thread, so a delayed
    // dialog would be caught here.
    pump();

    EXPECT_EQ (peer->dialogOverlayCount(), 0);
    EXPECT_TRUE (answers.results.empty());
}

//==============================================================================
TEST_F (Dialogs, TypingReplacesTheSelectedInitialTextAndReturnAnswersWithIt)
{
    Answers answers;
    showTextDialog ("My Preset", answers.text());

    auto* field = &topTextDialog()->textEditor;
    EXPECT_EQ (field->getText(), "My Preset");
    // The initial text is fully selected: 0 to 9 covers the nine characters of "My Preset", so the
    // first typing replaces it.
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, 9));
    EXPECT_TRUE (hasFocus (*field, false));

    typeText ("Lead");
    pressReturn();
    // Typing after Return (before the answer arrives) cannot change what was confirmed.
    typeText ("x");
    EXPECT_TRUE (answers.results.empty()) << "the answer is posted, never given inside the key handler";
    EXPECT_EQ (peer->dialogOverlayCount(), 1);

    pump();
    EXPECT_EQ (answers.results, std::vector<int> { 1 });
    // The answer carries "Lead", the text at the moment Return was pressed, and not "Leadx".
    EXPECT_EQ (answers.texts, std::vector<juce::String> { "Lead" });
    EXPECT_EQ (peer->dialogOverlayCount(), 0);
}

TEST_F (Dialogs, EscapeInTheFieldKeepsTheDialogAndCancelAnswersWithTheText)
{
    Answers answers;
    showTextDialog ("My Preset", answers.text());

    // The field takes Escape (it drops the selection and keeps the text).
    pressEscape();
    // Escape is used up by the field, so even after a turn of the loop no answer is given.
    pump();
    EXPECT_TRUE (answers.results.empty());
    ASSERT_EQ (peer->dialogOverlayCount(), 1);

    typeText (" Bass");
    clickOn (topTextDialog()->cancelButton);
    EXPECT_EQ (answers.results, std::vector<int> { 0 });
    // Cancel still hands back the field's current text, so a caller can see what was typed.
    EXPECT_EQ (answers.texts, std::vector<juce::String> { "My Preset Bass" });
}

TEST_F (Dialogs, ClicksOnTheDialogNeverTakeTheFocusFromTheField)
{
    Answers answers;
    showTextDialog ({}, answers.text());
    auto* content = topTextDialog();

    for (juce::Component* c : { (juce::Component*) &content->messageLabel, (juce::Component*) &content->headerLabel,
                                (juce::Component*) content, (juce::Component*) topHost() })
    {
        // Point (4, 4) of each component maps into editor coordinates, giving one click near the
        // top-left corner of each part of the dialog.
        const auto inEditor = editor->getLocalPoint (c, juce::Point<int> (4, 4));
        clickAt (inEditor);
        EXPECT_TRUE (hasFocus (content->textEditor, false)) << c->getName();
    }

    // A press on CONFIRM dragged off and released elsewhere does not click and leaves
    // the focus alone.
    pressAt (editor->getLocalPoint (&content->confirmButton, content->confirmButton.getLocalBounds().getCentre()));
    // The press starts on CONFIRM and the release falls at (5, 5), outside the panel, so the
    // button never completes a click.
    dragTo ({ 5, 5 });
    releaseAt ({ 5, 5 });
    ASSERT_EQ (peer->dialogOverlayCount(), 1);
    EXPECT_TRUE (hasFocus (content->textEditor, false));

    typeText ("a");
    EXPECT_EQ (content->textEditor.getText(), "a");
    // Slot 0 still active shows that the letter 'a' was not taken as the slot shortcut.
    EXPECT_EQ (peer->activeSlot(), 0) << "the letter went into the field, not to the shortcuts";
    EXPECT_TRUE (answers.results.empty());
}

TEST_F (Dialogs, TheFieldOutlineShowsOnlyWithTheFocus)
{
    BreDialog::showTextInputDialog (*editor, "Save Preset", "Name", "", nullptr);
    auto& field = topTextDialog()->textEditor;
    const auto edgePixel = [&field]
    {
        // Column 0 at mid-height is where the outline would be drawn over the field's left edge.
        return field.createComponentSnapshot (field.getLocalBounds()).getPixelAt (0, field.getHeight() / 2);
    };

    ASSERT_TRUE (hasFocus (field, false));
    EXPECT_GT (brightness (edgePixel()), 0.9f) << "white outline";

    field.giveAwayKeyboardFocus();
    ASSERT_FALSE (field.hasKeyboardFocus (false));
    // Without the focus the same pixel shows only the dark background, below 0.25 brightness.
    EXPECT_LT (brightness (edgePixel()), 0.25f) << "only the field's dark background";
}

//==============================================================================
TEST_F (Dialogs, ClosingTheEditorWithADialogOpenRunsNoAnswer)
{
    // Each case leaves the dialog in a different half-finished state when the editor closes: a
    // posted Escape answer, a posted Return answer, or a held press on Cancel.
    enum class Before { nothing, escapePressed, returnInField, cancelHovered };

    for (const auto before : { Before::nothing, Before::escapePressed, Before::returnInField, Before::cancelHovered })
    {
        Answers answers;

        if (before == Before::returnInField)
        {
            BreDialog::showTextInputDialog (*editor, "Save Preset", "Name", "Lead", answers.text());
            pressReturn();
        }
        else
        {
            BreDialog::showConfirmDialog (*editor, "Question", "Sure?", "OK", "Cancel", answers.confirm());

            if (before == Before::escapePressed)
                pressEscape();
            else if (before == Before::cancelHovered)
                pressAt (editor->getLocalPoint (&topQuestion()->cancelButton, juce::Point<int> (10, 10)));
        }

        // Closing comes before the pump, so any answer posted earlier would arrive after the
        // editor is gone. None must run.
        closeEditor();
        pump();
        EXPECT_TRUE (answers.results.empty()) << static_cast<int> (before);

        openEditor();
        focusWindow();
        // The press held in the cancelHovered case is released here, so the next round does not
        // start with a button down.
        releaseAt ({ 0, 0 });   // the pointer held over the closed window lets go
    }
}

//==============================================================================
TEST_F (Dialogs, SnapshotsDimTheEditorAndShowThePanel)
{
    // This unshaded render is the reference the dimmed snapshots are compared against.
    const auto plain = zor::test::renderComponent (*editor);

    BreDialog::showTextInputDialog (*editor, "Save Preset", "Enter a name for the new preset", "My Preset", nullptr);
    // The message loop is run for a while before the snapshot so that posted work settles before
    // the picture is taken.
    pump (50);
    const auto saveDialog = zor::test::snapshot (*editor, "dialog_save_text_selected");
    // Each dialog is closed before the next opens, so each snapshot shows exactly one panel.
    clickOn (topTextDialog()->cancelButton);

    BreDialog::showConfirmDialog (*editor, "Delete Preset", "Are you sure you want to permanently delete\n\"User/My Preset\"?",
                                  "Delete", "Cancel", nullptr);
    const auto question = zor::test::snapshot (*editor, "dialog_two_buttons");
    clickOn (topQuestion()->cancelButton);

    BreDialog::showConfirmDialog (*editor, "Invalid Name", "That preset name is not valid.", "OK", "", nullptr);
    const auto notice = zor::test::snapshot (*editor, "dialog_one_button");

    for (const auto* image : { &saveDialog, &question, &notice })
    {
        // The backdrop halves the editor's brightness everywhere outside the panel.
        for (const auto& p : { juce::Point<int> (4, 520), juce::Point<int> (256, 60), juce::Point<int> (500, 300) })
        {
            const auto before = plain.getPixelAt (p.x, p.y);
            const auto after = image->getPixelAt (p.x, p.y);
            // Each of the three points lies outside all three panels, for example (256, 60) is
            // above y 168. The expected value is half the plain value, within 0.02 per channel.
            EXPECT_NEAR (after.getFloatRed(), before.getFloatRed() * 0.5f, 0.02f) << p.toString();
            EXPECT_NEAR (after.getFloatGreen(), before.getFloatGreen() * 0.5f, 0.02f) << p.toString();
        }
    }

    // Inside the panel, away from text: the dark body, different from the dimmed picture.
    const auto panelPixel = notice.getPixelAt (16 + 30, 174 + 120);
    // The panel body stays dark, well below the brightness of a dimmed editor pixel.
    EXPECT_LT (brightness (panelPixel), 0.2f);

    // The one OK button of the notice, centred, in its filled look.
    const auto buttonFill = notice.getPixelAt (16 + 176 + 4, 174 + 136 + 16);
    // The offsets +176 and +136 are the lone OK button's position inside the panel, and +4, +16
    // fall just inside its left edge at its vertical middle.
    EXPECT_EQ (buttonFill, juce::Colour (0xFF2D2D2D));
}

#pragma once

// Dialog tests: an editor open in a desktop window, with helpers that find the
// dialog on top and type into it through the window, as a user would.
#include "editor_test_support.h"
#include "preset_ui/dialogs/dialog_contents.h"
#include "preset_ui/dialogs/dialog_launchers.h"
#include "preset_ui/dialogs/embedded_dialog_host.h"

#include <vector>

namespace dialog_test
{
/** Every answer a dialog gave, in order. */
struct Answers
{
    std::vector<int> results;
    std::vector<juce::String> texts;

    BreDialog::ConfirmDialogCallback confirm()
    {
        return [this] (int result) { results.push_back (result); };
    }

    BreDialog::TextDialogCallback text()
    {
        return [this] (int result, const juce::String& t)
        {
            results.push_back (result);
            texts.push_back (t);
        };
    }
};

class DialogFixture : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        focusWindow();
    }

    /** Gives the window the keyboard focus and lets the system's focus events arrive,
        as when the user has clicked into the plug-in window before using it. The first
        focus-in of a window focuses the editor itself, whatever was focused before. */
    void focusWindow()
    {
        if (editor != nullptr)
        {
            editor->grabKeyboardFocus();
            editor_test::pump (30);
        }
    }

    /** Opens a text dialog and lets its set-up messages run, as they do long before a
        user can type. */
    void showTextDialog (const juce::String& initialText, BreDialog::TextDialogCallback callback)
    {
        BreDialog::showTextInputDialog (*editor, "Save Preset", "Enter a name for the new preset", initialText,
                                        std::move (callback));
        editor_test::pump();
    }
    BreDialog::EmbeddedDialogHost* topHost() const
    {
        return dynamic_cast<BreDialog::EmbeddedDialogHost*> (peer->topDialog());
    }

    template <typename ContentType>
    ContentType* topContent() const
    {
        auto* host = topHost();
        return host != nullptr ? dynamic_cast<ContentType*> (host->getContent()) : nullptr;
    }

    BreDialog::ConfirmContent* topQuestion() const { return topContent<BreDialog::ConfirmContent>(); }
    BreDialog::PresetNameContent* topTextDialog() const { return topContent<BreDialog::PresetNameContent>(); }

    /** Other test processes share the virtual display and may take its keyboard focus
        whenever the message loop runs. The window takes it back, as when the user clicks
        into it again: the system focus returns, and the component that had the focus
        inside the window gets it again. Focus moving inside the window is left alone. */
    void takeBackWindowFocus()
    {
        auto* windowPeer = editor != nullptr ? editor->getPeer() : nullptr;

        if (windowPeer == nullptr)
            return;

        if (! windowPeer->isFocused())
            windowPeer->grabFocus();

        if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
            windowPeer->handleFocusGain();
    }

    /** A key press delivered to the focused component of the focused window. */
    void press (const juce::KeyPress& key)
    {
        takeBackWindowFocus();
        pressKey (key);
    }

    bool hasFocus (juce::Component& c, bool orAChildOfIt = false)
    {
        takeBackWindowFocus();
        return c.hasKeyboardFocus (orAChildOfIt);
    }

    /** Types the text into whatever has the keyboard focus, one key press per character. */
    void typeText (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress (static_cast<int> (c), {}, c));
    }

    void pressReturn (juce::ModifierKeys keys = {}) { press (juce::KeyPress (juce::KeyPress::returnKey, keys, 0)); }
    void pressEscape() { press (juce::KeyPress (juce::KeyPress::escapeKey)); }

    /** Title, message and the visible buttons' texts of the question on top. */
    struct Question
    {
        juce::String title, message;
        juce::StringArray buttons;
    };

    Question readTopQuestion() const
    {
        Question q;

        if (auto* content = topQuestion())
        {
            q.title = content->titleLabel.getText();
            q.message = content->messageLabel.getText();

            for (auto* button : { &content->okButton, &content->cancelButton })
                if (button->isVisible())
                    q.buttons.add (button->getButtonText());
        }

        return q;
    }
};
} // namespace dialog_test

#pragma once

#include "editor/widgets/bar_button.h"
#include "preset_ui/dialogs/dialog_look_and_feel.h"

#include <functional>

namespace BreDialog
{
/** Width in whole pixels (rounded up) of the text laid out as one line in the font. */
int measureTextWidth (const juce::String& text, const juce::Font& font);

/** Base of every dialog content: paints the soft dialog panel over its whole bounds and
    owns the look-and-feel that its dialog host uses for the whole subtree. */
class BreModalContent : public juce::Component
{
public:
    BreModalContent();

    void paint (juce::Graphics& g) override;

    /** Whether Return confirms the dialog. */
    virtual bool returnKeyConfirms() const;

    /** Animation step, called by the host every 16 ms with the millisecond counter. */
    virtual void tick (juce::uint32 nowMs);

    LookAndFeel dialogLookAndFeel;

    static constexpr int buttonWidth = 128;
    static constexpr int buttonHeight = 32;
    static constexpr int buttonGap = 20;
    static constexpr int buttonRowOffset = 44;   // top of the buttons above the bottom edge

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BreModalContent)
};

/** A question or notice: header, message and one or two buttons (OK left of CANCEL).
    An empty cancelText makes a one-button notice. The buttons have no click behaviour
    of their own: the launcher connects them. */
class ConfirmContent : public BreModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& okText,
                    const juce::String& cancelText);

    void resized() override;

    juce::Label headerLabel, titleLabel, messageLabel;
    BarButton okButton, cancelButton;

    static constexpr int defaultWidth = 480;
    static constexpr int defaultHeight = 180;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

/** The dialog's one-line text field. Return calls onReturnPressed when it is set. */
class BreDialogTextEditor : public juce::TextEditor
{
public:
    BreDialogTextEditor() = default;

    void returnPressed() override;

    std::function<void()> onReturnPressed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BreDialogTextEditor)
};

/** Header, message, a one-line text field and CONFIRM / CANCEL. Return in the field
    calls onSubmit. */
class TextInputContent : public BreModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    bool returnKeyConfirms() const override;

    std::function<void()> onSubmit;
    juce::Label headerLabel, titleLabel, messageLabel;
    BreDialogTextEditor textEditor;
    BarButton confirmButton, cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

/** The text-input content with its layout (the one a text-input dialog gets). */
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};
} // namespace BreDialog

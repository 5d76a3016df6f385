/*
 * Builds the panels shown inside dialog hosts: a base that paints a rounded soft panel, a question
 * or notice panel with one or two buttons, and a text-entry panel whose preset variant supplies
 * the layout. Helpers in the anonymous namespace create the styled labels and buttons and place
 * the header band and the button row, so each resized only works out its own middle band. Each
 * constructor adds its children and then calls setSize, which runs resized. The preset variant
 * therefore lays itself out again once its base constructor has finished. Return in the text field
 * goes through onReturnPressed to onSubmit, which is set from outside.
 */
#include "preset_ui/dialogs/dialog_contents.h"

#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/palette.h"
#include "editor/soft_panel.h"

#include <cmath>

namespace BreDialog
{
namespace
{
// placeHeader measures this mark in the same bold font, so the title starts exactly where the mark
// ends.
const juce::String makerMark ("brevok  |");
const juce::Colour headerTextColour (Palette::lightText);
const juce::Colour fieldBackgroundColour (Palette::panel);
const juce::Colour accentColour (Palette::accent);
constexpr float headerFontHeight = 16.0f;
constexpr float messageFontHeight = 16.0f;
constexpr float buttonFontHeight = 16.0f;
constexpr int contentMargin = 12;
// Inset above and below the header text inside the header band.
constexpr int headerTop = 6;

// Labels and the content itself never take the keyboard focus on a click, so a
// stray click cannot pull the focus off the text field or the host and let typed
// letters travel on to the editor's shortcuts.
void addDialogLabel (juce::Component& owner, juce::Label& label, const juce::String& text, const juce::Font& font,
                     juce::Colour colour, juce::Justification justification)
{
    owner.addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    // Text is set with dontSendNotification, so filling a label never fires its listeners.
    label.setMouseClickGrabsKeyboardFocus (false);
}

void addHeaderLabels (juce::Component& owner, juce::Label& header, juce::Label& title, const juce::String& titleText)
{
    addDialogLabel (owner, header, makerMark, makeMontserratBoldFont (headerFontHeight), headerTextColour,
                    juce::Justification::centredLeft);
    addDialogLabel (owner, title, titleText, makeMontserratMediumFont (headerFontHeight), headerTextColour,
                    juce::Justification::centredLeft);
}

void addMessageLabel (juce::Component& owner, juce::Label& label, const juce::String& message)
{
    addDialogLabel (owner, label, message, makeMontserratMediumFont (messageFontHeight), juce::Colours::white,
                    juce::Justification::centred);
}

// Filled look with white text whose hover blends toward the accent colour. Buttons do
// not take the focus on a click either: the text field keeps it.
void addDialogButton (juce::Component& owner, BarButton& button, const juce::String& label)
{
    owner.addAndMakeVisible (button);
    // Upper-casing here means a caller's "ok" still shows as "OK".
    button.setButtonText (label.toUpperCase());
    button.lightText = true;
    button.setFilledStyle();
    button.enableAccentHover();
    button.setMouseClickGrabsKeyboardFocus (false);
}

// The maker mark at the left of the header band, the title directly after it.
void placeHeader (juce::Label& header, juce::Label& title, int contentWidth, int headerBand)
{
    // With contentWidth 480 and headerBand 40, the area is (12, 6, 456, 28); jmax keeps the width
    // and height at zero instead of negative for very small contents.
    const juce::Rectangle<int> area (contentMargin, headerTop, juce::jmax (0, contentWidth - 2 * contentMargin),
                                     juce::jmax (0, headerBand - 2 * headerTop));
    // Clamped to the area so withTrimmedLeft never gets more than the area's width.
    const auto markWidth = juce::jmin (area.getWidth(), measureTextWidth (makerMark, makeMontserratBoldFont (headerFontHeight)));

    header.setBounds (area.withWidth (markWidth));
    title.setBounds (area.withTrimmedLeft (markWidth));
}

// One centred button, or two side by side (the confirming one on the left).
void placeButtonRow (juce::Component& left, juce::Component* right, int contentWidth, int contentHeight)
{
    // Two buttons give 2 * 128 + 20 = 276 px; one gives 128.
    const auto rowWidth = right != nullptr ? 2 * BreModalContent::buttonWidth + BreModalContent::buttonGap
                                           : BreModalContent::buttonWidth;
    // At width 480: two buttons start at x0 = 102, so the right one starts at 102 + 148 = 250; a
    // single button sits at 176.
    const auto x0 = (contentWidth - rowWidth) / 2;
    // Buttons are anchored to the bottom edge, so at height 180 they start at y = 136.
    const auto y = contentHeight - BreModalContent::buttonRowOffset;

    left.setBounds (x0, y, BreModalContent::buttonWidth, BreModalContent::buttonHeight);

    if (right != nullptr)
        right->setBounds (x0 + BreModalContent::buttonWidth + BreModalContent::buttonGap, y,
                          BreModalContent::buttonWidth, BreModalContent::buttonHeight);
}
} // namespace

int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The true flag counts trailing whitespace in the box, and the ceil rounds up, so a 57.2 px
    // run gives 58.
    return static_cast<int> (std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()));
}

//==============================================================================
BreModalContent::BreModalContent()
{
    // Not opaque, because the rounded corners leave the backdrop behind them visible.
    setOpaque (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void BreModalContent::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawSoftPanel (g, getLocalBounds().toFloat(), style);
}

bool BreModalContent::returnKeyConfirms() const
{
    // EmbeddedDialogHost::keyPressed reads this; by default Return confirms.
    return true;
}

// The base does nothing on each tick; contents with animation override it.
void BreModalContent::tick (juce::uint32)
{
}

//==============================================================================
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& okText,
                                const juce::String& cancelText)
    : okButton (okText.isNotEmpty() ? okText : juce::String ("OK"), makeMontserratMediumFont (buttonFontHeight)),
      cancelButton (cancelText.isNotEmpty() ? cancelText : juce::String ("CANCEL"),
                    makeMontserratMediumFont (buttonFontHeight))
{
    addHeaderLabels (*this, headerLabel, titleLabel, title);
    addMessageLabel (*this, messageLabel, message);
    addDialogButton (*this, okButton, okButton.getName());
    addDialogButton (*this, cancelButton, cancelButton.getName());

    // The cancel button is still built, only hidden, and resized then centres OK alone.
    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    // At 480 by 180 the message gets 68 px, from y 46 to 114, clear of the buttons at 136.
    setSize (defaultWidth, defaultHeight);
}

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Capped at the height so a very short content never puts the message below its own bottom.
    const auto headerBand = juce::jmin (h, 40);

    placeHeader (headerLabel, titleLabel, w, headerBand);

    // At height 100 the band below the header is 60, so the message gets 48; a negative result is
    // clamped to zero below.
    const auto messageHeight = (h - headerBand < 80) ? h - headerBand - 12 : 68;
    messageLabel.setBounds (14, headerBand + 6, juce::jmax (0, w - 28), juce::jmax (0, messageHeight));

    placeButtonRow (okButton, cancelButton.isVisible() ? &cancelButton : nullptr, w, h);
}

//==============================================================================
void BreDialogTextEditor::returnPressed()
{
    // When a handler is set, the base TextEditor behaviour for Return is skipped completely.
    if (onReturnPressed)
        onReturnPressed();
    else
        juce::TextEditor::returnPressed();
}

//==============================================================================
TextInputContent::TextInputContent (const juce::String& title, const juce::String& message,
                                    const juce::String& initialText)
    : confirmButton ("CONFIRM", makeMontserratMediumFont (buttonFontHeight)),
      cancelButton ("CANCEL", makeMontserratMediumFont (buttonFontHeight))
{
    addHeaderLabels (*this, headerLabel, titleLabel, title);
    addMessageLabel (*this, messageLabel, message);

    addAndMakeVisible (textEditor);
    textEditor.setMultiLine (false, false);
    // Without this, Return would insert a line break instead of reaching returnPressed.
    textEditor.setReturnKeyStartsNewLine (false);
    // The font carries the embedded typeface: a text field's font is not passed
    // through the look-and-feel's typeface lookup.
    textEditor.setFont (makeMontserratMediumFont (messageFontHeight));
    textEditor.setText (initialText, true);
    textEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackgroundColour);
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // Both built-in outlines are transparent; the dialog look-and-feel strokes its own outline
    // while the field has focus.
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::highlightColourId, accentColour.withAlpha (static_cast<juce::uint8> (0x42)));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    textEditor.setColour (juce::CaretComponent::caretColourId, accentColour);
    textEditor.setColour (juce::ScrollBar::thumbColourId, juce::Colour (Palette::scrollThumb));
    textEditor.setColour (juce::ScrollBar::trackColourId, juce::Colour (Palette::menuRow));
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setPopupMenuEnabled (true);

    addDialogButton (*this, confirmButton, "CONFIRM");
    addDialogButton (*this, cancelButton, "CANCEL");

    // Setting this handler replaces the field's default Return handling; nothing happens until
    // onSubmit is assigned.
    textEditor.onReturnPressed = [this]
    {
        if (onSubmit)
            onSubmit();
    };

    // In the base constructor this setSize reaches only Component::resized, so nothing is placed
    // yet.
    setSize (480, 384);
}

bool TextInputContent::returnKeyConfirms() const
{
    return true;
}

//==============================================================================
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& message,
                                      const juce::String& initialText)
    : TextInputContent (title, message, initialText)
{
    // The base sized the content before this layout existed.
    resized();
}

void PresetNameContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerBand = juce::jmin (h, 48);

    placeHeader (headerLabel, titleLabel, w, headerBand);

    const auto buttonTop = h - buttonRowOffset;
    const auto freeBand = juce::jmax (0, buttonTop - headerBand);
    // The message and field form a 60 px block, centred in the band between header and buttons. At
    // 480 by 192: buttonTop 148, freeBand 100, offset 20, so the message sits at y 74 and the
    // field at 96 to 128.
    const auto offset = juce::jmax (0, (freeBand - 60) / 2);

    messageLabel.setBounds (contentMargin, headerBand + 6 + offset, juce::jmax (0, w - 2 * contentMargin), 16);
    // The field is inset 24 px on each side and is 32 px tall.
    textEditor.setBounds (24, headerBand + 28 + offset, juce::jmax (0, w - 48), 32);

    // Both buttons are always laid out here; this layout never hides CANCEL.
    placeButtonRow (confirmButton, &cancelButton, w, h);
}
} // namespace BreDialog

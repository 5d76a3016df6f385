#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BreDialog
{
/** result 1 (CONFIRM or Return) or 0 (CANCEL or Escape), and the field's text at that moment. */
using TextDialogCallback = std::function<void (int result, const juce::String& text)>;

/** result 1 (the confirming button or Return) or 0 (the cancel button or Escape). */
using ConfirmDialogCallback = std::function<void (int result)>;

/** Asks for one line of text inside the editor (parent must be the plug-in editor).
    The initial text is shown selected, so typing replaces it. Returns at once; the
    answer arrives later on the message thread. An empty callback is allowed. */
void showTextInputDialog (juce::Component& parent, const juce::String& title, const juce::String& message,
                          const juce::String& initialText, TextDialogCallback callback);

/** Asks a question inside the editor (parent must be the plug-in editor); an empty
    cancelText makes a one-button notice. Returns at once; the answer arrives later on
    the message thread. An empty callback is allowed. */
void showConfirmDialog (juce::Component& parent, const juce::String& title, const juce::String& message,
                        const juce::String& okText, const juce::String& cancelText, ConfirmDialogCallback callback);

/** A one-button notice (OK) whose answer changes nothing. */
void showNotice (juce::Component& parent, const juce::String& title, const juce::String& message);
} // namespace BreDialog

// The editor's stack of dialog hosts: the last one is on top and holds the focus.
#include "editor/plugin_editor.h"

void ZorAudioProcessorEditor::pushDialogOverlay (std::unique_ptr<juce::Component> overlay)
{
    // A dialog offered off the message thread or to an editor on its way out is
    // dropped here (and deleted with the pointer).
    if (overlay == nullptr || ! juce::MessageManager::existsAndIsCurrentThread() || isBeingDestroyed)
        return;

    addAndMakeVisible (*overlay);
    overlay->setBounds (getLocalBounds());
    overlay->toFront (true);   // also takes the keyboard focus while the editor is showing

    dialogOverlays.push_back (std::move (overlay));
    updateTopDialogOverlay();
}

void ZorAudioProcessorEditor::removeDialogOverlay (juce::Component* overlay)
{
    if (overlay == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<ZorAudioProcessorEditor> safeEditor (this);
        juce::Component::SafePointer<juce::Component> safeOverlay (overlay);

        juce::MessageManager::callAsync ([safeEditor, safeOverlay]
        {
            if (safeEditor != nullptr && safeOverlay != nullptr)
                safeEditor->removeDialogOverlay (safeOverlay.getComponent());
        });
        return;
    }

    const auto entry = std::find_if (dialogOverlays.begin(), dialogOverlays.end(),
                                     [overlay] (const auto& candidate) { return candidate.get() == overlay; });

    if (entry == dialogOverlays.end())
        return;

    // Taken out of the stack before it is deleted, so that anything its teardown
    // sets off (focus changes) sees a consistent stack.
    auto removed = std::move (*entry);
    dialogOverlays.erase (entry);

    removed->setLookAndFeel (nullptr);
    removeChildComponent (removed.get());
    removed.reset();

    updateTopDialogOverlay();
}

void ZorAudioProcessorEditor::updateTopDialogOverlay()
{
    dialogOverlayCount = static_cast<int> (dialogOverlays.size());
    topDialogOverlay = dialogOverlays.empty() ? nullptr : dialogOverlays.back().get();

    if (auto* top = topDialogOverlay.getComponent())
    {
        top->setBounds (getLocalBounds());
        // A dialog that already holds the focus (in its text field, say) keeps it there.
        top->toFront (! top->hasKeyboardFocus (true));
    }
}

// The focus handed to the editor itself (the window's first focus-in, or the removal of
// a dialog that held it) goes on to the dialog on top, so Escape and Return keep
// reaching it.
void ZorAudioProcessorEditor::focusGained (FocusChangeType)
{
    if (isBeingDestroyed || dialogOverlayCount == 0)
        return;

    if (auto* top = topDialogOverlay.getComponent())
        if (top->isShowing())
            top->grabKeyboardFocus();
}

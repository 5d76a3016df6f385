// Keyboard shortcuts, the two pop-over panels, the outside-click closer of the
// info panel, and starting and stopping the editor's timer with its visibility.
#include "editor/plugin_editor.h"

#include "processor/plugin_processor.h"

namespace
{
// Length in milliseconds of both the fade-in and the fade-out of the info and extra panels.
constexpr int panelFadeMs = 200;

// Walks from c up through each parent and returns true when c or any ancestor is a TextEditor, so
// focus inside a child of a text field still counts as typing; a null c gives false.
bool isInsideTextEditor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

// The event's position in screen coordinates, through each parent of its component.
juce::Point<int> screenPositionOf (const juce::MouseEvent& e)
{
    auto p = e.getPosition();
    if (e.eventComponent != nullptr)
        p = e.eventComponent->localPointToGlobal (p);
    return p;
}
} // namespace

//==============================================================================
ZorAudioProcessorEditor::InfoKeyListener::InfoKeyListener (juce::Component* editorToControl)
    : editor (editorToControl)
{
}

// Maps a key press to a ShortcutCommand and runs it through the owning editor's
// handleCommandMessage. It returns false, so the key passes on, when the editor is gone or being
// destroyed, focus is in a text field, the processor has shortcuts turned off, or a dialog overlay
// is up.
bool ZorAudioProcessorEditor::InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A null result means the stored component is gone or is not this editor type; either way the
    // key is not handled.
    auto* owner = dynamic_cast<ZorAudioProcessorEditor*> (editor.getComponent());
    if (owner == nullptr || owner->isBeingDestroyed)
        return false;

    // Letters typed into a text field are text, never shortcuts.
    if (isInsideTextEditor (juce::Component::getCurrentlyFocusedComponent()))
        return false;

    if (! owner->processorRef.uiShortcutsEnabled.load (std::memory_order_relaxed))
        return false;

    // While a dialog asks its question, nothing may change what it is about.
    if (owner->dialogOverlayCount > 0)
        return false;

    std::optional<ShortcutCommand> command;
    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'i': command = ShortcutCommand::toggleExtraPanel; break;
        case 'a': command = ShortcutCommand::switchSlot; break;
        case 'b': command = ShortcutCommand::toggleBypass; break;
        case 'c': command = ShortcutCommand::copySlotToOther; break;
        case 'p': command = ShortcutCommand::togglePresetMenu; break;
        default: break;
    }

    // Shift with the left or right arrow steps through presets; this is checked only when no
    // letter matched, so a letter shortcut always wins.
    if (! command.has_value() && key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            command = ShortcutCommand::nextPreset;
        else if (key.getKeyCode() == juce::KeyPress::leftKey)
            command = ShortcutCommand::previousPreset;
    }

    if (! command.has_value())
        return false;

    // The command travels as an int, which handleCommandMessage casts back to ShortcutCommand.
    owner->handleCommandMessage (static_cast<int> (*command));
    return true;
}

// Runs one ShortcutCommand given as its int value; an id that matches no case falls to default and
// does nothing.
void ZorAudioProcessorEditor::handleCommandMessage (int commandId)
{
    switch (static_cast<ShortcutCommand> (commandId))
    {
        case ShortcutCommand::toggleExtraPanel:
        {
            // The toggle state is flipped without notification so the button's own click handling
            // does not also run; setExtraPanelVisible does the showing or hiding.
            const bool show = ! extraPanelButton.getToggleState();
            extraPanelButton.setToggleState (show, juce::dontSendNotification);
            setExtraPanelVisible (show);
            break;
        }

        case ShortcutCommand::switchSlot:
            // "The other slot" is read and switched to in one step.
            processorRef.runSlotOperation ([this] (int active) { switchSlotTo (1 - active); });
            break;

        case ShortcutCommand::toggleBypass:
            // Bypass flips around the 0.5 midpoint: a normalised 0.3 becomes 1 and 0.7 becomes 0.
            // The begin and end gesture calls wrap the change as one gesture for the host. Nothing
            // happens when no bypass parameter is found.
            if (auto* bypass = getParameter (ParamIDs::bypassOn))
            {
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }
            break;

        case ShortcutCommand::copySlotToOther:
        {
            // The slot that is active when the copy runs, not the one this
            // editor last showed: a host restore may have switched it.
            int target = -1;
            // The lambda returns the target slot when copySlot succeeds and -1 when it fails; an
            // exception is also treated as failure, so none leaves this handler.
            try
            {
                target = processorRef.runSlotOperation ([this] (int active)
                                                        { return processorRef.copySlot (active, 1 - active) ? 1 - active : -1; });
            }
            catch (...)
            {
                target = -1;
            }

            // On success the editor first follows the processor's active slot, then reloads the
            // copied-into slot so its cache and name match the processor, and flashes it. On
            // failure, -1 makes flashSlotButton choose the slot from the processor's state.
            if (target >= 0)
            {
                followProcessorActiveSlot();
                reloadSlotFromProcessor (target);
                flashSlotButton (target);
            }
            else
            {
                flashSlotButton (-1);
            }
            break;
        }

        case ShortcutCommand::togglePresetMenu:
            togglePresetMenu();
            break;

        case ShortcutCommand::nextPreset:
            // The arrow shortcuts reuse the preset buttons' click handling, so both take the same
            // path.
            buttonClicked (&nextPresetButton);
            break;

        case ShortcutCommand::previousPreset:
            buttonClicked (&prevPresetButton);
            break;

        default:
            break;
    }
}

//==============================================================================
void ZorAudioProcessorEditor::fadeOutPanel (juce::Component& panel)
{
    // With the proxy flag set, the animator fades a snapshot of the panel, which is why the real
    // panel can be hidden straight away; a panel not on screen is just hidden.
    if (panel.isShowing())
        panelAnimator.animateComponent (&panel, panel.getBounds(), 0.0f, panelFadeMs, true, 1.0, 1.0);
    panel.setVisible (false);
}

void ZorAudioProcessorEditor::fadeInPanel (juce::Component& panel)
{
    // The animator's fade-in does nothing for a component that is already
    // visible at full alpha, so start it from transparent.
    panel.setAlpha (0.0f);
    panel.setVisible (true);
    // No proxy here: the panel itself goes from alpha 0 to 1 over panelFadeMs.
    panelAnimator.animateComponent (&panel, panel.getBounds(), 1.0f, panelFadeMs, false, 1.0, 1.0);
}

// The panel's visibility and the global mouse listener change together, so the outside-click
// closer is registered only while the panel is shown.
void ZorAudioProcessorEditor::toggleInfoPanel()
{
    if (isBeingDestroyed)
        return;

    if (infoPanel.isVisible())
    {
        fadeOutPanel (infoPanel);
        setGlobalMouseCloserActive (false);
    }
    else
    {
        fadeInPanel (infoPanel);
        setGlobalMouseCloserActive (true);
    }

    updateZOrder();
}

void ZorAudioProcessorEditor::setExtraPanelVisible (bool visible)
{
    if (isBeingDestroyed)
        return;

    // The button reads "-" while the panel is open and "+" while it is closed; its toggle state is
    // not touched here.
    extraPanelButton.setButtonText (visible ? "-" : "+");

    if (visible)
    {
        // Displays are refreshed before the fade starts, so the panel does not appear with stale
        // values.
        refreshParameterDisplays();
        fadeInPanel (extraPanel);
    }
    else
    {
        fadeOutPanel (extraPanel);
    }

    updateZOrder();
}

// The flag stops the closer from being added twice or removed when it was never added, so
// repeating the current state does nothing.
void ZorAudioProcessorEditor::setGlobalMouseCloserActive (bool active)
{
    if (active == globalMouseCloserActive)
        return;

    if (active)
        juce::Desktop::getInstance().addGlobalMouseListener (&globalMouseCloser);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&globalMouseCloser);

    globalMouseCloserActive = active;
}

// A click counts as outside only while the info panel is visible and no dialog is up, and only
// when it misses both the panel and its toggle hitbox, so a click on the toggle is left to the
// toggle.
bool ZorAudioProcessorEditor::isClickOutsideInfoPanel (juce::Point<int> screenPosition) const
{
    if (! infoPanel.isVisible() || dialogOverlayCount > 0)
        return false;

    return ! infoPanel.getScreenBounds().contains (screenPosition)
        && ! infoPanelHitbox.getScreenBounds().contains (screenPosition);
}

void ZorAudioProcessorEditor::handleOutsideClick (const juce::MouseEvent& e)
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto position = screenPositionOf (e);

    // The editor's own mouseDown and the global closer both see the same click.
    if (now == lastCloseClickMs && position == lastCloseClickPosition)
        return;

    if (! isClickOutsideInfoPanel (position))
        return;

    // The click is remembered only once it is known to close the panel, so the second sighting,
    // with the same millisecond and position, is dropped.
    lastCloseClickMs = now;
    lastCloseClickPosition = position;

    // Closing is posted to the message loop rather than done inside the mouse callback. The
    // SafePointer and the re-checks drop the call when the editor was deleted, is being destroyed,
    // or the panel closed in the meantime.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZorAudioProcessorEditor> (this)]
                                     {
                                         if (safeThis != nullptr && ! safeThis->isBeingDestroyed && safeThis->infoPanel.isVisible())
                                             safeThis->toggleInfoPanel();
                                     });
}

ZorAudioProcessorEditor::BrevokGlobalMouseCloser::BrevokGlobalMouseCloser (ZorAudioProcessorEditor* owner)
    : editor (owner)
{
}

ZorAudioProcessorEditor::BrevokGlobalMouseCloser::~BrevokGlobalMouseCloser()
{
    editor = nullptr;
}

// Gets mouse-downs from the whole desktop while registered and hands them on unless the editor is
// being torn down.
void ZorAudioProcessorEditor::BrevokGlobalMouseCloser::mouseDown (const juce::MouseEvent& e)
{
    if (editor != nullptr && ! editor->isBeingDestroyed)
        editor->handleOutsideClick (e);
}

void ZorAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isBeingDestroyed)
        return;

    const bool wasOutside = isClickOutsideInfoPanel (screenPositionOf (e));
    handleOutsideClick (e);

    // A click on the editor's own background that does not close the info panel takes keyboard
    // focus back to the editor. This does not happen when focus is already on the editor or one of
    // its children.
    if (! wasOutside && e.eventComponent == this)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != this && ! isParentOf (focused))
            grabKeyboardFocus();
    }
}

//==============================================================================
void ZorAudioProcessorEditor::visibilityChanged()
{
    if (isBeingDestroyed)
        return;

    // While shown, the timer runs and the channel-mode button is brought up to date; when hidden,
    // the timer stops, so no timer work is done for an editor that is not on screen.
    if (isShowing())
    {
        updateChannelModeButton();
        startTimerAndTickOnce();

        // A name or dirty change that arrived while hidden is applied now.
        if (slotStatePending.load())
            triggerAsyncUpdate();
    }
    else
    {
        stopTimer();
    }
}

void ZorAudioProcessorEditor::parentHierarchyChanged()
{
    // A change of parent can show or hide the editor with no visibility call of its own, so it is
    // handled the same way.
    visibilityChanged();
}

void ZorAudioProcessorEditor::startTimerAndTickOnce()
{
    // 16 ms gives about 60 ticks a second. lastBusPollMs is set to now before the immediate tick,
    // so in that tick now minus lastBusPollMs is 0, below 16, and only animations and displays
    // update; the bus poll waits for a later tick.
    startTimer (16);
    lastBusPollMs = juce::Time::getMillisecondCounter();
    timerCallback();
}

void ZorAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    // Only call-out boxes matter. The hover-lock release is put off by 1 ms through a timer so it
    // runs after this visibility change, and the SafePointer drops it when the editor is gone.
    if (isBeingDestroyed || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    juce::Timer::callAfterDelay (1, [safeThis = juce::Component::SafePointer<ZorAudioProcessorEditor> (this)]
                                 {
                                     if (safeThis != nullptr && ! safeThis->isBeingDestroyed)
                                         safeThis->releasePresetBarHoverLock();
                                 });
}

void ZorAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (isBeingDestroyed)
        return;

    // A deleted preset or state callout clears its held pointer so it is not used after deletion;
    // any deletion also releases the preset bar hover lock.
    if (&component == presetCallout.getComponent())
        presetCallout = nullptr;
    if (&component == stateCallout.getComponent())
        stateCallout = nullptr;

    releasePresetBarHoverLock();
}

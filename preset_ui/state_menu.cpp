// The A/B state menu (right click on "A" or "B") and the process-wide state clipboard.
#include "preset_ui/state_menu.h"

#include "editor/plugin_editor.h"
#include "preset_ui/callout_helpers.h"
#include "processor/plugin_processor.h"

namespace
{
constexpr int menuWidth = 160;
constexpr int menuHeight = 128;
constexpr int menuRowHeight = 32;
constexpr int anchorLiftPx = 12;
constexpr float rowFontHeight = 18.0f;
constexpr int fadeMs = 150;
constexpr float copyFlashPeak = 0.3f;
constexpr float pasteFlashPeak = 0.35f;
constexpr float resetFlashPeak = 0.3f;

/** Four menu rows: copy to the other slot, copy into the clipboard, paste from it, and
    reset to the defaults. Draws nothing itself; the rows are all there is to see. */
class BreStateMenu : public juce::Component
{
public:
    BreStateMenu (const juce::String& title, bool pasteEnabled,
                  std::function<void()> copyBetweenSlots, std::function<void()> copyState,
                  std::function<void()> pasteState, std::function<void()> resetToDefault,
                  std::function<void()> onItemChosenIn)
        : onItemChosen (std::move (onItemChosenIn)),
          transferButton (title, makeMontserratMediumFont (rowFontHeight))
    {
        setOpaque (false);
        setupItem (transferButton, std::move (copyBetweenSlots), true, true, false, false);
        setupItem (copyButton, std::move (copyState), false, false, false, false);
        setupItem (pasteButton, std::move (pasteState), false, false, false, false);
        setupItem (resetButton, std::move (resetToDefault), false, false, true, true);
        pasteButton.setEnabled (pasteEnabled);
    }

    ~BreStateMenu() override
    {
        for (auto* row : { &transferButton, &copyButton, &pasteButton, &resetButton })
            row->onClick = nullptr;
    }

    void paint (juce::Graphics&) override {}

    void resized() override
    {
        int y = 0;

        for (auto* row : { &transferButton, &copyButton, &pasteButton, &resetButton })
        {
            const auto h = juce::jlimit (0, menuRowHeight, getHeight() - y);
            row->setBounds (0, y, getWidth(), h);
            y += h;
        }
    }

private:
    void setupItem (BarButton& row, std::function<void()> action,
                    bool roundTopLeft, bool roundTopRight, bool roundBottomLeft, bool roundBottomRight)
    {
        addAndMakeVisible (row);
        row.lightText = true;
        row.hoverFill = true;
        row.textJustification = juce::Justification::centredLeft;
        row.textInset = 16;
        row.cornerRadius = 12.0f;
        row.roundTopLeft = roundTopLeft;
        row.roundTopRight = roundTopRight;
        row.roundBottomLeft = roundBottomLeft;
        row.roundBottomRight = roundBottomRight;
        row.repaint();

        row.onClick = [this, action = std::move (action)]
        {
            // Locals only after the action: it may take this menu (and this lambda) away.
            const juce::Component::SafePointer<BreStateMenu> safeThis (this);
            const auto run = action;

            if (run)
                run();

            if (auto* menu = safeThis.getComponent())
                if (const auto chosen = menu->onItemChosen)
                    chosen();
        };
    }

    std::function<void()> onItemChosen;
    BarButton transferButton;
    BarButton copyButton { "Copy state", makeMontserratMediumFont (rowFontHeight) };
    BarButton pasteButton { "Paste state", makeMontserratMediumFont (rowFontHeight) };
    BarButton resetButton { "Reset to default", makeMontserratMediumFont (rowFontHeight) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BreStateMenu)
};

// The clipboard's slot, copied out under its lock; the state alone when the
// caller only checks whether it could be pasted.
ZorAudioProcessor::SlotCopy readClipboard (bool withInfo)
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);

    ZorAudioProcessor::SlotCopy copy;

    // Copying an empty block would hand memcpy a null pointer.
    if (! clipboard.stateData.isEmpty())
        copy.state = clipboard.stateData;

    if (withInfo)
    {
        copy.presetName = clipboard.presetName;
        copy.dirty = clipboard.dirty;
        copy.hasBaseline = clipboard.hasValues;
        copy.baseline = clipboard.values;
    }

    return copy;
}

juce::String nameOrDefault (const juce::String& name)
{
    return name.isEmpty() ? juce::String (factoryDefaultPresetName) : name;
}
} // namespace

//==============================================================================
StateClipboard& getStateClipboard()
{
    static StateClipboard clipboard;
    return clipboard;
}

//==============================================================================
void ZorAudioProcessorEditor::showStateMenu (int slot, juce::Component* anchorButton)
{
    if (isBeingDestroyed)
        return;

    const int s = juce::jlimit (0, 1, slot);
    const int other = 1 - s;

    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateCallout.getComponent()); box != nullptr && box->isShowing())
        closeStateMenu();

    closePresetMenu();

    // The clipboard comes from whichever instance copied last: offer the paste only
    // for a blob this processor would accept as a slot state.
    const bool pasteEnabled = processorRef.isValidSlotState (readClipboard (false).state);
    const juce::String title (s == 0 ? "Copy A to B" : "Copy B to A");

    const juce::Component::SafePointer<ZorAudioProcessorEditor> safeThis (this);

    auto menu = std::make_unique<BreStateMenu> (
        title, pasteEnabled,
        [safeThis, s, other]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->processorRef.copySlot (s, other))
            {
                editor->reloadSlotFromProcessor (other);
                editor->flashSlotButton (other);
            }
        },
        [safeThis, s]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->copySlotToClipboard (s))
                editor->flashButtonOverlay (s == 0 ? &editor->slotAButton : &editor->slotBButton, copyFlashPeak);
        },
        [safeThis, s]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->pasteSlotFromClipboard (s))
                editor->flashButtonOverlay (s == 0 ? &editor->slotAButton : &editor->slotBButton, pasteFlashPeak);
        },
        [safeThis, s]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->processorRef.resetSlotToDefault (s))
            {
                editor->reloadSlotFromProcessor (s);
                editor->flashButtonOverlay (s == 0 ? &editor->slotAButton : &editor->slotBButton, resetFlashPeak);
            }
        },
        [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->closeStateMenu();
        });

    menu->setSize (menuWidth, menuHeight);

    auto* anchor = anchorButton != nullptr ? anchorButton : (s == 0 ? &slotAButton : &slotBButton);
    const auto target = getLocalArea (anchor, anchor->getLocalBounds()).translated (0, -anchorLiftPx);

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), target, this);
    box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    box.addComponentListener (this);

    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, fadeMs);

    stateCallout = &box;
    updateZOrder();

    // An open dialog stays above the menu.
    if (dialogOverlayCount > 0)
        if (auto* dialog = topDialogOverlay.getComponent())
            dialog->toFront (true);
}

void ZorAudioProcessorEditor::closeStateMenu()
{
    if (! isOnMessageThreadElsePost (*this, isBeingDestroyed, &ZorAudioProcessorEditor::closeStateMenu))
        return;

    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateCallout.getComponent()))
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        box->setInterceptsMouseClicks (false, false);

        if (isBeingDestroyed)
        {
            box->setLookAndFeel (nullptr);
            dismissCalloutNow (*box);
        }
        else
        {
            // Fades out through a snapshot while the box itself is hidden at once.
            animator.fadeOut (box, fadeMs);
            box->setVisible (false);

            // The hidden box still uses the shared look-and-feel until it is gone:
            // the call keeps it alive even when the window closes in the meantime.
            juce::Timer::callAfterDelay (fadeMs, [safeBox = juce::Component::SafePointer<juce::Component> (box),
                                                  keepLookAndFeel = calloutLookAndFeel]
            {
                if (auto* hiddenBox = dynamic_cast<juce::CallOutBox*> (safeBox.getComponent()))
                {
                    hiddenBox->setLookAndFeel (nullptr);
                    hiddenBox->dismiss();
                }
            });
        }
    }

    stateCallout = nullptr;
}

bool ZorAudioProcessorEditor::copySlotToClipboard (int slot)
{
    // The processor's own copy of the slot, read in one step: for the active
    // slot that is the live parameter state, so a knob moved a moment ago is in
    // it, and name, baseline and dirty flag cannot lag behind a host's restore.
    ZorAudioProcessor::SlotCopy copy;

    if (! processorRef.readSlot (juce::jlimit (0, 1, slot), copy))
        return false;

    if (! copy.hasBaseline)
        copy.baseline.clear();

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.stateData = std::move (copy.state);
    clipboard.presetName = std::move (copy.presetName);
    clipboard.dirty = copy.dirty;
    clipboard.hasValues = copy.hasBaseline;
    clipboard.values = std::move (copy.baseline);
    return true;
}

bool ZorAudioProcessorEditor::pasteSlotFromClipboard (int slot)
{
    const int s = juce::jlimit (0, 1, slot);
    auto copy = readClipboard (true);
    copy.presetName = nameOrDefault (copy.presetName);

    // State, name and baseline are stored in one step; the store checks the
    // state again, as it came from another instance.
    if (! processorRef.writeSlot (s, copy))
        return false;

    followProcessorActiveSlot();
    reloadSlotFromProcessor (s);
    return true;
}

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

struct ClipboardCopy
{
    juce::MemoryBlock stateData;
    juce::String presetName;
    bool dirty = false;
    bool hasValues = false;
    std::vector<float> values;
};

ClipboardCopy readClipboard (bool withInfo)
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);

    ClipboardCopy copy;

    // Copying an empty block would hand memcpy a null pointer.
    if (! clipboard.stateData.isEmpty())
        copy.stateData = clipboard.stateData;

    if (withInfo)
    {
        copy.presetName = clipboard.presetName;
        copy.dirty = clipboard.dirty;
        copy.hasValues = clipboard.hasValues;
        copy.values = clipboard.values;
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
    const bool pasteEnabled = processorRef.isValidSlotState (readClipboard (false).stateData);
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
    const int s = juce::jlimit (0, 1, slot);

    // The processor's own copy of the slot: for the active slot that is the live
    // parameter state, so a knob moved a moment ago is in it.
    juce::MemoryBlock blob;

    if (! processorRef.getSlotState (s, blob))
        return false;

    // Name, baseline and dirty flag come from the processor too: the editor's own
    // copies can lag behind a host's state restore.
    juce::String names[2];
    processorRef.getCurrentPresetNames (names[0], names[1]);
    auto name = nameOrDefault (names[s].trim());

    const bool hasValues = processorRef.slotHasBaseline[s].load();
    std::vector<float> values;

    if (hasValues)
        for (const auto& value : processorRef.slotBaselines[s])
            values.push_back (value.load());

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.stateData = std::move (blob);
    clipboard.presetName = std::move (name);
    clipboard.dirty = processorRef.slotDirty[s].load();
    clipboard.hasValues = hasValues;
    clipboard.values = std::move (values);
    return true;
}

bool ZorAudioProcessorEditor::pasteSlotFromClipboard (int slot)
{
    const int s = juce::jlimit (0, 1, slot);
    const auto copy = readClipboard (true);

    if (! processorRef.isValidSlotState (copy.stateData))
        return false;

    if (! processorRef.setSlotState (s, copy.stateData))
        return false;

    processorRef.setSlotInfo (s, nameOrDefault (copy.presetName), copy.dirty, copy.hasValues, copy.values);
    reloadSlotFromProcessor (s);
    return true;
}

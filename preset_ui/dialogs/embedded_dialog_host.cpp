#include "preset_ui/dialogs/embedded_dialog_host.h"

#include "editor/plugin_editor.h"
#include "preset_ui/dialogs/dialog_contents.h"

#include <atomic>

namespace BreDialog
{
namespace
{
/** What a dialog's close function needs to deliver its result. */
struct DialogCompletion
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> host;
    BreModalContent* content = nullptr;   // owned by the host
    DialogResultCallback onResult;

    void complete (int result) const
    {
        auto* zorEditor = dynamic_cast<ZorAudioProcessorEditor*> (editor.getComponent());

        if (zorEditor == nullptr || host == nullptr)
            return;

        if (onResult && content != nullptr)
            onResult (content, result);

        // The result handler may have closed the editor.
        if (editor != nullptr && host != nullptr)
            zorEditor->removeDialogOverlay (host.getComponent());
    }
};

std::function<void (int)> makeCloseFunction (DialogCompletion completion)
{
    auto done = std::make_shared<std::atomic<bool>> (false);

    return [done, completion] (int result)
    {
        if (done->exchange (true))
            return;

        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            // A copy: the function object running this may belong to a button that
            // goes with the host.
            const auto local = completion;
            local.complete (result);
        }
        else
        {
            juce::MessageManager::callAsync ([completion, result] { completion.complete (result); });
        }
    };
}
} // namespace

//==============================================================================
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<juce::Component> contentToShow,
                                        std::function<void (int)> onCloseToUse)
    : content (std::move (contentToShow)),
      onClose (std::move (onCloseToUse))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (false);

    if (content != nullptr)
        addAndMakeVisible (*content);

    setWantsKeyboardFocus (true);
    startTimer (16);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    stopTimer();
    // The look-and-feel belongs to the content, which goes below.
    setLookAndFeel (nullptr);
    onClose = nullptr;
    content.reset();
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backdropColour));
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close (0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        const auto* modal = dynamic_cast<const BreModalContent*> (content.get());

        if ((modal != nullptr && modal->returnKeyConfirms()) || key.getModifiers().isCtrlDown())
        {
            close (1);
            return true;
        }
    }

    // Every other key travels on to the editor.
    return false;
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    const auto w = content->getWidth() > 0 ? content->getWidth() : defaultContentWidth;
    const auto h = content->getHeight() > 0 ? content->getHeight() : defaultContentHeight;
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

// Bringing the dialog to the front with the focus (the editor restacks it whenever
// panels, menus or flashes change) hands the focus to the host itself: a dialog with a
// text field gives it straight back to the field, so typing never leaves it.
void EmbeddedDialogHost::focusGained (FocusChangeType)
{
    if (auto* field = findTextField())
        field->grabKeyboardFocus();
}

juce::TextEditor* EmbeddedDialogHost::findTextField() const
{
    if (content == nullptr)
        return nullptr;

    for (auto* child : content->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            if (field->isShowing() && field->isEnabled() && ! field->isReadOnly())
                return field;

    return nullptr;
}

void EmbeddedDialogHost::timerCallback()
{
    if (auto* modal = dynamic_cast<BreModalContent*> (content.get()))
        modal->tick (juce::Time::getMillisecondCounter());
}

void EmbeddedDialogHost::close (int result)
{
    auto callback = onClose;

    if (callback && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([callback, result] { callback (result); });
}

//==============================================================================
void showDialogInHost (juce::Component* editor, std::unique_ptr<BreModalContent> content, DialogSetupCallback onSetup,
                       DialogResultCallback onResult)
{
    auto* zorEditor = dynamic_cast<ZorAudioProcessorEditor*> (editor);

    if (zorEditor == nullptr || content == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto* rawContent = content.get();
    auto host = std::make_unique<EmbeddedDialogHost> (std::move (content), nullptr);
    juce::Component::SafePointer<juce::Component> safeHost (host.get());

    const auto close = makeCloseFunction ({ zorEditor, safeHost, rawContent, std::move (onResult) });
    host->onClose = close;

    zorEditor->pushDialogOverlay (std::move (host));

    // The editor refuses a dialog while it is being destroyed (and deletes it).
    if (safeHost == nullptr)
        return;

    if (onSetup)
        onSetup (rawContent, safeHost.getComponent(), close);
}
} // namespace BreDialog

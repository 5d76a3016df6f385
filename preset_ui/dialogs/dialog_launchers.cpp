#include "preset_ui/dialogs/dialog_launchers.h"

#include "editor/look_and_feel/fonts.h"
#include "preset_ui/dialogs/dialog_contents.h"
#include "preset_ui/dialogs/embedded_dialog_host.h"

namespace BreDialog
{
namespace
{
constexpr int textDialogWidth = 480;
constexpr int textDialogHeight = 192;
constexpr float textDialogMessageFontHeight = 15.0f;

using CloseFunction = std::function<void (int)>;

// Each click runs its own copy of the close function: the button's onClick goes with
// the host that the answer deletes.
std::function<void()> makeForwarder (const CloseFunction& close, int result)
{
    return [close, result]
    {
        if (close)
        {
            const auto closeNow = close;
            closeNow (result);
        }
    };
}

void connectButtons (juce::Button& confirmButton, juce::Button& cancelButton, const CloseFunction& close)
{
    confirmButton.onClick = makeForwarder (close, 1);
    cancelButton.onClick = makeForwarder (close, 0);
}

// The whole host subtree draws with the dialog look-and-feel that the content owns.
void useDialogLookAndFeel (juce::Component& host, BreModalContent& content)
{
    if (&host.getLookAndFeel() != &content.dialogLookAndFeel)
        host.setLookAndFeel (&content.dialogLookAndFeel);
}

void focusAndSelectAll (juce::TextEditor& field)
{
    if (field.isShowing())
        field.grabKeyboardFocus();

    field.setCaretPosition (0);
    field.setHighlightedRegion ({ 0, field.getText().length() });
}

// Return arrives inside the field's own key handler, which still reads the field after
// returnPressed: the answer is posted through the host so the dialog goes only after
// that handler has returned. The field is frozen meanwhile, so the answer carries the
// text it held when Return was pressed.
std::function<void()> makeSubmitForwarder (juce::Component* host, TextInputContent& content)
{
    juce::Component::SafePointer<EmbeddedDialogHost> safeHost (dynamic_cast<EmbeddedDialogHost*> (host));

    return [safeHost, &content]
    {
        content.textEditor.setReadOnly (true);

        if (safeHost != nullptr)
            safeHost->close (1);
    };
}
} // namespace

void showTextInputDialog (juce::Component& parent, const juce::String& title, const juce::String& message,
                          const juce::String& initialText, TextDialogCallback callback)
{
    DialogResultCallback onResult = [callback] (BreModalContent* content, int result)
    {
        if (! callback)
            return;

        juce::String text;

        if (auto* nameContent = dynamic_cast<PresetNameContent*> (content))
            text = nameContent->textEditor.getText();

        callback (result, text);
    };

    DialogSetupCallback onSetup = [] (BreModalContent* content, juce::Component* host, CloseFunction close)
    {
        auto* nameContent = dynamic_cast<PresetNameContent*> (content);

        if (nameContent == nullptr || host == nullptr)
            return;

        connectButtons (nameContent->confirmButton, nameContent->cancelButton, close);
        useDialogLookAndFeel (*host, *nameContent);
        focusAndSelectAll (nameContent->textEditor);
        nameContent->onSubmit = makeSubmitForwarder (host, *nameContent);
    };

    // Components are made on the message thread only; elsewhere nothing is shown.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto content = std::make_unique<PresetNameContent> (title, message, initialText);
    content->setSize (textDialogWidth, textDialogHeight);
    content->messageLabel.setFont (makeMontserratMediumFont (textDialogMessageFontHeight));

    showDialogInHost (&parent, std::move (content), std::move (onSetup), std::move (onResult));
}

void showConfirmDialog (juce::Component& parent, const juce::String& title, const juce::String& message,
                        const juce::String& okText, const juce::String& cancelText, ConfirmDialogCallback callback)
{
    DialogResultCallback onResult = [callback] (BreModalContent*, int result)
    {
        if (callback)
            callback (result);
    };

    DialogSetupCallback onSetup = [] (BreModalContent* content, juce::Component* host, CloseFunction close)
    {
        auto* confirmContent = dynamic_cast<ConfirmContent*> (content);

        if (confirmContent == nullptr || host == nullptr)
            return;

        connectButtons (confirmContent->okButton, confirmContent->cancelButton, close);
        useDialogLookAndFeel (*host, *confirmContent);
    };

    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    showDialogInHost (&parent, std::make_unique<ConfirmContent> (title, message, okText, cancelText),
                      std::move (onSetup), std::move (onResult));
}
void showNotice (juce::Component& parent, const juce::String& title, const juce::String& message)
{
    showConfirmDialog (parent, title, message, "OK", {}, [] (int) {});
}
} // namespace BreDialog

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace BreDialog
{
class BreModalContent;

/** Connects a content's buttons to the close function; called once after the host is shown. */
using DialogSetupCallback = std::function<void (BreModalContent* content, juce::Component* host, std::function<void (int)> close)>;

/** Receives the result (1 confirmed, 0 cancelled) while the content still exists. */
using DialogResultCallback = std::function<void (BreModalContent* content, int result)>;

/** Covers the whole editor with a translucent backdrop that swallows every click,
    shows one content centred on it, and turns Escape and Return into a result that
    is posted to onClose. The editor removes and deletes the host after the result. */
class EmbeddedDialogHost : public juce::Component,
                           public juce::Timer
{
public:
    EmbeddedDialogHost (std::unique_ptr<juce::Component> content, std::function<void (int)> onClose);
    ~EmbeddedDialogHost() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void focusGained (FocusChangeType cause) override;
    void timerCallback() override;

    /** Posts the result to onClose on the message thread, even from the message thread,
        so that a key press never deletes the host inside its own key handler. */
    void close (int result);

    juce::Component* getContent() const noexcept   { return content.get(); }

    static constexpr juce::uint32 backdropColour = 0x80000000;
    static constexpr int defaultContentWidth = 480;
    static constexpr int defaultContentHeight = 384;

private:
    juce::TextEditor* findTextField() const;

    std::unique_ptr<juce::Component> content;

public:
    std::function<void (int)> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

/** Shows the content in a new host on top of the editor's dialog stack. The first
    close (a button, Escape or Return) wins: onResult runs once with the content still
    alive, then the editor removes the host. The editor must be the plug-in editor;
    without it, without a message manager or off the message thread, the content is
    deleted and neither callback ever runs. */
void showDialogInHost (juce::Component* editor, std::unique_ptr<BreModalContent> content,
                       DialogSetupCallback onSetup, DialogResultCallback onResult);
} // namespace BreDialog

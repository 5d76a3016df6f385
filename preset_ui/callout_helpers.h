#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Small helpers shared by the preset menu and the A/B state menu, both framework
    call-out boxes launched with the editor as parent. */

/** A point given in `from`'s coordinates, in the coordinates of the box's parent
    (screen coordinates when the box has no parent). */
inline juce::Point<int> pointInCalloutParent (const juce::Component& from, const juce::Component& box, juce::Point<int> p)
{
    if (auto* parent = box.getParentComponent())
        return parent->getLocalPoint (&from, p);

    return from.localPointToGlobal (p);
}

/** Takes a call-out box off the screen now. The framework's dismiss() only posts this
    same work to the message loop, which leaves the box showing (and modal) for one more
    turn; the framework still deletes the box and its content on its own afterwards. */
inline void dismissCalloutNow (juce::CallOutBox& box)
{
    box.exitModalState (0);
    box.setVisible (false);
}

/** The menus' close functions work on the message thread only. Returns true when the
    caller is on it. Elsewhere posts `closeAgain` to it (unless the component is being
    destroyed) and returns false; the posted call does nothing once the component is
    gone. Without a message manager there is nothing to close: false. */
template <typename ComponentType>
bool isOnMessageThreadElsePost (ComponentType& component, bool isBeingDestroyed, void (ComponentType::*closeAgain)())
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return false;

    if (messageManager->isThisTheMessageThread())
        return true;

    if (! isBeingDestroyed)
    {
        juce::MessageManager::callAsync ([safeComponent = juce::Component::SafePointer<ComponentType> (&component), closeAgain]
        {
            if (auto* c = safeComponent.getComponent())
                (c->*closeAgain)();
        });
    }

    return false;
}

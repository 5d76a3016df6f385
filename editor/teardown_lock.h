#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Holds the message thread's lock through the whole destruction of a component
    that a host deletes off the message thread. A lock taken in the destructor's
    body ends with the body, but the members and base classes are destroyed after
    it, and they take themselves out of lists the message thread walks (timers,
    the desktop, listeners). Derived from first, this class is destroyed last and
    lets go of the lock only when nothing of the component is left. */
class TeardownLock
{
protected:
    TeardownLock() = default;
    ~TeardownLock() = default;

    /** Call first in the destructor: off the message thread, waits for its lock. */
    void lockMessageThreadForTeardown()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManager != nullptr && ! messageManager->isThisTheMessageThread() && ! messageThreadLock.has_value())
            messageThreadLock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> messageThreadLock;

    JUCE_DECLARE_NON_COPYABLE (TeardownLock)
};

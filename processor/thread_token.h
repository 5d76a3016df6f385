#pragma once

#include <cstdint>

// Names a thread for the life of the process; no other thread, not even one
// started after it ended, is ever given the same token. Thread ids cannot do
// this: the C library hands the id (and the stack) of a thread that has ended
// to the next thread it starts, so a new audio thread can carry the id of the
// message thread that made the processor. 0 names no thread.
using ThreadToken = std::uintptr_t;

// The calling thread's token, given to it on its first call. Giving one may
// allocate: call this on the message thread only, never during static
// initialisation. 0 if the system has no room for thread-specific data left.
ThreadToken claimThreadToken() noexcept;

// The token the calling thread has claimed, or 0 if it never claimed one (a
// new thread starts without, whatever id it gets). Neither locks nor
// allocates: safe on the audio thread.
ThreadToken currentThreadToken() noexcept;

#include "processor/thread_token.h"

#include <atomic>

// The token lives in a thread-specific data slot rather than a C++
// thread_local: in a plug-in loaded with dlopen, a thread's first touch of a
// thread_local may allocate (and lock) in the dynamic loader, and that first
// touch would be on the audio thread. Reading a thread-specific slot only
// reads the thread's own descriptor.
#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <pthread.h>
#endif

namespace
{
// One slot per loaded copy of the library, made when it loads (so before any
// processor exists) and given back when it unloads, as a host that scans
// plug-ins may load and unload it many times.
class TokenSlot
{
public:
    TokenSlot() noexcept
    {
       #if defined(_WIN32)
        index = TlsAlloc();
        isValid = index != TLS_OUT_OF_INDEXES;
       #else
        isValid = pthread_key_create (&key, nullptr) == 0;
       #endif
    }

    ~TokenSlot()
    {
        if (! isValid)
            return;

       #if defined(_WIN32)
        TlsFree (index);
       #else
        pthread_key_delete (key);
       #endif
    }

    TokenSlot (const TokenSlot&) = delete;
    TokenSlot& operator= (const TokenSlot&) = delete;

    ThreadToken get() const noexcept
    {
        if (! isValid)
            return 0;

       #if defined(_WIN32)
        return reinterpret_cast<ThreadToken> (TlsGetValue (index));
       #else
        return reinterpret_cast<ThreadToken> (pthread_getspecific (key));
       #endif
    }

    bool set (ThreadToken token) const noexcept
    {
        if (! isValid)
            return false;

       #if defined(_WIN32)
        return TlsSetValue (index, reinterpret_cast<LPVOID> (token)) != 0;
       #else
        return pthread_setspecific (key, reinterpret_cast<const void*> (token)) == 0;
       #endif
    }

private:
   #if defined(_WIN32)
    DWORD index = TLS_OUT_OF_INDEXES;
   #else
    pthread_key_t key {};
   #endif
    bool isValid = false;
};

const TokenSlot tokenSlot;
std::atomic<ThreadToken> lastTokenGiven { 0 };
} // namespace

ThreadToken claimThreadToken() noexcept
{
    if (const auto token = tokenSlot.get(); token != 0)
        return token;

    const auto token = lastTokenGiven.fetch_add (1, std::memory_order_relaxed) + 1;
    return tokenSlot.set (token) ? token : 0;
}

ThreadToken currentThreadToken() noexcept
{
    return tokenSlot.get();
}

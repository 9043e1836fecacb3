#include "platform/thread_end.h"

#include <limits.h>
#include <pthread.h>

#include <new>

namespace platform {

namespace {

struct Registration {
    ThreadEndCall call;
    void* argument;
    int rounds;
};

pthread_key_t key;
bool keyMade = false;

// The per-thread data's destructors run in rounds, as long as one of them
// sets data again (up to PTHREAD_DESTRUCTOR_ITERATIONS rounds). Setting ours
// again until the last round puts the call after every other destructor,
// whichever slot it has and in whatever round it runs.
void OnThreadEnd(void* data) {
    auto* registration = static_cast<Registration*>(data);
    if (++registration->rounds < PTHREAD_DESTRUCTOR_ITERATIONS && pthread_setspecific(key, registration) == 0) return;
    const Registration last = *registration;
    delete registration;
    last.call(last.argument);
}

void MakeKey() { keyMade = pthread_key_create(&key, OnThreadEnd) == 0; }

}  // namespace

bool CallAtThreadEnd(ThreadEndCall call, void* argument) {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, MakeKey);
    if (!keyMade || call == nullptr) return false;
    auto* registration = new (std::nothrow) Registration{call, argument, 0};
    if (registration == nullptr) return false;
    delete static_cast<Registration*>(pthread_getspecific(key));
    if (pthread_setspecific(key, registration) != 0) {
        delete registration;
        return false;
    }
    return true;
}

}  // namespace platform

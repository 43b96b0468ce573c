// What the statically linked C and C++ runtime takes from the process on the module's behalf,
// and gives back when the module unloads. A host loads and unloads plug-ins all day; every
// thread-local-storage index or block that stayed behind would be lost for good, and the
// process has about a thousand indexes.
#pragma once

#include <pthread.h>

namespace core {

// Remembers a mutex of the module's static storage that the threading library is about to
// set up on its first lock (it allocates the real lock then and never frees it unless the
// mutex is destroyed). Recorded mutexes are destroyed when the module unloads.
void RecordStaticMutex(pthread_mutex_t* mutex) noexcept;

}  // namespace core

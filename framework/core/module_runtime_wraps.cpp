// Stand-ins for two threading-library calls of the statically linked runtime, which the
// plug-in modules link with `--wrap` (plugins/CMakeLists.txt). Nothing else calls them.
//
// The library's own once-call records the calling thread in a thread record kept under a
// system TLS index that it never frees; the runtime runs a once-call at every load (to
// register its unwind tables), so each load cost one index. The system's once-initialisation
// does the same work without any per-thread record: a once-flag of the library (a long, 0
// before the call) has the size and the initial value of the system's INIT_ONCE.
#include <windows.h>

#include <pthread.h>

#include "framework/core/module_runtime.h"

namespace {

BOOL CALLBACK RunOnce(PINIT_ONCE, PVOID function, PVOID*) {
  reinterpret_cast<void (*)()>(function)();
  return TRUE;
}

}  // namespace

extern "C" {

int __real_pthread_mutex_lock(pthread_mutex_t* mutex);

int __wrap_pthread_once(pthread_once_t* once, void (*function)()) {
  static_assert(sizeof(pthread_once_t) == sizeof(INIT_ONCE));
  InitOnceExecuteOnce(reinterpret_cast<PINIT_ONCE>(once), RunOnce,
                      reinterpret_cast<PVOID>(function), nullptr);
  return 0;
}

// A statically initialised mutex holds a negative marker until its first lock allocates the
// real lock; the module destroys such mutexes of its own when it unloads.
int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
  if (reinterpret_cast<intptr_t>(*mutex) < 0) core::RecordStaticMutex(mutex);
  return __real_pthread_mutex_lock(mutex);
}

}  // extern "C"

// The module's per-thread storage and the release of what the runtime holds at unload.
//
// GCC on this target keeps `thread_local` (its own, and the C++ runtime's exception globals)
// in emulated thread-local storage. The runtime's version keeps it under a threading-library
// key and never gives the key, the per-thread blocks or the library's thread record back: each
// load and unload of a module lost one system TLS index and the blocks with it. These
// definitions take the runtime's place (the linker takes a symbol from an archive only when
// nothing defined it before): one system index, per-thread blocks on a list, freed when their
// thread ends and, all of them with the index, when the module unloads.
#include "framework/core/module_runtime.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/win/module.h"

namespace __gnu_cxx {
// The C++ runtime's release of its exception emergency pool (about 19 KB, taken at load).
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace core {
namespace {

// The layout the compiler gives every thread-local variable.
struct EmulatedObject {
  uintptr_t size;
  uintptr_t align;
  union {
    uintptr_t offset;  // 1-based slot number once assigned, 0 before
    void* pointer;
  } loc;
  void* initial;  // the initial image, or null for all zeros
};

// One thread's variables: slot i holds the variable whose offset is i + 1.
struct ThreadBlock {
  ThreadBlock* previous;
  ThreadBlock* next;
  uintptr_t count;
  void* slots[1];
};

// Plain data with static initial values: usable before any constructor has run and after
// every destructor, and by any thread. The lock is never held while calling out.
SRWLOCK lock = SRWLOCK_INIT;
DWORD index = TLS_OUT_OF_INDEXES;
uintptr_t last_offset = 0;
ThreadBlock* blocks = nullptr;
constexpr int kMaxStaticMutexes = 64;
pthread_mutex_t* static_mutexes[kMaxStaticMutexes];
int static_mutex_count = 0;

class LockGuard {
 public:
  LockGuard() { AcquireSRWLockExclusive(&lock); }
  ~LockGuard() { ReleaseSRWLockExclusive(&lock); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
};

void Unlink(ThreadBlock* block) {
  if (block->previous) {
    block->previous->next = block->next;
  } else {
    blocks = block->next;
  }
  if (block->next) block->next->previous = block->previous;
}

void Link(ThreadBlock* block) {
  block->previous = nullptr;
  block->next = blocks;
  if (blocks) blocks->previous = block;
  blocks = block;
}

// Each variable's storage is over-allocated for its alignment; the allocation's own address
// sits in the word before the aligned storage.
void* NewVariable(const EmulatedObject& object) {
  const uintptr_t align = object.align > sizeof(void*) ? object.align : sizeof(void*);
  auto* raw =
      static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, object.size + align + sizeof(void*)));
  if (!raw) std::abort();  // as the runtime's own version does: there is no way to report it
  const uintptr_t at =
      (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
  void* storage = reinterpret_cast<void*>(at);
  static_cast<void**>(storage)[-1] = raw;
  if (object.initial) {
    std::memcpy(storage, object.initial, object.size);
  } else {
    std::memset(storage, 0, object.size);
  }
  return storage;
}

void FreeBlock(ThreadBlock* block) {
  for (uintptr_t i = 0; i < block->count; ++i) {
    if (block->slots[i]) HeapFree(GetProcessHeap(), 0, static_cast<void**>(block->slots[i])[-1]);
  }
  HeapFree(GetProcessHeap(), 0, block);
}

uintptr_t AssignOffset(EmulatedObject& object) {
  uintptr_t offset = __atomic_load_n(&object.loc.offset, __ATOMIC_ACQUIRE);
  if (offset != 0) return offset;
  LockGuard guard;
  offset = object.loc.offset;
  if (offset == 0) {
    if (index == TLS_OUT_OF_INDEXES) {
      index = TlsAlloc();
      if (index == TLS_OUT_OF_INDEXES) std::abort();
    }
    offset = ++last_offset;
    __atomic_store_n(&object.loc.offset, offset, __ATOMIC_RELEASE);
  }
  return offset;
}

// The calling thread's block, grown to hold at least `offset` slots.
ThreadBlock* BlockFor(uintptr_t offset) {
  auto* block = static_cast<ThreadBlock*>(TlsGetValue(index));
  if (block && block->count >= offset) return block;
  const uintptr_t count = offset + 8;
  auto* grown = static_cast<ThreadBlock*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadBlock) + count * sizeof(void*)));
  if (!grown) std::abort();
  grown->count = count;
  {
    LockGuard guard;
    if (block) {
      std::memcpy(grown->slots, block->slots, block->count * sizeof(void*));
      Unlink(block);
    }
    Link(grown);
  }
  if (block) HeapFree(GetProcessHeap(), 0, block);
  TlsSetValue(index, grown);
  return grown;
}

// A thread that ends takes its variables with it.
void ReleaseThisThread() {
  if (index == TLS_OUT_OF_INDEXES) return;
  auto* block = static_cast<ThreadBlock*>(TlsGetValue(index));
  if (!block) return;
  TlsSetValue(index, nullptr);
  {
    LockGuard guard;
    Unlink(block);
  }
  FreeBlock(block);
}

// Runs last of all the module's unload work (see RegisterRelease): the static destructors
// and the runtime's own unload steps, which may still use per-thread variables and locks,
// are over. A program keeps all of it until the process ends, which frees it anyway.
void ReleaseRuntime() {
  if (GetModuleHandleW(nullptr) == win::ThisModule()) return;
  {
    LockGuard guard;
    while (blocks) {
      ThreadBlock* block = blocks;
      Unlink(block);
      FreeBlock(block);
    }
    // Freeing the index empties it in every thread, so no thread keeps a dangling block.
    if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
    index = TLS_OUT_OF_INDEXES;
  }
  for (int i = 0; i < static_mutex_count; ++i) pthread_mutex_destroy(static_mutexes[i]);
  static_mutex_count = 0;
  __gnu_cxx::__freeres();
}

// Unload runs the exit functions in reverse order of registration. Registered from the C
// initialisers, which run before any C++ constructor, this one comes after everything the
// constructors registered, the runtime's removal of its unwind tables among them.
int RegisterRelease() {
  atexit(ReleaseRuntime);
  return 0;
}

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH) ReleaseThisThread();
}

}  // namespace

void RecordStaticMutex(pthread_mutex_t* mutex) noexcept {
  // Only the module's own static storage: a mutex elsewhere has an owner that destroys it.
  HMODULE holder = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(mutex), &holder) ||
      holder != win::ThisModule())
    return;
  LockGuard guard;
  for (int i = 0; i < static_mutex_count; ++i)
    if (static_mutexes[i] == mutex) return;
  if (static_mutex_count < kMaxStaticMutexes) static_mutexes[static_mutex_count++] = mutex;
}

}  // namespace core

extern "C" {

// The compiler's entry points of emulated thread-local storage (declared by the compiler
// itself, hence the untyped parameters).
void* __emutls_get_address(void* object) {
  auto& variable = *static_cast<core::EmulatedObject*>(object);
  const uintptr_t offset = core::AssignOffset(variable);
  core::ThreadBlock* block = core::BlockFor(offset);
  void*& slot = block->slots[offset - 1];
  if (!slot) slot = core::NewVariable(variable);
  return slot;
}

void __emutls_register_common(void* object, unsigned size, unsigned align, void* initial) {
  auto& variable = *static_cast<core::EmulatedObject*>(object);
  if (variable.size < size) {
    variable.size = size;
    variable.initial = nullptr;
  }
  if (variable.align < align) variable.align = align;
  if (initial && size == variable.size) variable.initial = initial;
}

// Picked up by the C runtime's start-up (C initialisers) and by the system loader (thread
// callbacks) through their sections.
__attribute__((section(".CRT$XIY"),
               used)) int (*const plu_register_runtime_release)() = core::RegisterRelease;
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK plu_thread_storage_callback =
    core::OnThreadEvent;

}  // extern "C"

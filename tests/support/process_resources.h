// What a process has left of the resources a module could keep after it unloads: free
// thread-local-storage indexes, heap bytes in use and committed private memory.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace testsupport {

// Free indexes, counted by taking them all and giving them back.
inline int FreeTlsIndexes() {
  std::vector<DWORD> taken;
  for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
  for (DWORD index : taken) TlsFree(index);
  return static_cast<int>(taken.size());
}

// Bytes in use in every heap of the process: what a module's allocations leave behind,
// finer than the committed pages.
inline size_t HeapBytesInUse() {
  HANDLE heaps[128];
  const DWORD count = GetProcessHeaps(128, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < count && i < 128; ++i) {
    PROCESS_HEAP_ENTRY entry = {};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

// Committed private memory of the process.
inline size_t PrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (auto* at = static_cast<char*>(nullptr);
       VirtualQuery(at, &info, sizeof info) == sizeof info;) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    char* next = static_cast<char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return total;
}

}  // namespace testsupport

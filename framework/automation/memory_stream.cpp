// The memory stream over a movable, locked global-heap block.
#include "framework/automation/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/whole_file.h"

namespace automation {

// The block is unlocked before a scoped owner takes the handle for the rest of the block.
TMyMemoryStream::~TMyMemoryStream() {
  if (handle_) {
    GlobalUnlock(handle_);
    win::ScopedHglobal owner(handle_);
  }
}

// Negative or unchanged sizes are ignored, zero releases the block, the first nonzero size
// allocates, and any other size reallocates; the block stays locked between calls, with its
// address in memory_.
void TMyMemoryStream::SetCapacity(int32_t n) {
  if (n < 0 || n == capacity_) return;
  if (n == 0) {
    GlobalUnlock(handle_);
    win::ScopedHglobal owner(handle_);
    handle_ = nullptr;
    memory_ = nullptr;
  } else if (!handle_) {
    win::ScopedHglobal fresh(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n));
    if (!fresh) win::ThrowLastError(L"GlobalAlloc");
    void* memory = GlobalLock(fresh.Get());
    if (!memory) win::ThrowLastError(L"GlobalLock");
    // The handle leaves the scoped owner only once the lock succeeded, so a failed GlobalLock
    // leaves the fresh block to that owner.
    handle_ = fresh.Release();
    memory_ = memory;
  } else {
    // The lock is dropped so GlobalReAlloc may move the movable block.
    GlobalUnlock(handle_);
    HGLOBAL moved = GlobalReAlloc(handle_, n, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!moved) {
      // The error code is saved because GlobalLock can change the last error before ThrowLastError
      // reads it.
      DWORD error = GetLastError();
      memory_ = GlobalLock(handle_);  // the old block is still ours and still valid
      SetLastError(error);
      win::ThrowLastError(L"GlobalReAlloc");
    }
    handle_ = moved;
    memory_ = GlobalLock(handle_);
    if (!memory_) win::ThrowLastError(L"GlobalLock");
  }
  capacity_ = n;
  // Shrinking cuts the size too, e.g. size 100 with n 40 leaves size 40; position_ is not clipped.
  size_ = std::min(size_, n);
}

void TMyMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

// Seeking past the end grows capacity and extends size_ over bytes never written.
void TMyMemoryStream::Seek(int32_t p) {
  if (p < 0) return;
  if (p > capacity_) SetCapacity(p);
  position_ = p;
  if (p > size_) size_ = p;
}

int32_t TMyMemoryStream::Write(const void* bytes, int32_t n) {
  if (n <= 0) return 0;
  // Summed in 64 bits so position_ plus n cannot wrap before the limit check.
  int64_t end = int64_t{position_} + n;
  if (end > std::numeric_limits<int32_t>::max())
    services::RaiseText(L"TMyMemoryStream - превышен размер потока.");
  if (capacity_ < end) {
    // Growth is at least kGrowthStep, capped at the int32 maximum: capacity 100 and end 120 give
    // 100 plus the larger of 20 and kGrowthStep.
    int64_t grow = std::max<int64_t>(end - capacity_, kGrowthStep);
    int64_t wanted = std::min<int64_t>(int64_t{capacity_} + grow,
                                       std::numeric_limits<int32_t>::max());
    SetCapacity(static_cast<int32_t>(wanted));
  }
  std::memcpy(static_cast<char*>(memory_) + position_, bytes, n);
  position_ = static_cast<int32_t>(end);
  size_ = std::max(size_, position_);
  return n;
}

int32_t TMyMemoryStream::Read(void* bytes, int32_t n) {
  if (position_ < 0 || n <= 0) return 0;
  // A read asking past size_ raises instead of returning fewer bytes, after dumping the contents
  // to a file.
  if (int64_t{size_} < int64_t{position_} + n) {
    try {
      DumpToFile(L"C:\\Buffer" + std::to_wstring(position_) + L".txt");
    } catch (...) {
      // The dump only helps diagnosis; the read error below is what the caller must see.
    }
    services::RaisePlain(L"Ошибка чтения потока. Pos=" + std::to_wstring(position_) +
                         L" Size=" + std::to_wstring(size_) + L" Count=" + std::to_wstring(n));
  }
  int32_t count = std::min(n, size_ - position_);
  if (count <= 0) return 0;
  std::memcpy(bytes, static_cast<const char*>(memory_) + position_, count);
  position_ += count;
  return count;
}

void TMyMemoryStream::DumpToFile(const std::wstring& file_name) const {
  // A negative size writes nothing.
  win::WriteWholeFile(file_name, memory_, size_ > 0 ? static_cast<size_t>(size_) : 0);
}

}  // namespace automation

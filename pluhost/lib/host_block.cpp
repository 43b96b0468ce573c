// The host's parameter blocks and the class table through which anyone destroys them.
#include "pluhost/lib/host_block.h"

#include <objbase.h>

#include <cstring>

#include "framework/config/value_kinds.h"
#include "framework/win/com_ptr.h"

namespace pluhost {
namespace {

using Destructor = void(__attribute__((regparm(2))) *)(void* object, int32_t flag);

// Declared ahead so that the class table below can hold its address.
void __attribute__((regparm(2))) DestroyHostBlock(void* object, int32_t flag);

// A class table as the host lays it out: the object's first word points at `first_slot`;
// the word 44 bytes before it addresses the class name, the word 4 bytes before it is the
// destructor.
struct ClassTable {
  // Eleven words come before first_slot. Counting back from first_slot, word -11 is words[0], the
  // name, and word -1 is words[10], the destructor; DestroyBlock and ClassNameOf read them at
  // those offsets.
  const void* words[11];
  const void* first_slot;
};

const char kClassName[] = "\x07TParams";

const ClassTable kHostBlockClass = {
    {kClassName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     reinterpret_cast<const void*>(&DestroyHostBlock)},
    nullptr};

// A host string is freed through FreeHostString, which steps back over its header, and the slot is
// then reset to empty; any other value goes to VariantClear.
void ClearValue(VARIANT& v) {
  // An 8-bit host string belongs to whoever made it; the host's own are freed here.
  if (v.vt == config::kVtHostString) {
    FreeHostString(static_cast<char*>(v.byref));
    VariantInit(&v);
  } else {
    VariantClear(&v);
  }
}

// Blocks chained through Next are destroyed first, each through its own class table. All
// kBlockCapacity slots are cleared, not only the used ones; this works because unused slots were
// zeroed at creation and so read as empty. The storage is freed only when the block owns it.
void __attribute__((regparm(2))) DestroyHostBlock(void* object, int32_t) {
  auto* block = static_cast<HostBlock*>(object);
  if (!block) return;
  DestroyBlock(block->Next);
  if (block->Storage && block->OwnsStorage) {
    for (UINT i = 0; i < kBlockCapacity; ++i) ClearValue(block->Storage->rgvarg[i]);
    CoTaskMemFree(block->Storage->rgvarg);
    CoTaskMemFree(block->Storage);
  }
  VariantClear(&block->Source);
  VariantClear(&block->Description);
  win::ComPtr<IUnknown>::Adopt(block->EventSupport);  // the block's reference goes with it
  FreeHostString(block->Name);
  CoTaskMemFree(block);
}

}  // namespace

// The text is preceded by an 8-byte header of two 32-bit words, 1 and the length, and followed by
// a null; the returned pointer points past the header. "abc" takes 12 bytes, and the caller gets
// raw + 8. An empty text, or a failed allocation, gives nullptr.
char* NewHostString(std::string_view text) {
  if (text.empty()) return nullptr;
  auto* raw = static_cast<char*>(CoTaskMemAlloc(8 + text.size() + 1));
  if (!raw) return nullptr;
  int32_t header[2] = {1, static_cast<int32_t>(text.size())};
  std::memcpy(raw, header, sizeof header);
  std::memcpy(raw + 8, text.data(), text.size());
  raw[8 + text.size()] = '\0';
  return raw + 8;
}

// Takes only pointers from NewHostString: the start of the allocation is the header 8 bytes back.
void FreeHostString(char* text) noexcept {
  if (text) CoTaskMemFree(text - 8);
}

HostBlock* NewHostBlock(std::wstring_view name) {
  auto* block = static_cast<HostBlock*>(CoTaskMemAlloc(sizeof(HostBlock)));
  if (!block) return nullptr;
  // Zeroing first leaves every pointer null and every flag off before any field is set.
  std::memset(block, 0, sizeof *block);
  // ClassRef points at first_slot, not at the table's start, so the destructor and the name sit at
  // negative offsets from it.
  block->ClassRef = &kHostBlockClass.first_slot;
  VariantInit(&block->Source);
  VariantInit(&block->Description);
  auto* record = static_cast<DISPPARAMS*>(CoTaskMemAlloc(sizeof(DISPPARAMS)));
  auto* values = static_cast<VARIANT*>(CoTaskMemAlloc(sizeof(VARIANT) * kBlockCapacity));
  // If either allocation fails, all three are freed and no block is returned.
  if (!record || !values) {
    CoTaskMemFree(record);
    CoTaskMemFree(values);
    CoTaskMemFree(block);
    return nullptr;
  }
  std::memset(values, 0, sizeof(VARIANT) * kBlockCapacity);
  std::memset(record, 0, sizeof *record);
  record->rgvarg = values;
  block->Storage = record;
  block->OwnsStorage = 1;
  // The name is stored in the ANSI code page as a host string; an empty name leaves Name null.
  if (!name.empty()) {
    int n = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string ansi(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), ansi.data(), n,
                        nullptr, nullptr);
    block->Name = NewHostString(ansi);
  }
  return block;
}

// The destructor is found through the block's own class table, as the word before the slot that
// ClassRef points at, and is called with flag 1. For a block from NewHostBlock that destructor is
// DestroyHostBlock.
void DestroyBlock(HostBlock* block) noexcept {
  if (!block) return;
  auto table = static_cast<const void* const*>(block->ClassRef);
  auto destructor = reinterpret_cast<Destructor>(const_cast<void*>(table[-1]));
  destructor(block, 1);
}

// The values are laid out as 0, the empty result; 1, the member name as a BSTR; and 2, the call
// kind as an integer.
HostBlock* NewCallBlock(std::wstring_view member, CallKind kind) {
  HostBlock* block = NewHostBlock();
  if (!block) return nullptr;
  VARIANT v;
  VariantInit(&v);
  AddValue(block, v);  // value 0: the result
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(member.data(), static_cast<UINT>(member.size()));
  AddValue(block, v);
  // AddValue stored its own copy, so the local BSTR is freed here.
  VariantClear(&v);
  v.vt = VT_I4;
  v.lVal = static_cast<LONG>(kind);
  AddValue(block, v);
  return block;
}

// Copies the value into the next free slot. A missing block or storage, a full block, or a failed
// copy returns false and leaves the count unchanged.
bool AddValue(HostBlock* block, const VARIANT& value) {
  if (!block || !block->Storage || block->Storage->cArgs >= kBlockCapacity) return false;
  VARIANT& slot = block->Storage->rgvarg[block->Storage->cArgs];
  VariantInit(&slot);
  if (FAILED(VariantCopy(&slot, const_cast<VARIANT*>(&value)))) return false;
  ++block->Storage->cArgs;
  return true;
}

int ValueCount(const HostBlock* block) {
  return block && block->Storage ? static_cast<int>(block->Storage->cArgs) : 0;
}

// Returns null for any index outside 0 to count - 1.
const VARIANT* ValueAt(const HostBlock* block, int i) {
  if (i < 0 || i >= ValueCount(block)) return nullptr;
  return &block->Storage->rgvarg[i];
}

// The object's first word addresses the slot after the table's words, and eleven words back is the
// class name. Its first byte is the length, followed by that many characters, so no terminator is
// read.
std::string ClassNameOf(const void* object) {
  if (!object) return {};
  auto table = *static_cast<const void* const* const*>(object);
  auto name = static_cast<const unsigned char*>(table[-11]);
  if (!name) return {};
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

}  // namespace pluhost

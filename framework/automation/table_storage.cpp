// The value table storage file and the raw byte-table file.
#include "framework/automation/table_storage.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "framework/automation/checksum.h"
#include "framework/automation/value_encoding.h"
#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/scoped_variant.h"
#include "framework/win/whole_file.h"

namespace automation {
namespace {

constexpr char kMagic[] = "SaFeArRaY";
constexpr uint8_t kMagicLength = 9;

constexpr wchar_t kPackFailed[] = L"Ошибка при упаковке";
constexpr wchar_t kBadFileSize[] = L"Хранилище повреждено - неверный размер файла";
constexpr wchar_t kNotStorage[] = L"Файл не является хранилищем ISafeArray";
constexpr wchar_t kBadVersion[] = L"Неверная версия хранилища";
constexpr wchar_t kBadChecksum[] = L"Хранилище повреждено - неверная контрольная сумма данных";
constexpr wchar_t kUnpackFailed[] = L"Ошибка распаковки данных";
constexpr wchar_t kNotTable[] = L"Хранилище не содержит двумерного массива значений";

// The storage file's header as it lies on disk, little-endian and unaligned; the packed
// payload follows it.
#pragma pack(push, 1)
struct StorageHeader {
  uint8_t MagicLength;   // 9: a short string's length byte
  char Magic[9];         // "SaFeArRaY", no terminating zero
  uint8_t Version;       // kStorageVersion; later versions are refused
  double SavedAt;        // local time of the save as an OLE date; nothing reads it back
  uint32_t Checksum;     // StorageChecksum of the packed payload
  uint32_t FileSize;     // the whole file, header included
  uint32_t PayloadSize;  // the payload before packing
};
#pragma pack(pop)

static_assert(sizeof(StorageHeader) == kStorageHeaderSize);
static_assert(offsetof(StorageHeader, Magic) == 1);
static_assert(offsetof(StorageHeader, Version) == 10);
static_assert(offsetof(StorageHeader, SavedAt) == 11);
static_assert(offsetof(StorageHeader, Checksum) == 19);
static_assert(offsetof(StorageHeader, FileSize) == 23);
static_assert(offsetof(StorageHeader, PayloadSize) == 27);

bool IsTwoDimensionalVariants(SAFEARRAY* psa) {
  VARTYPE vt = VT_EMPTY;
  return psa && SafeArrayGetDim(psa) == 2 && SUCCEEDED(SafeArrayGetVartype(psa, &vt)) &&
         vt == VT_VARIANT;
}

}  // namespace

void SaveTableToFile(SAFEARRAY* table, std::wstring_view file_name) {
  std::vector<uint8_t> payload;
  VARIANT shown;
  VariantInit(&shown);
  shown.vt = VT_ARRAY | VT_VARIANT;
  shown.parray = table;
  WriteValue(payload, shown);

  // A payload that does not shrink (short or random texts) needs zlib's bound, not its size.
  uLong size = static_cast<uLong>(payload.size());
  uLong bound = compressBound(size);
  std::vector<uint8_t> file(kStorageHeaderSize + bound);
  uLongf packed = bound;
  if (compress2(file.data() + kStorageHeaderSize, &packed, payload.data(), size, 9) != Z_OK)
    services::RaisePlain(kPackFailed);
  file.resize(kStorageHeaderSize + packed);

  SYSTEMTIME now;
  GetLocalTime(&now);
  double saved_at = 0;
  SystemTimeToVariantTime(&now, &saved_at);

  StorageHeader header = {};
  header.MagicLength = kMagicLength;
  std::memcpy(header.Magic, kMagic, kMagicLength);
  header.Version = kStorageVersion;
  header.SavedAt = saved_at;
  header.Checksum = StorageChecksum(file.data() + kStorageHeaderSize, packed);
  header.FileSize = static_cast<uint32_t>(file.size());
  header.PayloadSize = static_cast<uint32_t>(size);
  std::memcpy(file.data(), &header, sizeof(header));
  win::WriteWholeFile(std::wstring(file_name), file.data(), file.size());
}

bool LoadTableFromFile(std::wstring_view file_name, win::ScopedSafearray* contents) {
  std::wstring name(file_name);
  if (!win::IsExistingFile(name)) return false;
  const std::string file = win::ReadWholeFile(name);
  const uint64_t size = file.size();
  if (size < kStorageHeaderSize) services::RaisePlain(kBadFileSize);
  StorageHeader header;
  std::memcpy(&header, file.data(), sizeof(header));
  if (header.FileSize != size) services::RaisePlain(kBadFileSize);
  if (header.MagicLength != kMagicLength || std::memcmp(header.Magic, kMagic, kMagicLength) != 0)
    services::RaisePlain(kNotStorage);
  if (header.Version > kStorageVersion) services::RaisePlain(kBadVersion);

  const std::string_view packed(file.data() + kStorageHeaderSize,
                                static_cast<size_t>(size - kStorageHeaderSize));
  if (StorageChecksum(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()) !=
      header.Checksum)
    services::RaisePlain(kBadChecksum);

  // Deflate shrinks by at most about 1:1032; a declared size beyond that is damage and must
  // not reach the allocator.
  uint32_t declared = header.PayloadSize;
  if (declared == 0 || declared / 1040 > packed.size()) services::RaisePlain(kUnpackFailed);
  std::vector<uint8_t> payload(declared);
  uLongf unpacked = declared;
  if (uncompress(payload.data(), &unpacked, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    services::RaisePlain(kUnpackFailed);

  // The payload is decoded where it lies, and the table takes over the array it holds: a
  // large table is built once, not built and then copied.
  win::ScopedVariant value;
  ReadTopValue(payload.data(), unpacked, value.Ptr());
  if (value.Type() != (VT_ARRAY | VT_VARIANT) || !IsTwoDimensionalVariants(value.Get().parray))
    services::RaisePlain(kNotTable);
  win::ScopedSafearray loaded = win::ScopedSafearray::Adopt(value.Release().parray);
  // Another writer may have stored indexes that do not start at 0. Every table counts its
  // rows and columns from 0 (a count is the upper bound plus one), so such a table would
  // report cells it does not have, or a negative count. Its cells are kept, in order, under
  // 0-based indexes: the bounds are only where the numbering starts, and refusing the file
  // would lose data a reader can use. The array is new, ours alone and unlocked, so its
  // descriptor may be changed in place; the cells do not move.
  for (USHORT k = 0; k < loaded.Get()->cDims; ++k) loaded.Get()->rgsabound[k].lLbound = 0;
  *contents = std::move(loaded);
  return true;
}

bool SaveTableToStreamFile(SAFEARRAY* table, std::wstring_view file_name) {
  VARTYPE vt = VT_EMPTY;
  if (!table || SafeArrayGetDim(table) != 2 || FAILED(SafeArrayGetVartype(table, &vt)) ||
      vt != VT_UI1 || SafeArrayGetElemsize(table) != 1)
    return false;
  win::SafearrayAccess<uint8_t> bytes(table, 2, VT_UI1);
  size_t size = static_cast<size_t>(bytes.Count(1)) * static_cast<size_t>(bytes.Count(2));
  win::WriteWholeFile(std::wstring(file_name), bytes.Data(), size);
  return true;
}

bool LoadTableFromStreamFile(std::wstring_view file_name, win::ScopedSafearray* contents) {
  std::wstring name(file_name);
  if (!win::IsExistingFile(name)) return false;
  const std::string file = win::ReadWholeFile(name);
  SAFEARRAYBOUND bounds[2] = {{1, 0}, {static_cast<ULONG>(file.size()), 0}};
  win::ScopedSafearray array = win::ScopedSafearray::Adopt(SafeArrayCreate(VT_UI1, 2, bounds));
  if (!array.Get()) win::ThrowHresult(E_OUTOFMEMORY, L"SafeArrayCreate");
  if (!file.empty()) {
    win::SafearrayAccess<uint8_t> bytes(array.Get(), 2, VT_UI1);
    std::memcpy(bytes.Data(), file.data(), file.size());
  }
  *contents = std::move(array);
  return true;
}

}  // namespace automation

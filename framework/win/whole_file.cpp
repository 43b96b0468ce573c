// Whole-file reads and writes through the Win32 file API.
#include "framework/win/whole_file.h"

#include <windows.h>

#include <cstdint>

#include "framework/win/hresult_error.h"
#include "framework/win/scoped_handle.h"

namespace win {
namespace {

// Builds the text shared by every file failure: the action, the quoted name and the system's text
// for the error code.
std::wstring FileErrorText(const wchar_t* what, const std::wstring& name, DWORD error) {
  return std::wstring(what) + L" \"" + name + L"\": " + SystemMessage(error);
}

// The error code is taken before the message is built, so the code reported is the one the failed
// call left.
[[noreturn]] void RaiseFileError(const wchar_t* what, const std::wstring& name) {
  DWORD error = GetLastError();
  ThrowText(FileErrorText(what, name, error));
}

// Empty when every byte was written, else the failure's message.
std::wstring WriteAllOrFailure(HANDLE file, const std::wstring& name, const void* data,
                               size_t size) {
  // Writes in chunks of at most 0x10000000 bytes because WriteFile takes a DWORD count. For
  // example, 0x30000000 bytes go out as three chunks when each is written whole.
  auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr))
      return FileErrorText(L"Не удалось записать файл", name, GetLastError());
    // A successful call that wrote nothing would otherwise loop forever, so it ends the write with
    // a message that carries no system reason.
    if (written == 0) return L"Не удалось записать файл \"" + name + L"\"";
    p += written;
    size -= written;
  }
  return {};
}

// The raising form of WriteAllOrFailure, used by the writers that throw.
void WriteAll(HANDLE file, const std::wstring& name, const void* data, size_t size) {
  const std::wstring failure = WriteAllOrFailure(file, name, data, size);
  if (!failure.empty()) ThrowText(failure);
}

}  // namespace

// The message shows the name only up to the NUL, which is the part the system would have used.
void CheckFileName(std::wstring_view name) {
  const size_t nul = name.find(L'\0');
  if (nul == std::wstring_view::npos) return;
  ThrowText(L"Имя файла содержит нулевой символ: \"" + std::wstring(name.substr(0, nul)) +
            L"\"");
}

// Any failure of GetFileAttributesW, a missing path included, gives false, and so does a folder.
bool IsExistingFile(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::wstring& name) {
  CheckFileName(name);
  // Only other readers may share the file while it is open, so no writer can change its length
  // between sizing and reading.
  ScopedFileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) RaiseFileError(L"Не удалось открыть файл", name);
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.Get(), &length)) RaiseFileError(L"Не удалось открыть файл", name);
  // A 32-bit process cannot hold a file of 2 GB or more in one block.
  if (length.QuadPart < 0 || length.QuadPart >= 0x7FFFFFFF)
    ThrowText(L"Файл \"" + name + L"\" слишком велик");
  // The string is sized to the whole file at once. Since the length stays below 0x7FFFFFFF, the
  // DWORD cast in the loop never truncates.
  std::string bytes(static_cast<size_t>(length.QuadPart), '\0');
  char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), p, static_cast<DWORD>(left), &got, nullptr))
      RaiseFileError(L"Не удалось прочитать файл", name);
    if (got == 0) break;  // the file shrank under us: keep what was there
    p += got;
    left -= got;
  }
  // Drops the unfilled tail when reading stopped early. After a full read left is 0 and the size
  // is unchanged.
  bytes.resize(bytes.size() - left);
  return bytes;
}

void WriteWholeFile(const std::wstring& name, const void* data, size_t size) {
  CheckFileName(name);
  // CREATE_ALWAYS truncates an existing file before writing, so a failure partway leaves a partial
  // file; WriteFileAtomically is the form that avoids this.
  ScopedFileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) RaiseFileError(L"Не удалось создать файл", name);
  WriteAll(file.Get(), name, data, size);
}

bool TryWriteWholeFile(const std::wstring& name, const void* data, size_t size,
                       std::wstring& failure) {
  // The same open as WriteWholeFile, with the system's reason returned through failure instead of
  // raised.
  ScopedFileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    failure = FileErrorText(L"Не удалось создать файл", name, GetLastError());
    return false;
  }
  // A complete write yields an empty text, so failure is also cleared when the result is true.
  failure = WriteAllOrFailure(file.Get(), name, data, size);
  return failure.empty();
}

void WriteFileAtomically(const std::wstring& name, const void* data, size_t size) {
  CheckFileName(name);
  // The process id keeps two processes writing the same target from sharing one temporary file.
  // For example, process 1234 writing data.ini uses data.ini.tmp1234.
  std::wstring temporary = name + L".tmp" + std::to_wstring(GetCurrentProcessId());
  {
    ScopedFileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseFileError(L"Не удалось создать файл", temporary);
    try {
      WriteAll(file.Get(), temporary, data, size);
      if (!FlushFileBuffers(file.Get())) RaiseFileError(L"Не удалось записать файл", temporary);
    } catch (...) {
      file.Reset();
      DeleteFileW(temporary.c_str());
      throw;
    }
  }
  // The inner block has already closed the temporary file, which the rename needs.
  // MOVEFILE_WRITE_THROUGH returns only once the move is flushed to disk.
  if (!MoveFileExW(temporary.c_str(), name.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // The rename's error is saved around the cleanup delete and restored, so RaiseFileError
    // reports why the rename failed and not the delete's result.
    DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    SetLastError(error);
    RaiseFileError(L"Не удалось заменить файл", name);
  }
}

void AppendToFile(const std::wstring& name, const void* data, size_t size) {
  // With FILE_APPEND_DATA as the only access, every write goes to the current end of the file, so
  // concurrent appenders do not overwrite each other. OPEN_ALWAYS creates a missing file.
  ScopedFileHandle file(CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) RaiseFileError(L"Не удалось открыть файл", name);
  WriteAll(file.Get(), name, data, size);
}

}  // namespace win

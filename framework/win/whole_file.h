// Files read and written whole: the one place that opens, sizes, reads and writes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// Raises 20000 when the name holds a NUL character. The system reads a name only up to its
// first NUL, so such a name would open a file the caller did not name; every name that
// arrives from a caller as a counted text passes here before it reaches the system.
void CheckFileName(std::wstring_view name);

// True for an existing file (not a folder).
bool IsExistingFile(const std::wstring& name);

// The file's bytes. Failures (missing, unreadable, larger than the address space can hold)
// raise 20000 with the file's name and the system's reason.
std::string ReadWholeFile(const std::wstring& name);

// Creates or truncates the file and writes the bytes.
void WriteWholeFile(const std::wstring& name, const void* data, size_t size);

// The same without raising: false, with the message WriteWholeFile would raise, for a caller
// whose own result reports the failure.
bool TryWriteWholeFile(const std::wstring& name, const void* data, size_t size,
                       std::wstring& failure);

// Writes the bytes to a temporary file beside the target and renames it over the target, so
// that a reader (or a crash mid-write) sees the old file or the new one, never half of it.
void WriteFileAtomically(const std::wstring& name, const void* data, size_t size);

// Appends the bytes at the end of the file, creating it when missing. Other processes may read,
// append to or delete the file meanwhile (a log that a tool shows or clears).
void AppendToFile(const std::wstring& name, const void* data, size_t size);

}  // namespace win

// The value table storage file ("SaFeArRaY" header and a zlib-compressed payload of the value
// encoding) and the raw byte-table file.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string_view>

#include "framework/automation/memory_stream.h"
#include "framework/automation/value_encoding.h"
#include "framework/win/scoped_safearray.h"

namespace automation {

// The storage file's header (laid out in table_storage.cpp) and the version this code writes.
inline constexpr size_t kStorageHeaderSize = 31;
inline constexpr uint8_t kStorageVersion = 1;

// Saves a table's array (rows in dimension 1, columns in dimension 2) to the storage file,
// replacing an existing file. Raises with the message of the failure.
void SaveTableToFile(SAFEARRAY* table, std::wstring_view file_name);
// Loads the storage file into a new variant array for the table to adopt. False, with
// nothing loaded, when the file does not exist; raises when it cannot be read back.
bool LoadTableFromFile(std::wstring_view file_name, win::ScopedSafearray* contents);

// Writes the element bytes of a table of bytes (rows x columns); false, touching no file,
// when the array does not hold bytes in two dimensions.
bool SaveTableToStreamFile(SAFEARRAY* table, std::wstring_view file_name);
// Reads a whole file into a new byte array of one row and one column per byte. False, with
// nothing loaded, when the file does not exist.
bool LoadTableFromStreamFile(std::wstring_view file_name, win::ScopedSafearray* contents);

}  // namespace automation

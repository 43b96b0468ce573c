// The value encoding of the table storage payload: a variant (scalars, texts, host 8-bit
// texts, arrays, nested value tables) as bytes in a memory stream, and back.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <vector>

#include "framework/automation/memory_stream.h"

namespace automation {

// Writes the encoding of one value at the stream's position. Raises the unsupported-data-type
// error for values the format cannot carry back (objects other than value tables, interface
// references, variants not passed by reference, type codes without a size).
void WriteValue(TMyMemoryStream& stream, const VARIANT& value);
// The same encoding appended to a byte vector.
void WriteValue(std::vector<uint8_t>& bytes, const VARIANT& value);
// Reads one value at the stream's position and moves past it. Every count, length and bound is
// checked against what is left, so damaged data fails with a message, never a crash.
// A two-dimensional array comes back as a new value table object.
// The previous content of *value is cleared.
void ReadValue(TMyMemoryStream& stream, VARIANT* value);
// Reads one value from the start of `size` bytes as ReadValue does, except that a
// two-dimensional array at the top comes back as the array itself (VT_ARRAY | its element
// type), for a table to take over as it is. Nested ones still become value tables.
void ReadTopValue(const uint8_t* data, size_t size, VARIANT* value);

}  // namespace automation

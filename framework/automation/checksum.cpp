// The storage file's payload checksum.
#include "framework/automation/checksum.h"

#include <zlib.h>

#include <algorithm>

namespace automation {

// zlib's CRC-32 runs the same reflected table, several bytes a step, but inverts its register
// on the way in and on the way out: crc32(~r, bytes) is ~(the register r carried over the
// bytes). Inverting both sides carries this checksum's plain register instead.
uint32_t StorageChecksum(const void* data, size_t size) {
  const auto* bytes = static_cast<const Bytef*>(data);
  uint32_t crc = 0;
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 0x40000000));
    crc = ~static_cast<uint32_t>(crc32(static_cast<uLong>(~crc), bytes, chunk));
    bytes += chunk;
    size -= chunk;
  }
  return crc;
}

}  // namespace automation

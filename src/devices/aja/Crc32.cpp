#include "devices/aja/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace orvelo::devices::aja {

uint32_t crc32Of(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as a 32-bit count.
    while (size > 0) {
        const size_t chunk = std::min<size_t>(size, std::numeric_limits<uInt>::max());
        crc = crc32(crc, data, uInt(chunk));
        data += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

}  // namespace orvelo::devices::aja

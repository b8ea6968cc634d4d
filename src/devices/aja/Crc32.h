#pragma once

#include <cstddef>
#include <cstdint>

namespace orvelo::devices::aja {

// CRC-32 (the zlib polynomial) of a block of bytes.
uint32_t crc32Of(const uint8_t* data, size_t size);

}  // namespace orvelo::devices::aja

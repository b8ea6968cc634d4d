#pragma once

#include <cstddef>
#include <cstdint>

namespace orvelo::devices::aja {

// CRC-32C (the Castagnoli polynomial) of a block of bytes. The simulated card takes one
// of every picture it is given, so it uses the processor's CRC instruction where there
// is one (chosen at run time) and a table otherwise; both give the same value.
uint32_t crc32Of(const uint8_t* data, size_t size);
// The table-driven computation alone, for comparing against the fast one.
uint32_t crc32OfPortable(const uint8_t* data, size_t size);

}  // namespace orvelo::devices::aja

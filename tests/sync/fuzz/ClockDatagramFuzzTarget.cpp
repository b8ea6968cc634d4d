// libFuzzer's entry for the clock channel's datagrams: scripts/test --fuzz builds and runs it
// (its own build folder, clang, AddressSanitizer and UndefinedBehaviorSanitizer), seeded with
// tests/data/sync/clock.
#include "ClockDatagramFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseClockDatagram({reinterpret_cast<const std::byte*>(data), size});
    return 0;
}

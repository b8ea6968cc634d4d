// libFuzzer's entry for the control link's frame stream: scripts/test --fuzz builds and runs
// it (its own build folder, clang, AddressSanitizer and UndefinedBehaviorSanitizer), seeded
// with tests/data/sync/frames.
#include "SyncFrameStreamFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseSyncFrameStream({reinterpret_cast<const std::byte*>(data), size});
    return 0;
}

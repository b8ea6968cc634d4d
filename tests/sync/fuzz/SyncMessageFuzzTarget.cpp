// libFuzzer's entry: scripts/test --fuzz builds and runs it (its own build folder, clang,
// AddressSanitizer and UndefinedBehaviorSanitizer), seeded with tests/data/sync/messages.
#include "SyncMessageFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseSyncMessageInput({reinterpret_cast<const std::byte*>(data), size});
    return 0;
}

// libFuzzer's entry: scripts/test --fuzz builds and runs it (its own build folder, clang,
// AddressSanitizer and UndefinedBehaviorSanitizer), seeded with tests/data/countdown/http-heads.
#include "CountdownHttpHeadFuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseCountdownHttpHeadInput({reinterpret_cast<const std::byte*>(data), size});
    return 0;
}

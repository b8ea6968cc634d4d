#pragma once

// The processor's instruction set extensions the picture loops pick their paths by.

namespace orvelo::engine {

#if defined(__x86_64__)
// Asked once per process.
inline bool processorHasAvx2() {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
}
#endif

}  // namespace orvelo::engine

#pragma once

// One pixel of a 32BGRA picture, its bytes widened to int for comparisons and messages.

namespace orvelo::engine::test {

struct Bgra {
    int b = 0, g = 0, r = 0, a = 0;
};

}  // namespace orvelo::engine::test

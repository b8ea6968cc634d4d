#pragma once

// The transition compositor: blends two v210 pictures into a third as packed words, so
// that no conversion to another format is needed, and turns an RGB colour into the v210
// words of a dip or a plain picture. It runs on the calling thread (the decoder for
// transition windows, whichever thread writes a single picture for fades) and keeps no
// state, so callers need no lock for it.

#include <array>
#include <cstdint>

#include "engine/picture/TransitionParams.h"

namespace orvelo::engine {

class PixelBuffer;

class TransitionBlend {
public:
    // Writes the blend of A and B into out: all three v210 of A's size, out distinct from
    // both. Only each row's words up to the width are written; the padding keeps what it
    // holds. Horizontal slides and wipes move in steps of one six-pixel group, vertical
    // ones in steps of one row. False, with out untouched, when the pictures do not fit.
    static bool apply(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, const TransitionParams& params);

    // rgb is 0xRRGGBB in the low 24 bits; the result is one six-pixel v210 group of that
    // colour in BT.709 video range (black: Y 64, Cb and Cr 512).
    static std::array<uint32_t, 4> packColorWords(uint32_t rgb);
};

}  // namespace orvelo::engine

#pragma once

// Paints a picture black in place. Y'CbCr formats get legal black (Y 64 and Cb/Cr 512
// in 10 bits, 16 and 128 in 8 bits), the same black as every other the engine puts on
// an SDI wire; Y 0 is below black and a reserved code there. RGB formats get zeros.

namespace orvelo::engine {

class PixelBuffer;

void fillPixelBufferWithBlack(PixelBuffer& picture);

}  // namespace orvelo::engine

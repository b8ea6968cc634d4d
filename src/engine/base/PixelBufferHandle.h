#pragma once

// A picture as the C interface hands it over: the handle is the engine's own picture.

#include "engine/base/PixelBuffer.h"
#include "engine/player_api.h"

namespace orvelo::engine {

inline PixelBuffer* pictureFrom(orvelo_pixel_buffer* handle) { return reinterpret_cast<PixelBuffer*>(handle); }
inline const PixelBuffer* pictureFrom(const orvelo_pixel_buffer* handle) {
    return reinterpret_cast<const PixelBuffer*>(handle);
}
inline orvelo_pixel_buffer* handleFor(PixelBuffer* picture) { return reinterpret_cast<orvelo_pixel_buffer*>(picture); }

}  // namespace orvelo::engine

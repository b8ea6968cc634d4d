#pragma once

// The control link's receive side fed with hostile bytes: the first input byte chooses
// whether the connection holds keys and how the stream is split into reads; the rest is the
// stream after the peer's nonce. Aborts when a property of the reader breaks.

#include <cstddef>
#include <span>

void exerciseSyncFrameStream(std::span<const std::byte> input);

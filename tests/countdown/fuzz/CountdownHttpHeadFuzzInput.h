#pragma once

#include <cstddef>
#include <span>

// Runs the bytes a client sends through the page server's head reading: gathered whole and in
// pieces whose sizes the first byte chooses, then parsed, routed and its Host judged. Aborts
// when a property that must hold for every input does not.
void exerciseCountdownHttpHeadInput(std::span<const std::byte> input);

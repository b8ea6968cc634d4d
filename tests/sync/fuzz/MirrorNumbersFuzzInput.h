#pragma once

#include <cstddef>
#include <span>

// Runs the numbers a peer's relays, play fires and frame marks carry through the rules the
// Backup applies to them: the relay's delay and lead, its deadline by each of the clocks, the
// fire's deadline, and the frame-mark judgement on a Backup in each state. The input is either
// a message as the link reads it or raw numbers (which may be NaN or infinite, as no JSON can
// carry). Aborts when a property that must hold for every input does not; the sanitizers
// catch undefined arithmetic.
void exerciseMirrorNumbersInput(std::span<const std::byte> input);

#pragma once

#include <cstddef>
#include <span>

// Runs one untrusted frame body through everything the link does with it: the message
// reader, and the pairing file's reader, and writing back whatever they accept. Aborts when a
// property that must hold for every input does not.
void exerciseSyncMessageInput(std::span<const std::byte> body);

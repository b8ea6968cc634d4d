#pragma once

#include <cstddef>
#include <span>

// Runs one untrusted datagram through everything the receiver does with it: decoding,
// command matching under several prefixes, the relay form of each command, and the log's
// text. Aborts when a property that must hold for every input does not.
void exerciseOSCInput(std::span<const std::byte> datagram);

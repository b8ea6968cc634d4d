#pragma once

#include "remote/osc/OSCMessage.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Reads OSC 1.0 packets in place: a message, or a bundle of messages and nested bundles.
// Lenient where nothing can be misread (no type tags: no arguments), strict where a value
// would be guessed (an unknown tag or short data drops the message). Pure functions.
namespace OSCDecode {

// Bundles nest at most this deep: an element inside more bundles than this decodes to nothing,
// so a hostile datagram cannot make the decoder recurse without end.
inline constexpr int kMaxBundleDepth = 16;

// The messages of one datagram in the order in which they stand in it.
std::vector<OSCMessage> packet(std::span<const std::byte> bytes);
// The messages of one bundle, nested bundles flattened in place; the time tag is not read.
std::vector<OSCMessage> bundle(std::span<const std::byte> bytes);
// One message starting at `position`, which moves past what was read (it may then lie
// beyond the end when the last padding is missing); none when the message is dropped.
std::optional<OSCMessage> message(std::span<const std::byte> bytes, std::size_t& position);

}  // namespace OSCDecode

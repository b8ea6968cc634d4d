#pragma once

#include <chrono>

namespace orvelo {

// When rows arrive in an empty playlist, the first is selected and loaded after this wait.
inline constexpr std::chrono::milliseconds kFirstRowLoadDelay{100};

}  // namespace orvelo

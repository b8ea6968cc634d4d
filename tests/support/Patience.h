#pragma once

// How long a case waits for something that should happen soon (a load, a line, a frame)
// before it fails. It only bounds a hang: a machine busy with other work may take many
// times longer than a quiet one, and a shorter bound would fail a correct behaviour.

#include <chrono>

namespace orvelo::test {

inline constexpr int kPatienceMs = 30'000;
inline constexpr std::chrono::milliseconds kPatience{kPatienceMs};

}  // namespace orvelo::test

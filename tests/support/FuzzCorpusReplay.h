#pragma once

// Replays a fuzz target's kept inputs in the ordinary build: every file of its seed folder and
// of the "reproducers" folder beside them (scripts and READMEs left out).

#include <QString>

#include <cstddef>
#include <functional>
#include <span>

namespace orvelo::test {

void replayFuzzCorpus(const QString& seedFolder, const std::function<void(std::span<const std::byte>)>& exercise);

}  // namespace orvelo::test

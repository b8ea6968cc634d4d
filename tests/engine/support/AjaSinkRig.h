#pragma once

// An AJA sink on simulated cards for the tests: the cards of a JSON list, the engine's
// user defaults in memory (the same store across sinks, as across two runs of the
// program), and a child process to hold a stream lease.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine::test {

class AjaSinkRig {
public:
    // One card: `{"cards": [<cardJson>]}`. The test fails when the text is refused.
    explicit AjaSinkRig(const std::string& cardJson = "{}");
    // Puts the engine's own in-memory defaults back.
    ~AjaSinkRig();

    std::unique_ptr<AJADeviceSink> makeSink(int32_t index = 0) const;
    devices::aja::SimulatedAjaCard& card() const { return *driver_->card(0); }
    EngineSettings& settings() const { return *settings_; }
    // The defaults key of the card's serial ("AJATransmitSwitchedOn.0000…").
    std::string keyOf(const std::string& prefix) const;

private:
    std::shared_ptr<devices::aja::SimulatedAjaDriver> driver_;
    std::shared_ptr<EngineSettings> settings_;
};

// A child process that waits until it is ended; ends it (by its id) when destroyed.
class LiveChild {
public:
    LiveChild();
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// The id of a child process that has exited and been reaped.
pid_t pidOfExitedChild();

// Whether a recorded line holds this text anywhere.
bool anyLineContains(const log::Recorder& recorder, std::string_view text);

}  // namespace orvelo::engine::test

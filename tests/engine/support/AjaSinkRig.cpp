/*
 * Builds test sinks over one simulated card and supplies process ids, one of a live child and one
 * of a dead one. The rig holds a single driver and a single settings store, installed as the
 * engine's settings from construction to destruction, so successive sinks meet the same card and
 * the same stored values.
 */
#include "AjaSinkRig.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvelo::engine::test {

using namespace devices::aja;

AjaSinkRig::AjaSinkRig(const std::string& cardJson) : settings_(std::make_shared<InMemoryEngineSettings>()) {
    const SimulatedCardsConfigResult parsed = parseSimulatedCardsConfig(R"({"cards": [)" + cardJson + "]}");
    EXPECT_TRUE(parsed.config) << parsed.error;
    // A refused text only records a failure, since EXPECT does not return; a single default card
    // then takes its place and the rig is still built.
    driver_ =
        std::make_shared<SimulatedAjaDriver>(parsed.config.value_or(SimulatedCardsConfig{{SimulatedCardConfig{}}}));
    installEngineSettings(settings_);
}

AjaSinkRig::~AjaSinkRig() { installEngineSettings(nullptr); }

std::unique_ptr<AJADeviceSink> AjaSinkRig::makeSink(int32_t index) const {
    return std::make_unique<AJADeviceSink>(index, AjaCardScanner(driver_));
}

std::string AjaSinkRig::keyOf(const std::string& prefix) const {
    return log::format("%s.%016llX", prefix.c_str(), static_cast<unsigned long long>(card().serialNumber()));
}

LiveChild::LiveChild() : pid_(fork()) {
    if (pid_ == 0) {
        pause();
        _exit(0);
    }
    EXPECT_GT(pid_, 0);
}

LiveChild::~LiveChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Without this wait the killed child would keep its pid as a zombie.
    waitpid(pid_, nullptr, 0);
}

pid_t pidOfExitedChild() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

bool anyLineContains(const log::Recorder& recorder, std::string_view text) {
    for (const std::string& line : recorder.lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace orvelo::engine::test

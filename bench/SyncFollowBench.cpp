// A Primary and its following Backup on one machine: two engines on loopback on their own
// threads, each with its clock channel, real-time deadline scheduler, mirror and a simulated
// player on a 25 fps device output. How far apart the two players' start instants are after
// a handshake play; how late the scheduled relays run on each side against their deadline;
// how long the Primary waits for a Backup that never reports ready; and how long an injected
// frame error on the Backup lasts before the frame marks' cut or drift enforcement's seek
// corrects it, and what is left of it then.

#include "FollowingPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace orvelo;
using namespace std::chrono_literals;
using bench::FollowingPair;
using test::LiveMirrorSide;
using test::SimulatedPlayer;
using Kind = SimulatedPlayer::EventKind;
using Case = OSCCommand::Case;

double msOf(std::int64_t ns) { return double(ns) / 1e6; }
double usOf(std::int64_t ns) { return double(ns) / 1e3; }

void BM_HandshakePlayStartSpread(benchmark::State& state) {
    FollowingPair pair;
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    std::vector<std::int64_t> spreads;
    std::vector<std::int64_t> pressToGate;
    for (auto _ : state) {
        const std::size_t plays = spreads.size() + 1;
        const std::int64_t pressedAt = SyncClock::nowNs();
        if (!pair.relay(OSCCommand::plain(Case::play)) || !pair.bothHave(Kind::playGate, plays) ||
            !pair.until([&] { return pair.primary->player->running() && pair.backup->player->running(); })) {
            return state.SkipWithError("a handshake play did not start both players");
        }
        const std::int64_t primaryGate = pair.primary->player->eventsOf(Kind::playGate).back().bootNs;
        spreads.push_back(std::abs(pair.backup->player->eventsOf(Kind::playGate).back().bootNs - primaryGate));
        pressToGate.push_back(primaryGate - pressedAt);
        if (!pair.pauseBoth()) return state.SkipWithError("the relayed pause did not stop both players");
    }
    state.counters["gate_spread_mean_us"] =
        usOf(std::accumulate(spreads.begin(), spreads.end(), std::int64_t(0))) / double(spreads.size());
    state.counters["gate_spread_max_us"] = usOf(*std::max_element(spreads.begin(), spreads.end()));
    state.counters["press_to_start_mean_ms"] =
        msOf(std::accumulate(pressToGate.begin(), pressToGate.end(), std::int64_t(0))) / double(pressToGate.size());
    state.counters["clock_offset_us"] = usOf(pair.backup->clock.offsetNs());
}
BENCHMARK(BM_HandshakePlayStartSpread)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ScheduledRelayLateness(benchmark::State& state) {
    FollowingPair pair;
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    // Parked, a seek is not gated: each side schedules it for the common deadline.
    int seconds = 0;
    for (auto _ : state) {
        const std::size_t runs = pair.primary->scheduled.size() + 1;
        pair.relay(OSCCommand::withNumber(Case::gotoSeconds, ++seconds));
        const auto ran = [&](const LiveMirrorSide& side) {
            return side.scheduled.size() >= runs && side.scheduled.back().ranAtNs != 0;
        };
        if (!pair.until([&] { return ran(*pair.primary) && ran(*pair.backup); })) {
            return state.SkipWithError("a scheduled relay did not run on both");
        }
    }
    const auto report = [&](const char* side, const std::vector<LiveMirrorSide::ScheduledRun>& runs) {
        std::vector<std::int64_t> late;
        for (const LiveMirrorSide::ScheduledRun& run : runs) late.push_back(run.ranAtNs - run.deadlineNs);
        std::sort(late.begin(), late.end());
        state.counters[std::string(side) + "_late_min_us"] = usOf(late.front());
        state.counters[std::string(side) + "_late_median_us"] = usOf(late[late.size() / 2]);
        state.counters[std::string(side) + "_late_max_us"] = usOf(late.back());
    };
    report("primary", pair.primary->scheduled);
    report("backup", pair.backup->scheduled);
    std::int64_t deadlinesApart = 0;
    for (std::size_t n = 0; n < pair.primary->scheduled.size(); ++n) {
        deadlinesApart = std::max(
            deadlinesApart, std::abs(pair.primary->scheduled[n].deadlineNs - pair.backup->scheduled[n].deadlineNs));
    }
    state.counters["deadlines_apart_max_us"] = usOf(deadlinesApart);
}
BENCHMARK(BM_ScheduledRelayLateness)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_HandshakeFallbackFire(benchmark::State& state) {
    FollowingPair pair;
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    pair.backup->player->setReportsGateReady(false);
    std::vector<std::int64_t> fireAfter;
    std::vector<std::int64_t> spreads;
    for (auto _ : state) {
        const std::size_t plays = fireAfter.size() + 1;
        const std::int64_t pressedAt = SyncClock::nowNs();
        if (!pair.relay(OSCCommand::plain(Case::play)) || !pair.bothHave(Kind::playGate, plays)) {
            return state.SkipWithError("the fallback did not fire");
        }
        const SimulatedPlayer::Event primaryGate = pair.primary->player->eventsOf(Kind::playGate).back();
        fireAfter.push_back(primaryGate.atNs - pressedAt);
        spreads.push_back(std::abs(pair.backup->player->eventsOf(Kind::playGate).back().bootNs - primaryGate.bootNs));
        if (!pair.until([&] { return pair.primary->player->running() && pair.backup->player->running(); }) ||
            !pair.pauseBoth()) {
            return state.SkipWithError("the players did not start and stop");
        }
    }
    std::sort(fireAfter.begin(), fireAfter.end());
    state.counters["fire_after_press_min_ms"] = msOf(fireAfter.front());
    state.counters["fire_after_press_median_ms"] = msOf(fireAfter[fireAfter.size() / 2]);
    state.counters["fire_after_press_max_ms"] = msOf(fireAfter.back());
    state.counters["gate_spread_max_us"] = usOf(*std::max_element(spreads.begin(), spreads.end()));
}
BENCHMARK(BM_HandshakeFallbackFire)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_CorrectionAfterAFrameError(benchmark::State& state) {
    FollowingPair pair;
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    if (!pair.relay(OSCCommand::plain(Case::play)) ||
        !pair.until([&] { return pair.primary->player->running() && pair.backup->player->running(); })) {
        return state.SkipWithError("the players did not start");
    }
    SimulatedPlayer& backup = *pair.backup->player;
    // Without drift enforcement only the frame marks' cut corrects.
    const bool withDrift = state.range(0) != 0;
    if (!withDrift) pair.backup->clock.setOnBeacon(nullptr);
    // Marks are judged only once a relayed command has settled for 2 s.
    const std::int64_t started = SyncClock::nowNs();
    pair.until([&] { return SyncClock::nowNs() > started + 2'500'000'000; });
    constexpr std::int64_t kSlipFrames = 5;
    std::vector<std::int64_t> toCorrection;
    std::vector<std::int64_t> toShown;
    std::vector<double> residual;
    int byCut = 0;
    int byDrift = 0;
    std::size_t commands = backup.commands().size();
    for (auto _ : state) {
        const std::size_t cuts = backup.eventsOf(Kind::seekGate).size();
        const std::int64_t injectedAt = SyncClock::nowNs();
        backup.slip(kSlipFrames);
        // The frame marks' cut and drift enforcement's seek both watch; the first corrects.
        if (!pair.until([&] { return backup.commands().size() > commands; })) {
            return state.SkipWithError("no correction");
        }
        const SimulatedPlayer::Event correction = backup.eventsOf(Kind::command).at(commands);
        const bool cut = backup.eventsOf(Kind::seekGate).size() > cuts;
        ++(cut ? byCut : byDrift);
        const std::int64_t showsAt = cut ? backup.eventsOf(Kind::seekGate).back().bootNs : correction.atNs;
        toCorrection.push_back(correction.atNs - injectedAt);
        toShown.push_back(showsAt - injectedAt);
        if (!pair.until([&] { return SyncClock::nowNs() > showsAt; })) return state.SkipWithError("not corrected");
        residual.push_back(backup.position() - pair.primary->player->position());
        // Both pace their corrections: the next error is made once they have settled, at
        // another point of the marks' and beacons' periods each time.
        state.PauseTiming();
        const std::int64_t phaseNs = std::int64_t(residual.size() * 367 % 1000) * 1'000'000;
        pair.until([&] { return SyncClock::nowNs() > correction.atNs + 5'500'000'000 + phaseNs; });
        commands = backup.commands().size();
        state.ResumeTiming();
    }
    const auto mean = [](const auto& values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    };
    state.counters["error_to_correction_mean_ms"] = mean(toCorrection) / 1e6;
    state.counters["error_to_correction_max_ms"] = msOf(*std::max_element(toCorrection.begin(), toCorrection.end()));
    state.counters["error_to_corrected_frame_mean_ms"] = mean(toShown) / 1e6;
    state.counters["corrected_by_cut"] = byCut;
    state.counters["corrected_by_drift"] = byDrift;
    double worst = 0;
    for (const double frames : residual) worst = std::max(worst, std::abs(frames));
    state.counters["residual_mean_frames"] = mean(residual);
    state.counters["residual_max_abs_frames"] = worst;
    state.counters["residual_max_abs_ms"] = worst * 1000 / backup.fps();
}
BENCHMARK(BM_CorrectionAfterAFrameError)
    ->ArgName("drift")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace

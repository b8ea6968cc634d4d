// How closely a following Backup keeps to its Primary's frame through a show: a Primary and
// its Backup on loopback (two engines, clock channels, schedulers, mirrors, drift enforcement
// and simulated players on a 25 fps device output's frame grid) play, seek, pause, seek while
// paused and change clips at pseudo-random moments. In the middle of every output slot both
// players' frames are read at one instant of the one clock of this machine, and compared.
// Printed: the slots read, the share where the Backup shows the Primary's frame, the share
// within one frame, the worst difference, and the corrections of the Backup's playhead
// (frame-mark cuts, joins and parks, drift seeks and enforcements) with the shortest time
// between two of them. The show lasts 60 s, or ORVELO_FOLLOW_SECONDS; it runs on an idle
// machine and with every core spinning, each with simulated players that never slip and with
// a Backup that stalls 2 to 4 frames every 10 to 20 s, as a starved output thread may.

#include "BusyCores.h"
#include "FollowShow.h"
#include "FollowingPair.h"
#include "LogLines.h"

#include "log/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace orvelo;
using namespace std::chrono_literals;
using bench::FollowingPair;
using bench::SlotTally;
using Case = OSCCommand::Case;

constexpr std::int64_t kSlotNs = 40'000'000;
// A slot is read between these offsets into it, clear of the frame changes at its edges.
constexpr std::int64_t kReadFromNs = 12'000'000;
constexpr std::int64_t kReadToNs = 28'000'000;
constexpr std::int64_t kCorrectionsReadEveryNs = 100'000'000;

std::int64_t wallNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void BM_FollowFrameLock(benchmark::State& state) {
    const bench::BusyCores busy(state.range(0) != 0);
    const bool stalls = state.range(1) != 0;
    FollowingPair pair;
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    test::SimulatedPlayer& primary = *pair.primary->player;
    test::SimulatedPlayer& backup = *pair.backup->player;

    for (auto _ : state) {
        bench::FollowShow show(500);
        std::mt19937 stallRandom{1967};
        std::int64_t nextStallNs = 0;
        int stallCount = 0;
        SlotTally tally;
        std::vector<std::int64_t> corrections;
        log::Recorder log;
        std::int64_t lastSlotRead = std::numeric_limits<std::int64_t>::min();
        std::int64_t correctionsReadAt = 0;
        const std::int64_t endNs = SyncClock::nowNs() + std::chrono::nanoseconds(bench::followShowLength()).count();
        std::int64_t nextStepNs = 0;

        const auto eachTurn = [&] {
            const std::int64_t nowNs = SyncClock::nowNs();
            if (nowNs >= nextStepNs) {
                const bench::FollowShow::Step step = show.next();
                pair.relay(step.command);
                nextStepNs = nowNs + std::chrono::nanoseconds(step.hold).count();
            }
            if (stalls && nowNs >= nextStallNs) {
                if (nextStallNs != 0 && backup.running()) {
                    backup.slip(-std::uniform_int_distribution<std::int64_t>(2, 4)(stallRandom));
                    ++stallCount;
                }
                nextStallNs = nowNs + std::uniform_int_distribution<std::int64_t>(10, 20)(stallRandom) * 1'000'000'000;
            }
            const std::int64_t wallNs = wallNowNs();
            const std::int64_t slot = wallNs / kSlotNs;
            const std::int64_t intoSlot = wallNs % kSlotNs;
            if (slot != lastSlotRead && intoSlot >= kReadFromNs && intoSlot <= kReadToNs) {
                lastSlotRead = slot;
                const std::int64_t readAt = SyncClock::nowNs();
                tally.add(primary.clip() == backup.clip()
                              ? std::optional(std::abs(primary.frameAt(readAt) - backup.frameAt(readAt)))
                              : std::nullopt);
            }
            if (nowNs - correctionsReadAt >= kCorrectionsReadEveryNs) {
                correctionsReadAt = nowNs;
                for (const std::string& line : log.lines()) {
                    if (test::isCorrectionLine(line)) corrections.push_back(nowNs);
                }
                log.clear();
            }
        };
        test::turnLoopUntil([&] { return SyncClock::nowNs() >= endNs; }, bench::followShowLength() + 10s, eachTurn);

        const double shortestGapSec = bench::shortestGapSeconds(corrections);
        const double readSlots = double(std::max<std::int64_t>(tally.read, 1));
        state.counters["slots_read"] = double(tally.read);
        state.counters["slots_read_pct"] =
            100.0 * double(tally.read) /
            (double(std::chrono::nanoseconds(bench::followShowLength()).count()) / kSlotNs);
        state.counters["same_frame_pct"] = 100.0 * double(tally.equal) / readSlots;
        state.counters["within_1_pct"] = 100.0 * double(tally.withinOne) / readSlots;
        state.counters["worst_frames"] = double(tally.worst);
        state.counters["other_clip_slots"] = double(tally.otherClip);
        state.counters["corrections"] = double(corrections.size());
        state.counters["stalls"] = stallCount;
        state.counters["shortest_gap_s"] = shortestGapSec;
    }
}
BENCHMARK(BM_FollowFrameLock)
    ->ArgNames({"busy", "stalls"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

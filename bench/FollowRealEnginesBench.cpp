// How closely a following Backup keeps to its Primary's frame with real players: a Primary
// and its Backup on loopback, each the window's own transport, mirror and drift providers and
// OSC dispatcher over a real engine that decodes real ffmpeg-made clips (three two-minute
// 640 × 360 H.264 clips at 25 fps, each picture carrying its frame number in a band over a
// grey that tells the clip) out to its own simulated AJA card at 1080p25. The operator's show
// (plays, seeks, pauses, seeks while paused, clip changes) goes to the Primary's dispatcher as
// its OSC input would hand it over. Afterwards each card's transfer records give the picture
// it had on air at each of its vertical interrupts, and each of the Backup's output slots is
// compared with the Primary's slot nearest it in time on the cards' one clock. The two cards
// are locked to one reference, as a show's are to its house sync, or free-running.
// Printed: as the simulated pair's benchmark prints, with the phase between the two cards'
// slots and the frames each card dropped. The show lasts 60 s, or ORVELO_FOLLOW_SECONDS; it
// runs on an idle machine and with every core spinning, genlocked and free.

#include "BusyCores.h"
#include "CardOnAir.h"
#include "CardSlotGrid.h"
#include "FollowShow.h"
#include "FrameBand.h"
#include "LogLines.h"
#include "RealEngineSide.h"
#include "SimulatedCardRig.h"
#include "SyncBenchMachines.h"
#include "TestMedia.h"

#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/FourCC.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "model/PlaylistItem.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace orvelo;
using namespace std::chrono_literals;
using bench::RealEngineSide;
using bench::SlotTally;

constexpr int kClipSeconds = 120;
// Seeks stay this far into a clip, so that no run of the show reaches a clip's end.
constexpr double kSeekRangeSeconds = 100;
constexpr std::int64_t kSlotNs = 40'000'000;
constexpr std::int64_t kCorrectionsReadEveryNs = 100'000'000;
constexpr std::chrono::milliseconds kPatience{30'000};
constexpr auto kChannel = devices::aja::AjaChannel::Channel1;

// A picture's number as the cards read it: its clip (told by the grey under the band) times
// kClipStride plus its frame number.
constexpr std::int64_t kClipStride = 100'000;
constexpr int kClipGreys[] = {64, 128, 192};

std::int64_t readClipAndFrame(const std::uint8_t* v210, int width, int height, std::size_t rowBytes) {
    const std::int64_t frame = engine::test::readFrameBand(v210, engine::kPixelFormatV210, width, height, rowBytes);
    if (frame < 0) return -1;
    // The luma of the first pixel of a row well below the band (v210: Cb, Y, Cr in 10 bits each).
    std::uint32_t word = 0;
    std::memcpy(&word, v210 + std::size_t(height) * 3 / 5 * rowBytes, sizeof word);
    const std::uint32_t luma = (word >> 10) & 0x3FF;
    const std::int64_t clip = luma < 384 ? 1 : luma < 640 ? 2 : 3;
    return clip * kClipStride + frame;
}

const char* const kCardNames[] = {"Kona 5", "Io 4K"};

// A 640 × 360 clip whose pictures carry their frame numbers in a band over a flat grey
// that tells the clip.
std::string numberedClip(int grey) {
    std::vector<std::string> arguments = engine::test::frameNumberedFlatInput("25", kClipSeconds, grey, 640, 360);
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25"});
    return engine::test::testMediaPath(
        {"follow-real-" + std::to_string(kClipSeconds) + "s-grey" + std::to_string(grey) + ".mov", arguments});
}

// Three rows of clips under their own names in the folder; both machines list them with the
// same ids, as a Backup's mirrored show does.
QList<PlaylistItem> showRows(const QString& folder) {
    if (!QDir().mkpath(folder)) return {};
    QList<PlaylistItem> rows;
    for (int clip = 1; clip <= 3; ++clip) {
        const QString source = QString::fromStdString(numberedClip(kClipGreys[clip - 1]));
        if (source.isEmpty()) return {};
        const QString path = folder + QStringLiteral("/clip-%1.mov").arg(clip);
        if (!QFile::exists(path) && !QFile::copy(source, path)) return {};
        VideoFileInfo info;
        info.filename = QStringLiteral("clip-%1.mov").arg(clip);
        info.frameRate = 25;
        info.totalFrames = 25 * kClipSeconds;
        info.duration = kClipSeconds;
        PlaylistItem row(QUrl::fromLocalFile(path), info);
        row.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(clip, 12, 10, QLatin1Char('0')));
        rows.push_back(row);
    }
    return rows;
}

std::shared_ptr<devices::aja::SimulatedAjaDriver> installCards(bool genlocked) {
    const std::string path = engine::test::scratchFolder() + "/follow-real-cards.json";
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(genlocked ? R"({"cards": [{"name": "Kona 5", "reference": "1080p25"},
                                         {"name": "Io 4K", "reference": "1080p25"}]})"
                         : R"({"cards": [{"name": "Kona 5"}, {"name": "Io 4K"}]})");
    file.close();
    setenv(devices::aja::kSimulatedCardsVariable, path.c_str(), 1);
    std::shared_ptr<devices::aja::SimulatedAjaDriver> driver = devices::aja::SimulatedAjaDriver::fromEnvironment();
    if (driver) driver->setFrameNumberReader(readClipAndFrame);
    return driver;
}

// The loaded clip by its file name: the two machines keep their copies in different folders.
std::optional<QString> loadedClip(const RealEngineSide& side) {
    const std::optional<QString> path = side.loadedFile();
    if (!path) return std::nullopt;
    return QFileInfo(*path).fileName();
}

struct RealFollowingPair {
    explicit RealFollowingPair(bool genlocked) : cards(installCards(genlocked)) {
        if (!cards) {
            failure = "the simulated cards could not be set up";
            return;
        }
        // The Backup finds its copies of the clips where the Primary's show lands when
        // mirrored to it, as after the media copy.
        const QList<PlaylistItem> primaryRows = showRows(primaryMachine.folder.path() + QStringLiteral("/Show"));
        const QList<PlaylistItem> backupRows =
            showRows(backupMachine.folder.path() + QStringLiteral("/AppData/ORVELO/Mirror/Untitled"));
        if (primaryRows.isEmpty() || backupRows.isEmpty()) {
            failure = "ffmpeg could not make the clips";
            return;
        }
        if (!bench::pair(primaryMachine, backupMachine)) {
            failure = "the engines did not pair";
            return;
        }
        primary = std::make_unique<RealEngineSide>("Primary", primaryMachine.engine, primaryMachine.defaults,
                                                   primaryMachine.folder.path(),
                                                   test::SimulatedCardRig::stableId(kCardNames[0]));
        backup = std::make_unique<RealEngineSide>("Backup", backupMachine.engine, backupMachine.defaults,
                                                  backupMachine.folder.path(),
                                                  test::SimulatedCardRig::stableId(kCardNames[1]));
        for (auto [side, rows] : {std::pair{primary.get(), &primaryRows}, std::pair{backup.get(), &backupRows}}) {
            if (!side->failure().empty()) {
                failure = side->failure();
                return;
            }
            side->mirrorSide.playlist.setItems(*rows);
            side->cueFirstRow();
        }
        if (!test::turnLoopUntil(
                [&] {
                    return loadedClip(*primary) == QStringLiteral("clip-1.mov") &&
                           loadedClip(*backup) == QStringLiteral("clip-1.mov");
                },
                kPatience)) {
            failure = "the first clip did not load on both";
            return;
        }
        if (!test::bringUpFollowing(primary->mirrorSide, backup->mirrorSide, {}, failure)) return;
        primaryGrid = bench::CardSlotGrid::measure(*cards->card(0), kChannel, kSlotNs);
        backupGrid = bench::CardSlotGrid::measure(*cards->card(1), kChannel, kSlotNs);
        if (!primaryGrid || !backupGrid) failure = "a card's output did not tick";
    }

    std::string failure;
    std::shared_ptr<devices::aja::SimulatedAjaDriver> cards;
    bench::SyncBenchMachine primaryMachine{QStringLiteral("Stage Left")};
    bench::SyncBenchMachine backupMachine{QStringLiteral("Stage Right")};
    std::unique_ptr<RealEngineSide> primary;
    std::unique_ptr<RealEngineSide> backup;
    std::optional<bench::CardSlotGrid> primaryGrid;
    std::optional<bench::CardSlotGrid> backupGrid;
};

// Logs each run of slots in which the Backup stood the same number of frames off (or on
// another clip), with when it began in the show: what to hold against the corrections.
class OffEpisodes {
public:
    explicit OffEpisodes(std::int64_t firstSlot) : firstSlot_(firstSlot) {}
    // Frames the Backup is ahead in the slot; none on another clip.
    void add(std::int64_t slot, std::optional<std::int64_t> ahead) {
        if (length_ > 0 && ahead == ahead_ && slot == start_ + length_) {
            ++length_;
            return;
        }
        finish();
        if (ahead == std::optional<std::int64_t>(0)) return;
        start_ = slot;
        length_ = 1;
        ahead_ = ahead;
    }
    void finish() {
        if (length_ == 0) return;
        const double atSeconds = double(start_ - firstSlot_) * double(kSlotNs) / 1e9;
        if (ahead_) {
            std::fprintf(stderr, "[FOLLOW-BENCH] from %.2f s, %lld slots: Backup %lld frames ahead\n", atSeconds,
                         static_cast<long long>(length_), static_cast<long long>(*ahead_));
        } else {
            std::fprintf(stderr, "[FOLLOW-BENCH] from %.2f s, %lld slots: Backup on another clip\n", atSeconds,
                         static_cast<long long>(length_));
        }
        length_ = 0;
    }

private:
    const std::int64_t firstSlot_;
    std::int64_t start_ = 0;
    std::int64_t length_ = 0;
    std::optional<std::int64_t> ahead_;
};

void BM_FollowFrameLockRealEngines(benchmark::State& state) {
    const bench::BusyCores busy(state.range(0) != 0);
    RealFollowingPair pair(state.range(1) != 0);
    if (!pair.failure.empty()) return state.SkipWithError(pair.failure.c_str());
    RealEngineSide& primary = *pair.primary;
    RealEngineSide& backup = *pair.backup;

    for (auto _ : state) {
        bench::FollowShow show(kSeekRangeSeconds);
        SlotTally tally;
        std::vector<std::int64_t> corrections;
        const std::int64_t showStartSyncNs = SyncClock::nowNs();
        log::Recorder log;
        std::int64_t correctionsReadAt = 0;
        const std::int64_t startNs = devices::aja::cardClockNowNs();
        const std::int64_t endNs = startNs + std::chrono::nanoseconds(bench::followShowLength()).count();
        const std::int64_t endSyncNs = SyncClock::nowNs() + std::chrono::nanoseconds(bench::followShowLength()).count();
        std::int64_t nextStepNs = 0;

        const auto eachTurn = [&] {
            const std::int64_t nowNs = SyncClock::nowNs();
            if (nowNs >= nextStepNs) {
                const bench::FollowShow::Step step = show.next();
                std::fprintf(stderr, "[FOLLOW-BENCH] %s at %.2f s\n", step.name, double(nowNs - showStartSyncNs) / 1e9);
                primary.handle(step.command);
                nextStepNs = nowNs + std::chrono::nanoseconds(step.hold).count();
            }
            if (nowNs - correctionsReadAt >= kCorrectionsReadEveryNs) {
                correctionsReadAt = nowNs;
                for (const std::string& line : log.lines()) {
                    if (!test::isCorrectionLine(line)) continue;
                    corrections.push_back(nowNs);
                    std::fprintf(stderr, "[FOLLOW-BENCH] correction at %.1f s: %s\n",
                                 double(nowNs - showStartSyncNs) / 1e9, line.c_str());
                }
                log.clear();
            }
        };
        test::turnLoopUntil([&] { return SyncClock::nowNs() >= endSyncNs; }, bench::followShowLength() + 10s, eachTurn);

        // Each of the Backup's slots of the show against the Primary's slot nearest it in time.
        const bench::CardOnAir primaryOnAir(pair.cards->card(0)->transfers(), kChannel);
        const bench::CardOnAir backupOnAir(pair.cards->card(1)->transfers(), kChannel);
        const bench::CardSlotGrid& primaryGrid = *pair.primaryGrid;
        const bench::CardSlotGrid& backupGrid = *pair.backupGrid;
        OffEpisodes episodes(backupGrid.slotAt(startNs));
        for (std::int64_t slot = backupGrid.slotAt(startNs); slot < backupGrid.slotAt(endNs); ++slot) {
            const std::optional<std::int64_t> shown = backupOnAir.pictureAt(backupGrid.interruptOf(slot));
            const std::optional<std::int64_t> wanted =
                primaryOnAir.pictureAt(primaryGrid.interruptOf(primaryGrid.nearestSlotTo(backupGrid, slot)));
            if (!shown || !wanted) continue;
            const bool sameClip = *shown / kClipStride == *wanted / kClipStride;
            const std::optional<std::int64_t> ahead = sameClip ? std::optional(*shown - *wanted) : std::nullopt;
            tally.add(ahead ? std::optional(std::abs(*ahead)) : std::nullopt);
            episodes.add(slot, ahead);
        }
        episodes.finish();
        const double readSlots = double(std::max<std::int64_t>(tally.read, 1));
        state.counters["slots_read"] = double(tally.read);
        state.counters["slots_read_pct"] = 100.0 * double(tally.read) / (double(endNs - startNs) / kSlotNs);
        state.counters["same_frame_pct"] = 100.0 * double(tally.equal) / readSlots;
        state.counters["within_1_pct"] = 100.0 * double(tally.withinOne) / readSlots;
        state.counters["worst_frames"] = double(tally.worst);
        state.counters["other_clip_slots"] = double(tally.otherClip);
        state.counters["corrections"] = double(corrections.size());
        state.counters["shortest_gap_s"] = bench::shortestGapSeconds(corrections);
        state.counters["card_phase_ms"] =
            double((pair.backupGrid->phaseNs() - pair.primaryGrid->phaseNs() + kSlotNs) % kSlotNs) / 1e6;
        state.counters["primary_drops"] = double(primary.droppedFrames());
        state.counters["backup_drops"] = double(backup.droppedFrames());
    }
}
BENCHMARK(BM_FollowFrameLockRealEngines)
    ->ArgNames({"busy", "genlock"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

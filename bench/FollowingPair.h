#pragma once

// A Primary and its following Backup for a benchmark: two sync engines paired on loopback,
// each machine wired as the application wires it with a simulated player on a 25 fps device
// output, the Backup's clock channel healthy and the Backup following.

#include "LiveMirrorSide.h"
#include "SyncBenchMachines.h"

#include "remote/osc/OSCCommand.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orvelo::bench {

struct FollowingPair {
    static constexpr std::chrono::milliseconds kPatience{30'000};

    explicit FollowingPair(test::SimulatedPlayer::Setup setup = {.alignsToFrameGrid = true}) {
        if (!bench::pair(primaryMachine, backupMachine)) {
            failure = "the engines did not pair";
            return;
        }
        primary = std::make_unique<test::LiveMirrorSide>("Primary", primaryMachine.engine, primaryMachine.defaults,
                                                         primaryMachine.folder.path(), setup);
        backup = std::make_unique<test::LiveMirrorSide>("Backup", backupMachine.engine, backupMachine.defaults,
                                                        backupMachine.folder.path(), setup);
        test::bringUpFollowing(*primary, *backup, {}, failure);
    }

    bool until(const std::function<bool()>& condition) { return test::turnLoopUntil(condition, kPatience); }
    bool bothHave(test::SimulatedPlayer::EventKind kind, std::size_t count) {
        return until([&] {
            return primary->player->eventsOf(kind).size() >= count && backup->player->eventsOf(kind).size() >= count;
        });
    }
    bool relay(const OSCCommand& command) { return primary->mirror.interceptTransport(command); }
    // Both stopped, through a relayed pause.
    bool pauseBoth() {
        return relay(OSCCommand::plain(OSCCommand::Case::pause)) &&
               until([&] { return !primary->player->isPlaying() && !backup->player->isPlaying(); });
    }

    std::string failure;
    SyncBenchMachine primaryMachine{QStringLiteral("Stage Left")};
    SyncBenchMachine backupMachine{QStringLiteral("Stage Right")};
    std::unique_ptr<test::LiveMirrorSide> primary;
    std::unique_ptr<test::LiveMirrorSide> backup;
};

}  // namespace orvelo::bench

#pragma once

// One paired machine whose link is up, for the relay, handshake and frame-mark tests: the
// mirror's window providers and its delivery are stand-ins of a player that record what
// they were asked (a play takes the pending play gate, a seek the pending seek gate, as the
// real player does), and time is stepped by the test.

#include "MirrorWorld.h"

#include "remote/osc/OSCCommand.h"

#include <optional>
#include <vector>

namespace orvelo::test {

// What most relay cases send, and a millisecond in nanoseconds.
inline const OSCCommand kPlay = OSCCommand::plain(OSCCommand::Case::play);
inline const OSCCommand kPause = OSCCommand::plain(OSCCommand::Case::pause);
inline constexpr std::int64_t kMs = 1'000'000;

class RelayWorld : public MirrorWorld {
public:
    // A Primary whose Backup mirrors it (build 320, firing on, both on the display output),
    // or a Backup that follows its Primary.
    explicit RelayWorld(SyncRole role);

    struct Delivery {
        OSCCommand command;
        std::int64_t atLocalNs = 0;
        // The gate the player took with it: 0 for none.
        std::int64_t playGateNs = 0;
        std::int64_t seekGateNs = 0;
        // The instant a picture the command cues lands after: 0 for at once.
        std::int64_t cueLandingNs = 0;
    };

    std::int64_t now() const { return syncTime.localNowNs(); }
    std::int64_t wallNow() const { return syncTime.wallNowNs(); }
    void advance(std::chrono::milliseconds step) { time.advance(step); }
    void playing(bool isPlaying) { localPlaying = isPlaying; }

    std::vector<SyncMessage::Relay> relays() const;
    std::vector<SyncMessage::PlayFire> fires() const;
    std::vector<SyncMessage::PlayReady> readies() const;
    std::vector<SyncMessage::FrameMark> marks() const;
    std::vector<OSCCommand> deliveredCommands() const;

    // The window's side.
    std::vector<Delivery> delivered;
    std::vector<std::int64_t> armedGates;
    int cancelledGates = 0;
    std::optional<std::int64_t> clipIndex = 1;
    // What the output's frame grid gives for a lead: 0 when it cannot align.
    std::function<std::int64_t(double leadMs)> onGrid = [](double) { return std::int64_t(0); };
    MirrorMarkSample sample;
    bool localPlaying = false;
    QString localOutputKind = QStringLiteral("display");
};

}  // namespace orvelo::test

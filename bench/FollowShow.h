#pragma once

// What the frame-lock benchmarks share: the operator's show of plays, seeks, pauses and clip
// changes at pseudo-random moments, the tally of the output slots read on both machines, and
// the length of the show.

#include "remote/osc/OSCCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace orvelo::bench {

// 60 s, or ORVELO_FOLLOW_SECONDS.
inline std::chrono::seconds followShowLength() {
    const char* seconds = std::getenv("ORVELO_FOLLOW_SECONDS");
    const long asked = seconds ? std::atol(seconds) : 0;
    return std::chrono::seconds(asked > 0 ? asked : 60);
}

// The operator's next action and how long the show then holds, in a cycle of play, a seek
// while playing, a pause, a seek while paused, play again and a change of clip among three.
class FollowShow {
public:
    struct Step {
        OSCCommand command;
        std::chrono::milliseconds hold;
        // The action as the bench's log names it.
        const char* name;
    };
    // Seeks land anywhere in the first `seekRangeSeconds` of a clip.
    explicit FollowShow(double seekRangeSeconds) : seekRangeSeconds_(seekRangeSeconds) {}

    Step next() {
        using Case = OSCCommand::Case;
        const auto seconds = [this](int low, int high) {
            return std::chrono::milliseconds(std::uniform_int_distribution<int>(low * 1000, high * 1000)(random_));
        };
        const auto anywhere = [this] { return std::uniform_real_distribution<double>(0, seekRangeSeconds_)(random_); };
        switch (step_++ % 6) {
        case 0: return {OSCCommand::plain(Case::play), seconds(4, 9), "play"};
        case 1: return {OSCCommand::withNumber(Case::gotoSeconds, anywhere()), seconds(3, 7), "seek while playing"};
        case 2: return {OSCCommand::plain(Case::pause), seconds(1, 3), "pause"};
        case 3: return {OSCCommand::withNumber(Case::gotoSeconds, anywhere()), seconds(1, 2), "seek while paused"};
        case 4: return {OSCCommand::plain(Case::play), seconds(4, 8), "resume"};
        default: return {OSCCommand::withInteger(Case::loadIndex, 1 + (step_ / 6) % 3), seconds(1, 2), "clip change"};
        }
    }

private:
    const double seekRangeSeconds_;
    std::mt19937 random_{67};
    int step_ = 0;
};

struct SlotTally {
    std::int64_t read = 0;
    std::int64_t equal = 0;
    std::int64_t withinOne = 0;
    std::int64_t otherClip = 0;
    // The largest difference on one clip.
    std::int64_t worst = 0;
    // Frames apart; none when the two show different clips.
    void add(std::optional<std::int64_t> apart) {
        ++read;
        if (!apart) {
            ++otherClip;
            return;
        }
        equal += *apart == 0;
        withinOne += *apart <= 1;
        worst = std::max(worst, *apart);
    }
};

// The shortest time between two of the instants (in order), in seconds; 0 for fewer than two.
inline double shortestGapSeconds(const std::vector<std::int64_t>& instantsNs) {
    double shortest = 0;
    for (std::size_t next = 1; next < instantsNs.size(); ++next) {
        const double gap = double(instantsNs[next] - instantsNs[next - 1]) / 1e9;
        shortest = next == 1 ? gap : std::min(shortest, gap);
    }
    return shortest;
}

}  // namespace orvelo::bench

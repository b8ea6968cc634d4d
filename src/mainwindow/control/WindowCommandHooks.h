#pragma once

// The window's members that remote commands reach and that live outside the transport
// controllers the dispatcher holds: the trims, quick jumps, selection moves, the loop
// toggle, mute-all and the clip gain. The window fills them in when it builds its control;
// a command whose member is not filled in does nothing.

#include <functional>
#include <optional>

namespace orvelo {

struct WindowCommandHooks {
    std::function<void()> jumpToStart;
    std::function<void()> jumpToEnd;
    std::function<void()> setInAtPlayhead;
    std::function<void()> setOutAtPlayhead;
    std::function<void()> clearTrim;
    std::function<void()> toggleLoop;
    std::function<void()> selectNextInPlaylist;
    std::function<void()> selectPreviousInPlaylist;
    std::function<void(double seconds)> jumpToRemaining;
    std::function<void(double seconds)> jumpByOffset;
    // Absent toggles.
    std::function<void(std::optional<bool> muted)> setAllChannelsMuted;
    // The current row's gain, already clamped to −60…+20 dB.
    std::function<void(double gainDB)> applyClipGain;
};

}  // namespace orvelo

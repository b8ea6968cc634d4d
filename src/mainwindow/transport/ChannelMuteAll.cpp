/*
 * Works out one mute state for the output channels that carry no timecode, then applies it to them
 * together.
 */
#include "mainwindow/transport/ChannelMuteAll.h"

#include "mainwindow/TimecodeAudioChannels.h"
#include "player/VideoPlayer.h"

namespace orvelo {

void setAllChannelsMuted(VideoPlayer& player, const AppSettings& settings, std::optional<bool> muted) {
    if (player.playerRef() == nullptr) return;
    const QSet<int> protectedChannels = timecodeAudioChannels(settings);
    // Settled before any channel changes, so that a toggle has one answer: with a single open
    // channel among muted ones it mutes them all.
    bool anyUnmuted = false;
    for (int channel = 0; channel < VideoPlayer::kAudioChannelCount; ++channel) {
        if (!protectedChannels.contains(channel) && !player.audioChannelMuted()[std::size_t(channel)])
            anyUnmuted = true;
    }
    const bool target = muted.value_or(anyUnmuted);
    // The player zeroes a muted channel's meter at once.
    for (int channel = 0; channel < VideoPlayer::kAudioChannelCount; ++channel) {
        if (!protectedChannels.contains(channel)) player.setAudioChannelMuted(channel, target);
    }
}

}  // namespace orvelo

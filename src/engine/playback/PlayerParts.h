#pragma once

// The parts of one player, for the engine's white-box tests and tools that watch or drive
// a part directly (VideoFilePlayer::parts()). Each part keeps its own fields and lock, as
// its header says; the operations that span parts stay behind the player. The player's
// private state, VideoFilePlayer::Impl, is for the player's own files alone.

#include "engine/audio/MonitorAudio.h"
#include "engine/audio/ProgrammeAudio.h"
#include "engine/base/DecodedFrameQueue.h"
#include "engine/media/ClipInformation.h"
#include "engine/output/FrameSlotBuilder.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/BlackCue.h"
#include "engine/playback/BufferMonitor.h"
#include "engine/playback/ClipMedia.h"
#include "engine/playback/IdleOutput.h"
#include "engine/playback/LiveFrameCache.h"
#include "engine/playback/NextClipSlot.h"
#include "engine/playback/PlaybackRun.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/PlayerLifetime.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/StartGate.h"
#include "engine/playback/SyntheticClip.h"
#include "engine/playback/TransitionWindow.h"
#include "engine/playback/TransportState.h"

namespace orvelo::engine {

struct PlayerParts {
    ClipInformation& clipInfo;
    ClipMedia& media;
    SinkSlot& sink;
    IdleOutput& idleOutput;
    TransportState& transport;
    SyntheticClip& synth;
    LiveFrameCache& liveCache;
    PreviewFeed& preview;
    DecodedFrameQueue& frameQueue;
    PlaybackRun& run;
    NextClipSlot& nextSlot;
    StartGate& startGate;
    FrameSlotBuilder& slotBuilder;
    MonitorAudio& monitorAudio;
    BufferMonitor& bufferMonitor;
    PlayerLifetime& lifetime;
    TransitionSettings& transitions;
    TransitionWindow& window;
    ProgrammeAudio& programmeAudio;
    BlackCue& blackCue;
    // The decoder's fixed-mode converter (frame writing has its own in the sink slot).
    FrameConverter& producerConverter;
    // Writes pictures as the player's runs do, keeping sink, fades and monitor in step.
    PlayerFrameWriter& writer;
};

}  // namespace orvelo::engine

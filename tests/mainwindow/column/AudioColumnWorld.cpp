/*
 * Builds the eight-channel test clip and brings the audio column's world to a known state: cue()
 * makes a row the only one and returns once its first frame is out, and playUntilMetered() then
 * starts playback and waits for sound.
 */
#include "AudioColumnWorld.h"

#include <QTest>

#include "TestMedia.h"
#include "log/Log.h"
#include "mainwindow/transport/ClipRange.h"

namespace orvelo::test {

namespace {

constexpr int kMeterTimeoutMs = 5'000;

std::vector<std::string> eightChannelArguments() {
    std::string expressions;
    for (int channel = 0; channel < 8; ++channel) {
        if (channel > 0) expressions += '|';
        // Channel 0 gets 0.9, channel 1 0.45 and channel 7 0.1125, so the levels tell the channels
        // apart.
        expressions += std::to_string(0.9 / (channel + 1)) + "*sin(2*PI*440*t)";
    }
    return {"-f",       "lavfi",     "-i",       "testsrc2=size=160x90:rate=25:duration=2",
            "-f",       "lavfi",     "-i",       "aevalsrc=" + expressions + ":s=48000:d=2",
            "-c:v",     "libx264",   "-preset",  "veryfast",
            "-pix_fmt", "yuv420p",   "-g",       "25",
            "-c:a",     "pcm_s16le", "-shortest"};
}

}  // namespace

std::string eightChannelClip() { return engine::test::testMediaPath({"column-8ch-2s.mov", eightChannelArguments()}); }

AudioColumnWorld::AudioColumnWorld() { playlist.setUndoStack(&undo); }

// The undo stack is a member here and dies before the inherited playlist, which must let go of it
// first.
AudioColumnWorld::~AudioColumnWorld() { playlist.setUndoStack(nullptr); }

bool AudioColumnWorld::cue(PlaylistItem row) {
    // Recording starts before the cue, or the first-frame line could be missed.
    log::Recorder recorder;
    setRows({row});
    activation->handleDoubleClick(0);
    // The engine shows the parked frame on its own thread after the cue has returned; the
    // cases measure sound only once that is done.
    return settle() && player->isFileLoaded() && waitForEngineFrame(cueFrame(row)) &&
           waitForLine(recorder, "[FIRST-FRAME] First frame emitted to sink (blackout=no)");
}

bool AudioColumnWorld::playUntilMetered() {
    if (!player->play()) return false;
    return QTest::qWaitFor([&] { return audioMeters.levels()[0] > 0.1f && audioMeters.levels()[1] > 0.1f; },
                           kMeterTimeoutMs);
}

}  // namespace orvelo::test

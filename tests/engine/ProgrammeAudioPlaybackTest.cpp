// The programme audio of real clips as the output device receives it: every frame's
// 16-channel block, compared with what the ffmpeg command line decodes from the same file.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlaybackTestSupport.h"
#include "engine/playback/VideoFilePlayer.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kOutputChannels;

// One audio stream of `path` as ffmpeg decodes it: interleaved int32 at 48 kHz.
std::vector<int32_t> ffmpegDecode(const std::string& path, int stream) {
    // The map option picks the audio stream by its index among the audio streams, and the final
    // dash sends raw samples to standard output. The quotes keep a path with spaces in one piece.
    const std::string command =
        "ffmpeg -v error -i '" + path + "' -map 0:a:" + std::to_string(stream) + " -ar 48000 -c:a pcm_s32le -f s32le -";
    std::vector<int32_t> samples;
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start yields an empty vector, which the caller's length check turns into a test
    // failure.
    if (pipe == nullptr) return samples;
    int32_t buffer[4096];
    size_t read = 0;
    // fread counts whole int32 samples here, not bytes, so the result can be used directly as an
    // offset into the buffer.
    while ((read = fread(buffer, sizeof(int32_t), 4096, pipe)) > 0)
        samples.insert(samples.end(), buffer, buffer + read);
    pclose(pipe);
    return samples;
}

// The blocks the device got while playing, from `firstWrite` on, as one interleaved stream.
std::vector<int32_t> playedAudio(test::RecordingSinkLog& log, size_t firstWrite) {
    std::vector<int32_t> stream;
    const std::vector<test::RecordedFrame> frames = log.framesSnapshot();
    // Frames before firstWrite were sent before play and would shift the comparison.
    for (size_t n = firstWrite; n < frames.size(); ++n)
        stream.insert(stream.end(), frames[n].audio.begin(), frames[n].audio.end());
    return stream;
}

// A track of the expected layout: ffmpeg's decode of one stream, laid into the merged
// channels from `column` on; a mono stream plays on two channels.
struct ExpectedTrack {
    // Index among the file's audio streams, as ffmpegDecode takes it.
    int stream;
    // Channels taken up in the played block. This is 2 for a mono track as well, although its
    // decoded stream has one sample per frame.
    size_t channels;
    // First channel of the track in the played block: in the two-track case the second track has
    // column 2 and six channels, so it fills 2 to 7.
    size_t column;
    bool mono = false;
};

// Selects the load call: a movie with its own sound, a sound file alone, or a still picture with
// the sound file beside it. The recipe names the file that holds the sound in all three.
enum class Played { Movie, AudioFile, StillWithAudio };

// Three tracks stored as 24-bit big-endian, 32-bit float and 32-bit integer PCM: read as
// stored and converted here.
test::MediaRecipe storedPcmKinds() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 2);
    // The video is input 0 and the ramps become inputs 1 to 3, which the map options below rely
    // on.
    for (int track = 0; track < 3; ++track) {
        const std::vector<std::string> ramp = test::audioRampInput(2, 48000, 2);
        arguments.insert(arguments.end(), ramp.begin(), ramp.end());
    }
    for (const char* option :
         {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:a", "-c:v", "libx264", "-pix_fmt", "yuv420p",
          "-c:a:0", "pcm_s24be", "-c:a:1", "pcm_f32le", "-c:a:2", "pcm_s32le"})
        arguments.push_back(option);
    return {"stored-pcm-kinds.mov", arguments};
}

TEST(ProgrammeAudioPlayback, EveryFrameCarriesTheClipsSoundOnItsChannels) {
    // Tolerances are in int32 steps: 0 demands identical samples, and 1 << 8 = 256 is one step of
    // a 24-bit sample.
    const struct {
        const char* name;
        test::MediaRecipe recipe;
        Played as;
        std::vector<ExpectedTrack> tracks;
        int64_t startFrame;
        // Decoded audio of lossy codecs may differ from ffmpeg's by rounding.
        int32_t tolerance;
    } cases[] = {
        {"stereo 24-bit PCM, one track", test::media::h264LongGop25(), Played::Movie, {{0, 2, 0}}, 0, 0},
        {"the same from frame 30", test::media::h264LongGop25(), Played::Movie, {{0, 2, 0}}, 30, 0},
        {"two PCM tracks side by side", test::media::twoAudioTracks(), Played::Movie, {{0, 2, 0}, {1, 6, 2}}, 0, 0},
        {"big-endian, float and 32-bit PCM tracks",
         storedPcmKinds(),
         Played::Movie,
         {{0, 2, 0}, {1, 2, 2}, {2, 2, 4}},
         0,
         1},
        {"a mono track on two channels", test::media::h264At23976Mkv(), Played::Movie, {{0, 2, 0, true}}, 0, 1 << 8},
        {"AAC at 44.1 kHz", test::media::h264At5994Mp4(), Played::Movie, {{0, 2, 0}}, 0, 1 << 8},
        {"an audio file", test::media::wavStereo(), Played::AudioFile, {{0, 2, 0}}, 0, 0},
        {"a still with its audio file", test::media::wavStereo(), Played::StillWithAudio, {{0, 2, 0}}, 0, 0},
        {"a surround FLAC file at 44.1 kHz", test::media::flacSurround(), Played::AudioFile, {{0, 6, 0}}, 0, 1 << 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        test::RecordedPlayer recorded = test::playerWithRecordingSink();
        recorded.log->keepAudio = true;
        VideoFilePlayer& player = *recorded.player;
        // Recording starts before the load, so the attach line is caught whether it comes at load
        // or at play.
        log::Recorder recorder;
        const std::string still = test::testMediaPath(test::media::pngStill());
        switch (c.as) {
        case Played::Movie: ASSERT_TRUE(player.loadVideoFile(path)); break;
        case Played::AudioFile: ASSERT_TRUE(player.loadMediaFile(path, "", 0)); break;
        case Played::StillWithAudio: ASSERT_TRUE(player.loadMediaFile(still, path, 0)); break;
        }
        if (c.startFrame > 0) {
            ASSERT_TRUE(player.seekToFrame(c.startFrame));
        }
        // Counted after the load and the seek, so that frames those have already sent are left out
        // and the first block compared belongs to startFrame.
        const size_t firstWrite = test::writtenCount(*recorded.log);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s));
        const std::vector<int32_t> played = playedAudio(*recorded.log, firstWrite);
        ASSERT_FALSE(played.empty());
        EXPECT_TRUE(
            test::loggedWith(recorder, c.as == Played::Movie ? "attachAudioOutput: SUCCESS" : "[EXT-AUDIO] attached"));

        const double rate = player.getFileInfo().frameRate;
        // Sample frames of the source that lie before the start frame: frame 30 at 25 fps gives 30
        // × 48000 / 25 = 57600. Rounding matters for rates such as 23.976.
        const size_t skipped = size_t(std::llround(double(c.startFrame) * 48000.0 / rate));
        const size_t frames = played.size() / kOutputChannels;
        size_t total = 0;
        // Channels from this sum up to the last must stay silent, which the final loop checks.
        for (const ExpectedTrack& track : c.tracks) total += track.channels;
        size_t mismatches = 0;
        for (const ExpectedTrack& track : c.tracks) {
            const std::vector<int32_t> source = ffmpegDecode(path, track.stream);
            const size_t width = track.mono ? 1 : track.channels;
            // Without this check an empty or very short decode would end the loop below at once
            // and the case would pass with nothing compared. Half the played length is enough,
            // because the two lengths need not match exactly at the end.
            ASSERT_GE(source.size() / width, skipped + frames / 2) << "ffmpeg decoded the stream";
            for (size_t frame = 0; frame < frames && skipped + frame < source.size() / width; ++frame) {
                for (size_t channel = 0; channel < track.channels; ++channel) {
                    // Both output channels of a mono track are compared with the same decoded
                    // sample.
                    const int32_t expected = source[(skipped + frame) * width + (track.mono ? 0 : channel)];
                    const int32_t got = played[frame * kOutputChannels + track.column + channel];
                    // The difference is taken in 64 bits, since two int32 samples of opposite sign
                    // can be further apart than int32 holds. Only the first five mismatches of a
                    // case are printed, counted across its tracks, so that a shifted stream does
                    // not flood the output.
                    if (std::abs(int64_t(expected) - int64_t(got)) > c.tolerance && mismatches++ < 5)
                        ADD_FAILURE() << "frame " << frame << " channel " << track.column + channel << ": " << got
                                      << " instead of " << expected;
                }
            }
        }
        for (size_t frame = 0; frame < frames; ++frame)
            for (size_t channel = total; channel < kOutputChannels; ++channel)
                ASSERT_EQ(played[frame * kOutputChannels + channel], 0) << "channel " << channel << " is unused";
    }
}

// A flat clip whose two channels hold one constant `level` (of full scale) throughout.
std::string constantSoundClip(double seconds, double level) {
    std::vector<std::string> arguments = test::frameNumberedFlatInput("25", seconds, 120);
    // The same value is given twice, separated by a bar, which makes aevalsrc produce two equal
    // channels.
    const std::string value = std::to_string(level);
    for (const std::string& argument : {std::string("-f"), std::string("lavfi"), std::string("-i"),
                                        "aevalsrc=" + value + "|" + value + ":s=48000:d=" + std::to_string(seconds),
                                        std::string("-c:v"), std::string("libx264"), std::string("-pix_fmt"),
                                        std::string("yuv420p"), std::string("-c:a"), std::string("pcm_s24le")})
        arguments.push_back(argument);
    // Level and length in thousandths go into the name, so different clips get different files:
    // 0.5 for one second becomes sound-500-1000.mov.
    const std::string path = test::testMediaPath(
        {"sound-" + std::to_string(int(level * 1000)) + "-" + std::to_string(int(seconds * 1000)) + ".mov", arguments});
    // An ASSERT returns without a value and so cannot be used in a function that returns a string;
    // the callers go on with the empty path.
    EXPECT_FALSE(path.empty());
    return path;
}

TEST(ProgrammeAudioPlayback, ATransitionWindowCrossFadesTheSoundOrFadesItIntoBlack) {
    // Full scale of int32, 2 to the power 31, so that samples read as fractions comparable with
    // the clip levels.
    constexpr double kFull = 2147483648.0;
    // One second at 25 fps is 25 frames, and the window takes the last ten, so frames 0 to 14 play
    // unchanged and frames 15 to 24 carry the transition.
    const std::string current = constantSoundClip(1.0, 0.5);
    // The opposite sign and different size let the checks tell the incoming sound from a remnant
    // of the outgoing one.
    const std::string next = constantSoundClip(2.0, -0.25);
    const struct {
        const char* name;
        bool cueBlack;
        // The log text that shows which kind of sound the window was given.
        const char* audioWord;
        double endLevel;
    } cases[] = {
        {"cross-fade", false, "B audio=mix", -0.25},
        {"into black", true, "B audio=none", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Transitions play where the output does not follow each clip's format.
        test::RecordedPlayer recorded = test::playerWithRecordingSink({.kind = kSinkKindPreview});
        recorded.log->keepAudio = true;
        VideoFilePlayer& player = *recorded.player;
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(current));
        // Ten frames: 19200 sample frames of window.
        player.setOutgoingTransition(1, 0.4, 0, 0);
        // The next clip and the transition are both set before play. cueBlack decides whether the
        // window leads into the clip's sound or into silence.
        ASSERT_TRUE(player.preloadNextMedia(next, "", 0, false, -1, -1, c.cueBlack, 0, 0, 0));
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s));
        EXPECT_TRUE(test::loggedWith(recorder, c.audioWord));

        const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
        // The checks below index up to frame 24, so fewer frames must stop the test here.
        ASSERT_GE(frames.size(), 25u);
        // Reads the first output channel of one sample frame within a video frame.
        const auto sample = [&](size_t frame, size_t index) {
            return double(frames[frame].audio[index * kOutputChannels]) / kFull;
        };
        EXPECT_NEAR(sample(14, 0), 0.5, 1e-6) << "before the window";
        // Window frame i covers sample frames 1920 i to 1920 (i + 1) of the window.
        const double angle = 5.0 / 10.0 * M_PI / 2;  // the end of the window's fifth frame
        // Halfway through, both gains are 0.7071. The cross-fade gives 0.5 × 0.7071 - 0.25 ×
        // 0.7071 = 0.1768, and the fade into black gives 0.3536.
        const double expectedMiddle = 0.5 * std::cos(angle) + (c.cueBlack ? 0.0 : -0.25 * std::sin(angle));
        // Frame 19 is the window's fifth, and 1919 is its last sample frame, just where half the
        // window has passed.
        EXPECT_NEAR(sample(19, 1919), expectedMiddle, 1e-4);
        EXPECT_NEAR(sample(24, 1919), c.endLevel, 1e-4) << "the window's last sample";
    }
}

TEST(ProgrammeAudioPlayback, AClipWithoutUsableSoundPlaysSilentAndSaysWhy) {
    // An audio track no decoder reads: its codec is stored under a code nobody knows.
    const test::MediaRecipe unknownCodec{
        "unknown-audio-codec.mov",
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=1", "-f", "lavfi", "-i", "sine=d=1:r=48000",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-tag:a", "zzzz", "-strict", "-2"}};
    // Both clips must load and play to the end in silence; the log line is what tells the two
    // reasons apart.
    const struct {
        const char* name;
        test::MediaRecipe recipe;
        const char* line;
    } cases[] = {
        {"no audio track", test::frameNumberedClip("25", 1.0),
         "[AUDIO] attachAudioOutput: clip has no audio track \u2014 silent playback"},
        {"no working audio configuration", unknownCodec,
         "[AUDIO] attachAudioOutput: no working audio config for this clip \u2014 silent playback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        test::RecordedPlayer recorded = test::playerWithRecordingSink();
        recorded.log->keepAudio = true;
        log::Recorder recorder;
        ASSERT_TRUE(recorded.player->loadVideoFile(path));
        ASSERT_TRUE(recorded.player->play());
        ASSERT_TRUE(test::waitUntil([&] { return !recorded.player->isPlaying(); }, 30s));
        EXPECT_TRUE(recorder.contains(c.line));
        const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
        // With no frames at all the loop below would pass without checking anything.
        ASSERT_FALSE(frames.empty());
        for (const test::RecordedFrame& frame : frames) {
            // At 25 fps a frame lasts 48000 / 25 = 1920 sample frames. Silence arrives as a full
            // block of zeros, not as an empty one.
            ASSERT_EQ(frame.audio.size(), 1920u * kOutputChannels) << "silence of the frame's length";
            for (int32_t sample : frame.audio) ASSERT_EQ(sample, 0);
        }
    }
}

}  // namespace
}  // namespace orvelo::engine

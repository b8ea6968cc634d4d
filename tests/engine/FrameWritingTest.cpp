// What a written frame carries: converted picture, and its audio or silence.

#include <gtest/gtest.h>

#include <vector>

#include "PlaybackTestSupport.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// 96 pixels fill two whole 48-pixel blocks of a v210 row, so the width needs no padding pixels in
// that format.
RetainedPixelBuffer picture(uint32_t format) { return RetainedPixelBuffer::adopt(PixelBuffer::create(format, 96, 4)); }

// Audio is silenced when device audio is off, and in review mode on the landing frame of a seek or
// at a rate other than 1. Outside review a rate of 4 still sounds. A silenced frame must keep its
// byte count, so the device receives the same length of audio either way.
TEST(FrameWriting, AudioGoesOutOrIsSilencedAtTheSameLength) {
    struct Case {
        const char* name;
        bool review;
        int rate;
        bool afterSeek;
        bool deviceAudio;
        bool silent;
    };
    const Case cases[] = {
        {"normal play", false, 1, false, true, false},
        {"review, landing frame of a seek", true, 1, true, true, true},
        {"review, frames after the landing", true, 1, false, true, false},
        {"review, fast-forward", true, 2, false, true, true},
        {"fast-forward outside review", false, 4, false, true, false},
        {"device audio switched off", false, 1, false, false, true},
    };
    // No byte is zero, so audio that passed through cannot be taken for silence.
    const std::vector<uint8_t> audio(1920 * 64, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFilePlayer player;
        auto sink = std::make_unique<test::RecordingSink>();
        sink->initialize();
        // The log has to be fetched before install, because the move leaves sink empty. The log
        // stays readable through this pointer while the player owns the sink.
        auto log = sink->log();
        player.parts().sink.install(std::move(sink));
        player.setReviewMode(c.review);
        player.setPlaybackRate(c.rate);
        player.parts().sink.setDeviceAudioEnabled(c.deviceAudio);
        player.parts().writer.emitFrameWithAudio(picture(kPixelFormatV210), audio.data(), audio.size(), c.afterSeek,
                                                 nullptr, 0, 2);
        const auto frames = log->framesSnapshot();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].audioBytes, audio.size());
        EXPECT_EQ(frames[0].audioSilent, c.silent);
    }
}

// A preview sink gets the decoded format untouched, while the AJA and DeckLink kinds get v210
// whatever came in. Each case writes once through emitFrameWithAudio and once through emitFrame,
// so both paths must make the same choice and keep the 96x4 size.
TEST(FrameWriting, PreviewTakesPicturesAsDecodedAndDevicesV210) {
    struct Case {
        int kind;
        uint32_t format;
        uint32_t written;
    };
    const Case cases[] = {
        {kSinkKindPreview, kPixelFormatBGRA, kPixelFormatBGRA}, {kSinkKindPreview, kPixelFormatL10r, kPixelFormatL10r},
        {kSinkKindAJA, kPixelFormatV210, kPixelFormatV210},     {kSinkKindAJA, kPixelFormatBGRA, kPixelFormatV210},
        {kSinkKindAJA, kPixelFormat2vuy, kPixelFormatV210},     {kSinkKindDeckLink, kPixelFormatL10r, kPixelFormatV210},
        {kSinkKindAJA, kPixelFormatL64r, kPixelFormatV210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 1000 + int(c.format & 0xff));
        VideoFilePlayer player;
        test::RecordingSinkOptions options;
        options.kind = c.kind;
        auto sink = std::make_unique<test::RecordingSink>(options);
        auto log = sink->log();
        player.parts().sink.install(std::move(sink));
        player.parts().writer.emitFrameWithAudio(picture(c.format), nullptr, 0, false, nullptr, 0, 2);
        EXPECT_TRUE(player.parts().writer.emitFrame(picture(c.format), false, 0));
        const auto frames = log->framesSnapshot();
        // Two frames, one from each path; a failed conversion that dropped a frame would show up
        // here.
        ASSERT_EQ(frames.size(), 2u);
        for (const test::RecordedFrame& frame : frames) {
            EXPECT_EQ(frame.pixelFormat, c.written);
            EXPECT_EQ(frame.width, 96);
            EXPECT_EQ(frame.height, 4);
        }
    }
}

TEST(FrameWritingPlayback, AClipDecodedAs2vuyReachesTheDeviceAsV210) {
    auto recorded = test::loadWithRecordingSink(test::testMediaPath(test::frameNumberedClip("25", 1)));
    ASSERT_TRUE(recorded.player);
    PlayerParts parts = recorded.player->parts();
    // As after the decode format was escalated: the reader of the run decodes 2vuy.
    parts.media.setDecodeFormat(kPixelFormat2vuy);
    // Loading may already have put pictures on the output, so the count taken here marks where the
    // frames of this run begin.
    const size_t before = test::writtenCount(*recorded.log);
    log::Recorder recorder;
    ASSERT_TRUE(test::playFromFullQueue(*recorded.player));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= before + 25; }));
    recorded.player->stop();
    // The media still decodes 2vuy after the run, so the v210 frames checked below were converted
    // on the way to the sink.
    EXPECT_EQ(parts.media.decodeFormat(), kPixelFormat2vuy);
    const auto frames = recorded.log->framesSnapshot();
    std::vector<int64_t> numbers;
    for (size_t index = before; index < frames.size(); ++index) {
        EXPECT_EQ(frames[index].pixelFormat, kPixelFormatV210);
        numbers.push_back(frames[index].frameNumber);
    }
    // Guards the indexing in the next loop. That loop wants 0 to 24 in order, so a dropped,
    // repeated or swapped picture fails it.
    ASSERT_GE(numbers.size(), 25u);
    for (int64_t frame = 0; frame < 25; ++frame) EXPECT_EQ(numbers[size_t(frame)], frame);
    EXPECT_FALSE(recorder.contains("[PLAYBACK] to-v210 conversion failed \u2014 dropping frame"));
}

// With the generation at 5, a frame made for 4 is refused and reported as false, and one made for
// 5 is written. A frame marked 0 is written too, though 0 is below 5: zero is not treated as an
// old generation. Two writes in the log confirm that the refused frame never reached the sink.
TEST(FrameWriting, StaleLiveFrameWritesNothing) {
    VideoFilePlayer player;
    auto sink = std::make_unique<test::RecordingSink>();
    auto log = sink->log();
    player.parts().sink.install(std::move(sink));
    while (player.parts().synth.generation() < 5) player.parts().synth.advanceGeneration();
    EXPECT_FALSE(player.parts().writer.emitFrame(picture(kPixelFormatV210), false, 4));
    EXPECT_TRUE(player.parts().writer.emitFrame(picture(kPixelFormatV210), false, 5));
    EXPECT_TRUE(player.parts().writer.emitFrame(picture(kPixelFormatV210), false, 0));
    EXPECT_EQ(log->framesSnapshot().size(), 2u);
}

}  // namespace
}  // namespace orvelo::engine

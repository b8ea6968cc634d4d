#include "engine/playback/VideoFilePlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include "FrameBand.h"
#include "RecordingSink.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/media/MediaProbe.h"
#include "engine/playback/PlayerParts.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// The parked frame is shown from another thread; wait for it to reach the output.
RetainedPixelBuffer waitForShownFrame(const VideoFilePlayer& player) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (RetainedPixelBuffer picture = player.getCurrentFrameAsPixelBuffer()) return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

TEST(ClipLoading, ParksTheChosenFrameOnTheOutput) {
    struct Case {
        const char* name;
        test::MediaRecipe recipe;
        int64_t startFrame;
        int64_t shownFrame;
    };
    const Case cases[] = {
        {"long GOP, mid-GOP frame", test::media::h264LongGop25(), 124, 124},
        {"first frame", test::media::h264LongGop25(), 0, 0},
        {"last frame", test::media::h264LongGop25(), 149, 149},
        {"past the end shows the first frame", test::media::h264LongGop25(), 500, 0},
        {"29.97 ProRes", test::media::proRes2997DropFrame(), 47, 47},
        {"23.976 Matroska", test::media::h264At23976Mkv(), 30, 30},
        {"59.94 MP4", test::media::h264At5994Mp4(), 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        VideoFilePlayer player;
        auto sink = std::make_unique<test::RecordingSink>();
        const auto sinkLog = sink->log();
        player.parts().sink.install(std::move(sink));
        log::Recorder recorder;
        ASSERT_TRUE(player.preloadAndShowFirstFrame(path, c.startFrame));
        const RetainedPixelBuffer picture = waitForShownFrame(player);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelFormat(), kPixelFormatV210);
        EXPECT_EQ(test::readFrameBand(*picture.get()), c.shownFrame);
        EXPECT_EQ(player.getCurrentFrameNumber(), c.shownFrame);
        player.awaitFirstFrame();
        EXPECT_TRUE(recorder.contains("[FIRST-FRAME] First frame emitted to sink (blackout=no)"));
        const auto written = sinkLog->framesSnapshot();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].frameNumber, c.shownFrame);
        EXPECT_EQ(written[0].pixelFormat, kPixelFormatV210);
    }
}

TEST(ClipLoading, TheParkedReaderContinuesAfterTheShownFrame) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    VideoFilePlayer player;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 60));
    ASSERT_TRUE(waitForShownFrame(player));
    player.awaitFirstFrame();
    ASSERT_TRUE(player.parts().media.hasReader());
    const auto next = player.parts().media.readNextSample();
    ASSERT_TRUE(next);
    EXPECT_EQ(test::readFrameBand(*next->picture.get()), 61);
}

TEST(ClipLoading, LoadDescribesTheClipAndChoosesItsDecodeFormat) {
    struct Case {
        test::MediaRecipe recipe;
        std::vector<std::string> logged;
        std::vector<std::string> notLogged;
        int32_t audioConfig;
    };
    const Case cases[] = {
        {test::media::h264LongGop25(),
         {"[PLAYBACK] detect video v210 -> 0", "[PLAYBACK] detect audio cfg0 -> 0",
          "[PLAYBACK] detect RESULT: video=v210 audioCfg=0"},
         {"[LOAD] No audio track found"},
         0},
        {test::media::proRes4444Opaque(),
         {"[PLAYBACK] detect RESULT: video=v210 (no audio track)", "[LOAD] No audio track found"},
         {"[PLAYBACK] detect audio cfg0 -> 0"},
         -1},
    };
    for (const Case& c : cases) {
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        SCOPED_TRACE(path);
        VideoFilePlayer player;
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(path));
        EXPECT_TRUE(player.syncCurrentFileInfo());
        EXPECT_TRUE(recorder.contains("[LOAD] VideoFilePlayer loadFile: " + path + " (audio: -)"));
        EXPECT_TRUE(recorder.contains("[LOAD] File loaded successfully"));
        for (const auto& line : c.logged) EXPECT_TRUE(recorder.contains(line)) << line;
        for (const auto& line : c.notLogged) EXPECT_FALSE(recorder.contains(line)) << line;
        EXPECT_EQ(player.parts().media.audioReaderConfig(), c.audioConfig);
        EXPECT_EQ(player.parts().media.decodeFormat(), kPixelFormatV210);
        EXPECT_TRUE(player.getLastLoadError().empty());
        // Loading builds no playback reader; playing or parking does.
        EXPECT_FALSE(player.parts().media.hasReader());
    }
}

TEST(ClipLoading, LoadedClipInformationMatchesTheStaticProbe) {
    const std::string path = test::testMediaPath(test::media::proRes2997DropFrame());
    VideoFilePlayer player;
    ASSERT_TRUE(player.loadVideoFile(path));
    const VideoFileInfo loaded = player.getFileInfo();
    EXPECT_EQ(loaded.filename, path.substr(path.rfind('/') + 1));
    EXPECT_EQ(loaded.format, "apcn");
    EXPECT_EQ(loaded.containerFormat, "MOV");
    EXPECT_EQ(loaded.width, 320);
    EXPECT_EQ(loaded.height, 180);
    EXPECT_NEAR(loaded.frameRate, 29.97, 0.001);
    EXPECT_EQ(loaded.totalFrames, 90);
    EXPECT_EQ(loaded.audioChannels, 6);
    EXPECT_EQ(loaded.audioSampleRate, 48000);
    EXPECT_EQ(loaded.startFrame, 107892);
    EXPECT_TRUE(loaded.dropFrame);
    EXPECT_EQ(loaded.pixelFormat, "Rec. 709");
    EXPECT_EQ(player.getCurrentFilePath(), path);

    // A second load replaces everything, with a new version.
    const std::string other = test::testMediaPath(test::media::proRes4444Alpha());
    ASSERT_TRUE(player.loadVideoFile(other));
    const VideoFileInfo replaced = player.getFileInfo();
    EXPECT_EQ(replaced.format, "ap4h");
    EXPECT_TRUE(replaced.hasAlpha);
    EXPECT_FALSE(replaced.hasAudio);
    EXPECT_EQ(replaced.startFrame, 0);
    EXPECT_NE(replaced.fileInfoVersion, loaded.fileInfoVersion);
}

// Without colour primaries the loaded clip looks at the transfer function; the
// static probe says Rec. 709.
TEST(ClipLoading, TransferFunctionNamesHdrClipsWithoutPrimaries) {
    struct Case {
        const char* transfer;
        const char* loadedLabel;
    };
    const Case cases[] = {
        {"arib-std-b67", "HLG (Rec. 2100)"}, {"smpte2084", "PQ (HDR10/Dolby Vision)"}, {"bt709", "Rec. 709"}};
    for (const Case& c : cases) {
        const std::string path =
            test::testMediaPath({std::string("trc-") + c.transfer + ".mov",
                                 {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=1", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p", "-color_trc", c.transfer}});
        ASSERT_FALSE(path.empty());
        VideoFilePlayer player;
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(path));
        EXPECT_EQ(player.getFileInfo().pixelFormat, c.loadedLabel) << c.transfer;
        EXPECT_TRUE(recorder.contains("[METADATA] No color primaries found in extensions"));
        EXPECT_EQ(extractFileMetadata(path).pixelFormat, "Rec. 709") << c.transfer;
    }
}

TEST(ClipLoading, AClipWithAlphaPlaysOpaqueWhenTheOutputCannotKey) {
    const std::string path = test::testMediaPath(test::media::proRes4444Alpha());
    VideoFilePlayer player;
    player.setKeyFill(true, true);
    log::Recorder recorder;
    ASSERT_TRUE(player.loadVideoFile(path));
    EXPECT_TRUE(recorder.contains(
        "[KEYFILL] clip has alpha and keying is enabled, but the attached output can't key \u2014 playing opaque"));
    EXPECT_FALSE(recorder.contains("[PLAYBACK] detect video BGRA -> 0"));
    EXPECT_EQ(player.parts().media.decodeFormat(), kPixelFormatV210);
    EXPECT_FALSE(player.parts().media.keyFillActive());
}

TEST(ClipLoading, AClipWithAlphaDecodesBgraForAKeyingDeckLink) {
    const std::string path = test::testMediaPath(test::media::proRes4444Alpha());
    VideoFilePlayer player;
    test::RecordingSinkOptions options;
    options.kind = kSinkKindDeckLink;
    options.canKey = true;
    auto sink = std::make_unique<test::RecordingSink>(options);
    const auto sinkLog = sink->log();
    player.parts().sink.install(std::move(sink));
    player.setKeyFill(true, true);
    log::Recorder recorder;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 0));
    ASSERT_TRUE(waitForShownFrame(player));
    player.awaitFirstFrame();
    EXPECT_TRUE(recorder.contains("[PLAYBACK] detect video BGRA -> 0"));
    EXPECT_TRUE(recorder.contains("[KEYFILL] keying ACTIVE for this clip \u2014 BGRA decode, DeckLink keyer external"));
    EXPECT_TRUE(player.parts().media.keyFillActive());
    const auto written = sinkLog->framesSnapshot();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].pixelFormat, kPixelFormatBGRA);
}

// The default format is always kept and logged; a device playing a loaded clip takes it at
// once only in fixed mode (follow-source keeps the clip's own raster until the next unload).
TEST(OutputFormat, TheDefaultFormatReconfiguresALoadedClipOnlyInFixedMode) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    struct Case {
        const char* name;
        bool loadClip;
        bool fixed;
        bool reconfigured;
    };
    const Case cases[] = {
        {"fixed, clip loaded", true, true, true},
        {"follow-source, clip loaded", true, false, false},
        {"fixed, nothing loaded: the idle picture takes it", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFilePlayer player;
        auto sink = std::make_unique<test::RecordingSink>(test::RecordingSinkOptions{});
        const auto sinkLog = sink->log();
        player.parts().sink.install(std::move(sink));
        player.parts().sink.setFixedOutputFormat(c.fixed);
        if (c.loadClip) {
            ASSERT_TRUE(player.loadVideoFile(path));
        }
        std::size_t configuredBefore = 0;
        {
            std::lock_guard lock(sinkLog->mutex);
            configuredBefore = sinkLog->configured.size();
        }

        log::Recorder recorder;
        player_set_default_output_format(reinterpret_cast<orvelo_player*>(&player), 1280, 720, 50.0);

        EXPECT_TRUE(recorder.contains("[IDLE] default output set to 1280x720 @ 50.000 fps"));
        const VideoFormatSpec stored = player.parts().sink.outputFormat();
        EXPECT_EQ(stored.width, 1280);
        EXPECT_EQ(stored.height, 720);
        EXPECT_DOUBLE_EQ(stored.fps, 50.0);
        std::lock_guard lock(sinkLog->mutex);
        ASSERT_EQ(sinkLog->configured.size(), configuredBefore + (c.reconfigured ? 1 : 0));
        if (c.reconfigured) {
            EXPECT_EQ(sinkLog->configured.back().width, 1280);
            EXPECT_EQ(sinkLog->configured.back().height, 720);
            EXPECT_DOUBLE_EQ(sinkLog->configured.back().fps, 50.0);
        }
    }
}

TEST(ClipLoading, PendingMediaIsConsumedByTheNextLoadEvenWhenItFails) {
    const std::string good = test::testMediaPath(test::media::proRes4444Opaque());
    VideoFilePlayer player;
    log::Recorder recorder;
    EXPECT_FALSE(player.loadMediaFile(test::scratchFolder() + "/missing.mov", "/media/linked.wav", 5.0));
    EXPECT_TRUE(recorder.contains("[LOAD] VideoFilePlayer loadFile: " + test::scratchFolder() +
                                  "/missing.mov (audio: /media/linked.wav)"));
    ASSERT_TRUE(player.loadVideoFile(good));
    EXPECT_TRUE(recorder.contains("[LOAD] VideoFilePlayer loadFile: " + good + " (audio: -)"));
    EXPECT_EQ(player.parts().media.linkedAudioPath(), "");
}

TEST(ClipLoading, BadInputFailsWithAReasonAndKeepsTheClipLoadedBefore) {
    const std::string folder = test::scratchFolder();
    const std::string movie = test::fileBytes(test::testMediaPath(test::media::h264LongGop25()));
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", test::writeScratchFile("empty.mov", ""), "is not a media file ORVELO can read"},
        {"text renamed .mov", test::writeScratchFile("notes.mov", "Running order\n"),
         "is not a media file ORVELO can read"},
        {"truncated movie", test::writeScratchFile("cut.mov", movie.substr(0, movie.size() / 2)),
         "is not a media file ORVELO can read"},
        {"missing file", folder + "/gone.mov", "was not found"},
        {"300-byte file name", folder + "/" + std::string(296, 'y') + ".mov", "is too long to open"},
        {"empty path", "", "No file was given"},
        {"audio file without audio", test::writeScratchFile("broken.wav", "RIFF"), "holds no audio ORVELO can read"},
    };
    const std::string good = test::testMediaPath(test::media::proRes4444Opaque());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFilePlayer player;
        ASSERT_TRUE(player.loadVideoFile(good));
        EXPECT_FALSE(player.preloadAndShowFirstFrame(c.path, 10));
        EXPECT_NE(player.getLastLoadError().find(c.reason), std::string::npos) << player.getLastLoadError();
        EXPECT_TRUE(player.syncCurrentFileInfo());
        EXPECT_EQ(player.getCurrentFilePath(), good);
        EXPECT_TRUE(player.parts().media.hasAsset());
        EXPECT_FALSE(player.getCurrentFrameAsPixelBuffer()) << "nothing was shown, before or after";
    }
}

// Such a movie opens, but would play to its end without a picture: the decoder refuses the
// size its pictures claim, which the operator is told, with the limit.
TEST(ClipLoading, AMovieWhosePicturesCannotBeDecodedFailsSayingTheyAreTooLarge) {
    const std::string good = test::testMediaPath(test::media::proRes4444Opaque());
    for (const bool inContainer : {false, true}) {
        SCOPED_TRACE(inContainer ? "the container claims it too" : "only the frame headers claim it");
        const std::string path = test::movieClaiming16384(inContainer);
        const std::string name = inContainer ? "claims-16384.mov" : "frames-claim-16384.mov";
        const std::string reason = "\u201c" + name +
                                   "\u201d is too large to play: its pictures are 16384 \u00d7 16384 pixels, and "
                                   "ORVELO decodes pictures of up to about 16000 \u00d7 16000.";
        VideoFilePlayer player;
        ASSERT_TRUE(player.loadVideoFile(good));
        EXPECT_FALSE(player.preloadAndShowFirstFrame(path, 0));
        EXPECT_NE(player.getLastLoadError().find(reason), std::string::npos) << player.getLastLoadError();
        EXPECT_EQ(player.getCurrentFilePath(), good) << "the clip loaded before stays";

        std::string problem;
        extractFileMetadata(path, &problem);
        EXPECT_NE(problem.find(reason), std::string::npos) << "the row's probe says the same: " << problem;
    }
}

// Dead media must not freeze the window that loads it: the load gives up after 10 s.
TEST(ClipLoading, MediaThatDoesNotAnswerFailsTheLoadInsteadOfHanging) {
    const std::string fifo = test::scratchFolder() + "/dead-share.mov";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    VideoFilePlayer player;
    EXPECT_FALSE(player.loadVideoFile(fifo));
    EXPECT_NE(player.getLastLoadError().find("nothing was written to the pipe for 10 s. Start the program that writes "
                                             "it, then load it again."),
              std::string::npos)
        << player.getLastLoadError();
    EXPECT_FALSE(player.syncCurrentFileInfo());
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
}

TEST(ClipLoading, UnloadReleasesTheClipAndThePicture) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    VideoFilePlayer player;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 10));
    ASSERT_TRUE(waitForShownFrame(player));
    EXPECT_FALSE(player.unloadFile());  // the preview has no idle picture to go back to
    EXPECT_FALSE(player.syncCurrentFileInfo());
    EXPECT_FALSE(player.getCurrentFrameAsPixelBuffer());
    EXPECT_FALSE(player.parts().media.hasReader());
    EXPECT_FALSE(player.parts().media.hasAsset());
}

TEST(ClipLoading, DestroyingThePlayerWhileAFrameIsBeingParkedIsSafe) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    for (int i = 0; i < 5; ++i) {
        auto player = std::make_unique<VideoFilePlayer>();
        ASSERT_TRUE(player->preloadAndShowFirstFrame(path, 120));
        player.reset();
    }
}

TEST(ClipLoading, ReaderRebuildsLandOnTheWantedFrame) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    VideoFilePlayer player;
    ASSERT_TRUE(player.loadVideoFile(path));
    ClipMedia& media = player.parts().media;

    ASSERT_TRUE(media.buildReaderAtTime(80 / 25.0));
    EXPECT_DOUBLE_EQ(media.readerStartSeconds(), 3.2);
    {
        const auto sample = media.readNextSample();
        ASSERT_TRUE(sample);
        EXPECT_EQ(test::readFrameBand(*sample->picture.get()), 80);
    }

    // The exact open carries the picture it landed on, checked to be the wanted one.
    ASSERT_TRUE(media.recreateReaderAtFrame(90, false));
    ASSERT_TRUE(media.hasCarriedSample());
    EXPECT_EQ(media.carriedFrame(), 90);
    EXPECT_EQ(test::readFrameBand(*media.readNextSample()->picture.get()), 90);

    // Without the exact open: half a second earlier, then forward to the frame.
    log::Recorder recorder;
    ASSERT_TRUE(media.recreateReaderAtFrame(124, true));
    ASSERT_TRUE(media.hasCarriedSample());
    EXPECT_EQ(media.carriedFrame(), 124);
    // The carried sample is the one read first.
    EXPECT_EQ(test::readFrameBand(*media.readNextSample()->picture.get()), 124);
    EXPECT_TRUE(
        recorder.contains("[DECODER] seek recovery: 4.960s refused mid-stream open; re-opened 0.5s earlier and walked "
                          "forward to frame 124"));
}

TEST(ClipLoading, CInterfaceParksAFrame) {
    const std::string path = test::testMediaPath(test::media::h264LongGop25());
    orvelo_player* handle = player_create();
    ASSERT_TRUE(handle);
    ASSERT_TRUE(player_preload_and_show_first_frame(handle, path.c_str(), 124));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    orvelo_pixel_buffer* frame = nullptr;
    while (!frame && std::chrono::steady_clock::now() < deadline) {
        frame = player_get_current_frame(handle);
        if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(test::readFrameBand(pixel_buffer_get_base_address(frame), pixel_buffer_get_pixel_format(frame),
                                  pixel_buffer_get_width(frame), pixel_buffer_get_height(frame),
                                  pixel_buffer_get_bytes_per_row(frame)),
              124);
    pixel_buffer_release(frame);
    EXPECT_TRUE(player_sync_current_file_info(handle));
    EXPECT_EQ(player_get_file_info(handle).startFrame, 90000);
    EXPECT_FALSE(player_load_video_file(handle, nullptr));
    EXPECT_FALSE(player_preload_and_show_first_frame(nullptr, path.c_str(), 0));
    player_destroy(handle);
}

}  // namespace
}  // namespace orvelo::engine

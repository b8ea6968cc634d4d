/*
 * Runs the media probe over generated clips, damaged files and plain numbers, and compares the
 * resulting record, log lines and problem texts with what is expected. For good movies the
 * expected values come from ffprobe, so the probe is measured against a second reader and not
 * against fixed numbers alone. The helpers for timing, alpha, extensions and identifiers are also
 * called directly, which reaches cases that are hard to produce as files. Tests that check logging
 * create their log::Recorder before the extraction, since they look for the lines that call
 * writes. Clips come from testMediaPath, whose empty result means there is no clip to test, and
 * altered copies go to the scratch folder.
 */
#include "engine/media/MediaProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "FfprobeReport.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

namespace fs = std::filesystem;
using test::FfprobeReport;
using test::fileBytes;

// Frames since midnight of a timecode text as ffprobe prints it ("01:00:00;00" is
// drop-frame), at the nominal rate of the clip.
int64_t framesOfTimecode(const std::string& text, double rate) {
    // Fields that sscanf cannot read stay at zero, and %c accepts whichever separator stands
    // before the frames.
    int h = 0, m = 0, s = 0, f = 0;
    char separator = ':';
    std::sscanf(text.c_str(), "%d:%d:%d%c%d", &h, &m, &s, &separator, &f);
    // Timecode counts whole frames per second, so 29.97 counts as 30 and 23.976 as 24.
    const int nominal = int(std::lround(rate));
    int64_t frames = (int64_t(h) * 3600 + m * 60 + s) * nominal + f;
    if (separator == ';' || separator == '.') {
        const int64_t minutes = int64_t(h) * 60 + m;
        // Drop-frame skips 2 numbers at 30 fps and 4 at 60 in each minute except every tenth. For
        // 01:00:00;00 at 30 that is 108000 - 2 * (60 - 6) = 107892.
        frames -= (nominal / 15) * (minutes - minutes / 10);
    }
    return frames;
}

// Matches the text anywhere in a line, so a test can leave out the parts that vary, such as the
// file name.
bool anyLineHas(const log::Recorder& recorder, const std::string& text) {
    const auto lines = recorder.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(MediaProbe, StaticProbeAgreesWithFfprobe) {
    struct Case {
        test::MediaRecipe recipe;
        const char* codec;
    };
    const Case cases[] = {
        {test::media::h264LongGop25(), "avc1"},   {test::media::proRes2997DropFrame(), "apcn"},
        {test::media::h264At5994Mp4(), "avc1"},   {test::media::h264At23976Mkv(), "avc1"},
        {test::media::proRes4444Alpha(), "ap4h"}, {test::media::proRes4444Opaque(), "ap4h"},
        {test::media::twoAudioTracks(), "avc1"},  {test::media::rec2020(), "avc1"},
    };
    for (const Case& c : cases) {
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty()) << c.recipe.fileName;
        SCOPED_TRACE(c.recipe.fileName);
        const FfprobeReport probe(path);
        const int video = probe.firstStream("video");
        ASSERT_GE(video, 0);

        const VideoFileInfo info = extractFileMetadata(path);
        EXPECT_EQ(info.filename, fs::path(path).filename().string());
        EXPECT_EQ(info.format, c.codec);
        EXPECT_EQ(info.containerFormat, [&] {
            std::string extension = fs::path(path).extension().string().substr(1);
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast.
            for (char& ch : extension) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            return extension;
        }());
        EXPECT_EQ(info.width, probe.streamInteger(video, "width"));
        EXPECT_EQ(info.height, probe.streamInteger(video, "height"));
        const double rate = probe.streamRational(video, "avg_frame_rate");
        EXPECT_NEAR(info.frameRate, rate, 1e-6);
        // Not every container states a frame count. Without a positive one, the expected count is
        // the file's duration times the average rate, rounded to the nearest frame.
        const long long frameCount = probe.streamInteger(video, "nb_frames");
        if (frameCount > 0)
            EXPECT_EQ(info.totalFrames, frameCount);
        else
            EXPECT_EQ(info.totalFrames, std::llround(std::atof(probe.value("format.duration")->c_str()) * rate));

        int channels = 0;
        // A missing index marks the end of the streams. Each audio stream adds at most 16
        // channels, and the limit applies before the sum.
        for (int s = 0; probe.streamValue(s, "index"); ++s)
            if (probe.streamValue(s, "codec_type") == "audio")
                channels += int(std::min(16LL, probe.streamInteger(s, "channels")));
        const int audio = probe.firstStream("audio");
        EXPECT_EQ(info.hasAudio, audio >= 0);
        EXPECT_EQ(info.audioChannels, channels);
        // The sample rate is that of the first audio stream, even where several are summed into
        // the channel count.
        EXPECT_EQ(info.audioSampleRate, audio >= 0 ? probe.streamInteger(audio, "sample_rate") : 0);

        const auto timecode = probe.streamValue(video, "tags.timecode");
        EXPECT_EQ(info.startFrame, timecode ? framesOfTimecode(*timecode, rate) : 0);
        EXPECT_EQ(info.dropFrame, timecode && timecode->find(';') != std::string::npos);

        // A stream without a pixel format yields an empty name, for which libavutil finds no
        // format and then no descriptor; the null check below turns that into no alpha.
        const AVPixelFormat layout = av_get_pix_fmt(probe.streamValue(video, "pix_fmt").value_or("").c_str());
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(layout);
        EXPECT_EQ(info.hasAlpha, descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA));
        // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(info.fileInfoVersion.size(), 36u);
    }
}

TEST(MediaProbe, StaticProbeLogsWhatItFound) {
    const std::string path = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(path.empty());
    log::Recorder recorder;
    const VideoFileInfo info = extractFileMetadata(path);
    EXPECT_TRUE(recorder.contains("[STATIC-METADATA] Generated new fileInfoVersion: " + info.fileInfoVersion));
    EXPECT_TRUE(recorder.contains("[SYNC-METADATA] Frame rate updated to: 29.970030 fps"));
    // The clip starts at one hour of drop-frame timecode: 108000 nominal frames less the 108
    // skipped numbers.
    EXPECT_TRUE(recorder.contains("[METADATA-TC] startFrame=107892 dropFrame=YES"));
    EXPECT_TRUE(recorder.contains(
        "[METADATA] Extracted for " + info.filename +
        ": codec=apcn, container=MOV, colorSpace=Rec. 709, 320x180@29.97fps, startFrame=107892 dropFrame=YES"));
}

TEST(MediaProbe, ColourLabelComesFromThePrimaries) {
    const std::string tagged = test::testMediaPath(test::media::rec2020());
    // This clip stands for the fallback: it gets the Rec. 709 label.
    const std::string untagged = test::testMediaPath(test::media::h264LongGop25());
    ASSERT_FALSE(tagged.empty());
    ASSERT_FALSE(untagged.empty());
    EXPECT_EQ(extractFileMetadata(tagged).pixelFormat, "Rec. 2020");
    EXPECT_EQ(extractFileMetadata(untagged).pixelFormat, "Rec. 709");
}

TEST(MediaProbe, EveryExtractionGetsAFreshVersion) {
    const std::string path = test::testMediaPath(test::media::proRes4444Opaque());
    ASSERT_FALSE(path.empty());
    const std::string first = extractFileMetadata(path).fileInfoVersion;
    // The file has not changed in between, so the version identifies an extraction and not the
    // file's content.
    const std::string second = extractFileMetadata(path).fileInfoVersion;
    EXPECT_NE(first, second);
    // Upper-case hexadecimal only, with the 4 of a random UUID and a variant digit of 8, 9, A or B
    // in their fixed places.
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(first, uuid)) << first;
    std::set<std::string> many;
    // The set drops duplicates, so a size of 1000 means that no identifier came twice.
    for (int i = 0; i < 1000; ++i) many.insert(generateUUID());
    EXPECT_EQ(many.size(), 1000u);
}

TEST(MediaProbe, AudioOnlyFilesAreDescribedByTheirAudio) {
    struct Case {
        test::MediaRecipe recipe;
        const char* format;
        const char* container;
        int channels;
        int rate;
        double seconds;
    };
    const Case cases[] = {
        {test::media::wavStereo(), "Audio WAV", "WAV", 2, 48000, 3.0},
        {test::media::flacSurround(), "Audio FLAC", "FLAC", 6, 44100, 2.0},
    };
    for (const Case& c : cases) {
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        SCOPED_TRACE(path);
        log::Recorder recorder;
        const VideoFileInfo info = extractFileMetadata(path);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.containerFormat, c.container);
        EXPECT_TRUE(info.hasAudio);
        EXPECT_EQ(info.audioChannels, c.channels);
        EXPECT_EQ(info.audioSampleRate, c.rate);
        EXPECT_NEAR(info.duration, c.seconds, 0.05);
        // Without a picture the video fields stay at zero, so code that divides by the frame rate
        // has to check it first.
        EXPECT_EQ(info.frameRate, 0.0);
        EXPECT_EQ(info.totalFrames, 0);
        EXPECT_EQ(info.width, 0);
        EXPECT_FALSE(info.fileInfoVersion.empty());
        // The extraction must log exactly one line under this tag, not one per step.
        EXPECT_EQ(recorder.linesTagged("[METADATA]").size(), 1u);

        // The audio-only probe reads the file separately and has to agree with the full record.
        const auto probe = probeAudioFile(path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->channels, c.channels);
        EXPECT_EQ(probe->sampleRate, c.rate);
    }
    // An upper-case extension reads the same.
    const std::string upper = test::scratchFolder() + "/song.FLAC";
    // Overwriting lets the test run again where an earlier copy is still in the folder.
    fs::copy_file(test::testMediaPath(test::media::flacSurround()), upper, fs::copy_options::overwrite_existing);
    EXPECT_EQ(extractFileMetadata(upper).format, "Audio FLAC");
    EXPECT_EQ(extractFileMetadata(upper).containerFormat, "FLAC");
    // A movie is not an audio file.
    EXPECT_FALSE(probeAudioFile(test::testMediaPath(test::media::proRes4444Opaque())));
}

TEST(MediaProbe, BadInputGivesAClearErrorAndAnEmptyRecord) {
    const std::string folder = test::scratchFolder();
    const std::string movie = fileBytes(test::testMediaPath(test::media::h264LongGop25()));
    ASSERT_FALSE(movie.empty());
    struct Case {
        const char* name;
        std::string path;
        const char* logged;
    };
    // The long name is 296 letters plus ".mov", 300 bytes, which is over the 255 that common file
    // systems allow. The folder and the empty path cover input that exists but is no file, and
    // input that names nothing.
    const Case cases[] = {
        {"empty file", test::writeScratchFile("empty.mov", ""), "is not a media file ORVELO can read"},
        {"text renamed .mov", test::writeScratchFile("notes.mov", "Cue list for tonight:\n1. Opener\n2. Walk-in\n"),
         "is not a media file ORVELO can read"},
        {"truncated movie", test::writeScratchFile("truncated.mov", movie.substr(0, movie.size() / 3)),
         "is not a media file ORVELO can read"},
        {"missing file", folder + "/nowhere.mov", "was not found"},
        {"300-byte file name", folder + "/" + std::string(296, 'x') + ".mov", "is too long to open"},
        {"a folder", folder, "Could not open"},
        {"empty path", "", "ERROR: Invalid file path: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        const VideoFileInfo info = extractFileMetadata(c.path);
        EXPECT_TRUE(anyLineHas(recorder, c.logged)) << ::testing::PrintToString(recorder.lines());
        // A failed extraction still returns a record, and its empty format and zero sizes are what
        // a caller can recognise it by.
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.frameRate, 0.0);
        EXPECT_EQ(info.format, "");
        EXPECT_FALSE(probeAudioFile(c.path));
    }
}

TEST(MediaProbe, TheProblemSaysWhyAFileCannotPlayAndNothingForOneThatCan) {
    const std::string movie = test::testMediaPath(test::media::h264LongGop25());
    const std::string wav = test::testMediaPath(test::media::wavStereo());
    // The same sound data is fine as a .wav but a problem as a .mov, because a movie name promises
    // a picture.
    const struct {
        const char* name;
        std::string path;
        const char* problem;  // a part of it; empty when the file plays
    } cases[] = {
        {"a movie", movie, ""},
        {"a sound file", wav, ""},
        {"an empty file", test::writeScratchFile("empty-probe.mov", ""), "is not a media file ORVELO can read"},
        {"random bytes", test::writeScratchFile("noise-probe.mp4", std::string(4096, '\x5a')),
         "is not a media file ORVELO can read"},
        {"sound under a movie's name", test::writeScratchFile("sound-only.mov", fileBytes(wav)),
         "\u201csound-only.mov\u201d has no video track to play"},
        {"a missing file", test::scratchFolder() + "/gone.mov", "was not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting text shows whether the call wrote at all: for a playable file it has to be
        // replaced by an empty string.
        std::string problem = "not written";
        extractFileMetadata(c.path, &problem);
        // The empty case needs an exact comparison, because searching for an empty string succeeds
        // in any text.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST(MediaProbe, TheCInterfaceCutsTheProblemAtAWholeCharacter) {
    const std::string path = test::writeScratchFile("empty-c.mov", "");
    // A buffer with ample room gives the whole message, whose first character the cases below
    // depend on.
    std::string full(1024, '\0');
    extract_file_metadata_checked(path.c_str(), full.data(), full.size());
    // Shortens the string to the terminated text, dropping the unused rest of the buffer.
    full.resize(std::strlen(full.c_str()));
    ASSERT_EQ(full.rfind("\u201c", 0), 0u) << "begins with a three-byte quotation mark: " << full;

    // The capacity includes the terminator. The quotation mark takes 3 bytes, so 3 has room for
    // only 2 of them and gives an empty string, 4 fits the mark, and 5 adds the "e" of the file
    // name. With 0 not even a terminator may be written.
    const struct {
        std::size_t capacity;
        std::string expected;
    } cases[] = {{2, ""},
                 {3, ""},
                 {4, "\u201c"},
                 {5,
                  "\u201c"
                  "e"},
                 {0, "untouched"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        char problem[16] = "untouched";
        extract_file_metadata_checked(path.c_str(), problem, c.capacity);
        EXPECT_EQ(std::string(problem), c.expected);
    }
    char problem[8] = "x";
    // A null path is answered with a text of its own, which with its terminator fills the 8 bytes
    // exactly.
    extract_file_metadata_checked(nullptr, problem, sizeof problem);
    EXPECT_EQ(std::string(problem), "No file");
}

// A movie whose track states neither a rate nor a duration: the rate becomes 25.
TEST(MediaProbe, TrackWithoutARateGets25) {
    std::string bytes = fileBytes(test::testMediaPath(
        {"mjpeg.mov", {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=1", "-c:v", "mjpeg"}}));
    ASSERT_FALSE(bytes.empty());
    // Zero the sample duration (stts) and the media, movie and track durations.
    auto zero = [&](const char* box, size_t fieldOffset) {
        // Finds the first occurrence of the four-letter box type; the field offset counts from
        // those letters, not from the size in front of them.
        const auto at = bytes.find(box);
        ASSERT_NE(at, std::string::npos) << box;
        // Four bytes replace four, so the file keeps its length and the positions stored in it
        // stay right.
        bytes.replace(at + fieldOffset, 4, std::string(4, '\0'));
    };
    // In the 32-bit layout, stts has its type, version, entry count and first sample count ahead
    // of the sample duration: 4 * 4 = 16 bytes. In mdhd and mvhd the two dates and the time scale
    // put the duration at 20, and in tkhd the track number and a reserved field put it at 24.
    zero("stts", 16);
    zero("mdhd", 20);
    zero("mvhd", 20);
    zero("tkhd", 24);
    const std::string path = test::writeScratchFile("rate0.mov", bytes);
    log::Recorder recorder;
    const VideoFileInfo info = extractFileMetadata(path);
    EXPECT_EQ(info.frameRate, 25.0);
    // The count is checked against the duration the probe itself reports, whatever that is once
    // the stated ones are gone.
    EXPECT_EQ(info.totalFrames, std::llround(info.duration * 25.0));
    EXPECT_EQ(info.width, 64);
    EXPECT_FALSE(recorder.linesTagged("[SYNC-METADATA] WARNING: Invalid frame rate from track:").empty());
}

TEST(MediaProbe, VideoTimingFallsBackAndRounds) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        double rate, track, asset;
        double expectRate, expectDuration;
        int64_t expectFrames;
        bool defaulted, clamped;
    };
    // The track's duration wins over the file's when it is finite and above zero, as 6 does over 7
    // in the first row. The rate falls back to 25 without affecting that choice. The clamped flag
    // is for a file duration that is negative, infinite or unknown, and a plain zero does not set
    // it.
    const Case cases[] = {
        {25, 6, 7, 25, 6, 150, false, false},
        {0, 4, 9, 25, 4, 100, true, false},       // rate 0
        {-30, 2, 9, 25, 2, 50, true, false},      // negative rate
        {nan, 2, 9, 25, 2, 50, true, false},      // no rate at all
        {25, nan, 3, 25, 3, 75, false, false},    // track duration unknown: the file's
        {25, 0, 3, 25, 3, 75, false, false},      // track duration 0: the file's
        {25, inf, 3, 25, 3, 75, false, false},    // indefinite track duration
        {25, nan, nan, 25, 0, 0, false, true},    // nothing known
        {25, nan, -1, 25, 0, 0, false, true},     // negative
        {25, nan, inf, 25, 0, 0, false, true},    // infinite
        {25, nan, -0.0, 25, 0, 0, false, false},  // -0 passes silently
        {25, 0.1, 0, 25, 0.1, 3, false, false},   // 2.5 frames round away from zero
        {30000.0 / 1001, 10.01, 0, 30000.0 / 1001, 10.01, 300, false, false},
    };
    for (const Case& c : cases) {
        const VideoTiming timing = videoTiming(c.rate, c.track, c.asset);
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.track << " " << c.asset);
        EXPECT_DOUBLE_EQ(timing.frameRate, c.expectRate);
        EXPECT_DOUBLE_EQ(timing.duration, c.expectDuration);
        // -0.0 compares equal to 0, so the duration check above cannot tell them apart; only the
        // sign bit shows that the result was normalised.
        EXPECT_FALSE(std::signbit(timing.duration));
        EXPECT_EQ(timing.totalFrames, c.expectFrames);
        EXPECT_EQ(timing.rateDefaulted, c.defaulted);
        EXPECT_EQ(timing.durationClamped, c.clamped);
    }
}

TEST(MediaProbe, AlphaFollowsTheStatedLayoutThenProRes4444Depth) {
    struct Case {
        AlphaEvidence evidence;
        bool alpha;
    };
    // A stated layout decides either way, even false for ap4h at depth 32. With nullopt nothing is
    // stated, and then only ap4h and ap4x at depth 32 count as having alpha; apch and ap4l do not
    // at the same depth.
    const Case cases[] = {
        {{std::nullopt, fourCC("ap4h"), 32}, true},  {{std::nullopt, fourCC("ap4x"), 32}, true},
        {{std::nullopt, fourCC("ap4h"), 24}, false}, {{false, fourCC("ap4h"), 32}, false},
        {{true, fourCC("avc1"), 24}, true},          {{std::nullopt, fourCC("apch"), 32}, false},
        {{std::nullopt, fourCC("ap4l"), 32}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDescHasAlpha(&c.evidence), c.alpha)
            << fourCharacterText(c.evidence.codecTag) << " depth " << c.evidence.depth;
    // No evidence at all means no alpha, and the null pointer must not be read.
    EXPECT_FALSE(formatDescHasAlpha(static_cast<const AlphaEvidence*>(nullptr)));
}

TEST(MediaProbe, TextHelpers) {
    EXPECT_EQ(fourCharacterText(fourCC("apch")), "apch");
    // A single unprintable byte replaces the whole text with a dash; here it is the third byte,
    // 0x01, after "av".
    EXPECT_EQ(fourCharacterText(0x61760131), "\u2014");  // a byte below 0x20
    EXPECT_EQ(fourCharacterText(0x617663FF), "\u2014");  // a byte above 0x7E

    struct Extension {
        const char* path;
        const char* lowercase;
        bool audio;
    };
    // lowercaseExt takes what follows the last dot of the whole path, so a dot in a folder name
    // gives "b/file". Callers that need the extension of the file itself have to pass only its
    // name.
    const Extension extensions[] = {
        {"/media/CLIP.MoV", "mov", false}, {"/media/song.FLAC", "flac", true}, {"/media/a.b/file", "b/file", false},
        {"/media/noextension", "", false}, {"/media/voice.m4a", "m4a", true},  {"/media/x.aiff", "aiff", true},
    };
    for (const Extension& e : extensions) {
        EXPECT_EQ(lowercaseExt(e.path), e.lowercase) << e.path;
        EXPECT_EQ(isAudioFilePath(e.path), e.audio) << e.path;
    }
    EXPECT_EQ(containerFormatForExtension("MoV"), "MOV");
    EXPECT_EQ(containerFormatForExtension("webm"), "WEBM");
    EXPECT_EQ(containerFormatForExtension(""), "");
}

TEST(MediaProbe, ContainerComesFromTheFileNameNotTheFolder) {
    const std::string source = test::testMediaPath(test::media::proRes4444Opaque());
    ASSERT_FALSE(source.empty());
    // The dot in the folder name is the point: for the file "clip", a search over the whole path
    // would return "v2/clip" as the extension.
    const fs::path folder = fs::path(test::scratchFolder()) / "show.v2";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        const char* container;
    };
    // The content is the same movie each time, so the label follows the name alone, even where the
    // two disagree.
    const Case cases[] = {{"CLIP.MoV", "MOV"}, {"clip.webm", "WEBM"}, {"clip", ""}};
    for (const Case& c : cases) {
        fs::copy_file(source, folder / c.name, fs::copy_options::overwrite_existing);
        const VideoFileInfo info = extractFileMetadata((folder / c.name).string());
        EXPECT_EQ(info.containerFormat, c.container) << c.name;
        EXPECT_EQ(info.filename, c.name);
        // The picture is still read when the extension is wrong or absent.
        EXPECT_EQ(info.width, 320) << c.name;
    }
}

TEST(MediaProbe, ChannelsAreSummedOverTracksAndClampedPerTrack) {
    const std::string path = test::testMediaPath(test::media::twoAudioTracks());
    ASSERT_FALSE(path.empty());
    // The sum over both audio tracks, not the count of the first.
    EXPECT_EQ(extractFileMetadata(path).audioChannels, 8);
    const std::string wide = test::testMediaPath(
        {"wide-24ch.mov",
         {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=1", "-f", "lavfi", "-i",
          "anullsrc=channel_layout=24c:sample_rate=48000", "-t", "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le"}});
    ASSERT_FALSE(wide.empty());
    // One track of 24 channels counts as 16. The limit is per track, so several tracks together
    // may exceed it.
    EXPECT_EQ(extractFileMetadata(wide).audioChannels, 16);
}

}  // namespace
}  // namespace orvelo::engine

// Clips whose files are damaged in the middle, near the start or near the end (a stretch
// of their picture data overwritten with noise), or cut short, played through the engine
// onto a recording device: the damage costs its pictures, not the rest of the clip, and
// what the player reports follows the picture on the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <numeric>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "PlaybackTestSupport.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::kOutputChannels;

constexpr int64_t kClipFrames = 100;  // 4 s at 25 fps
constexpr int64_t kSamplesPerVideoFrame = 48000 / 25;

// The band on every picture and the time ramp of the playback tests as the sound, so
// that each sample tells its time. The moov box goes first: every stretch of the file
// past it is picture and sound.
test::MediaRecipe bandedClip(const char* name, std::vector<std::string> video) {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 4);
    for (const char* part : {"-f", "lavfi", "-i", "aevalsrc=t/4|t/4:s=48000:d=4"}) arguments.push_back(part);
    arguments.insert(arguments.end(), video.begin(), video.end());
    for (const char* part : {"-c:a", "pcm_s24le", "-movflags", "+faststart"}) arguments.push_back(part);
    return {name, arguments};
}

// Key frames every second, B-frames between.
test::MediaRecipe h264Gops() {
    return bandedClip("damage-h264-gop25.mov",
                      {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25", "-crf", "18"});
}
// Every frame a key frame.
test::MediaRecipe proResIntra() { return bandedClip("damage-prores.mov", {"-c:v", "prores_ks", "-profile:v", "0"}); }

// One packet of the file: where it lies and what it carries (a picture's frame number,
// or the sound's first sample and sample count).
struct Packet {
    int64_t position = 0;
    int64_t size = 0;
    int64_t frame = 0;
    bool key = false;
    int64_t firstSample = 0;
    int64_t samples = 0;

    bool overlaps(int64_t at, int64_t length) const { return position < at + length && position + size > at; }
};

struct Packets {
    std::vector<Packet> pictures;
    std::vector<Packet> sound;
};

Packets packetsOf(const std::string& path) {
    Packets packets;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return packets;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        const AVStream* stream = context->streams[packet->stream_index];
        const double seconds = double(packet->pts) * av_q2d(stream->time_base);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            packets.pictures.push_back({.position = packet->pos,
                                        .size = packet->size,
                                        .frame = std::llround(seconds * 25.0),
                                        .key = (packet->flags & AV_PKT_FLAG_KEY) != 0});
        } else {
            packets.sound.push_back(
                {.position = packet->pos,
                 .size = packet->size,
                 .firstSample = std::llround(seconds * 48000.0),
                 .samples = std::llround(double(packet->duration) * av_q2d(stream->time_base) * 48000.0)});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return packets;
}

// Frames whose sound lies in the damaged bytes.
std::set<int64_t> framesOfDamagedSound(const std::vector<Packet>& sound, int64_t at, int64_t length) {
    std::set<int64_t> frames;
    for (const Packet& packet : sound) {
        if (!packet.overlaps(at, length)) continue;
        for (int64_t frame = packet.firstSample / kSamplesPerVideoFrame;
             frame * kSamplesPerVideoFrame < packet.firstSample + packet.samples; ++frame)
            frames.insert(frame);
    }
    return frames;
}

// The sound a frame went out with starts and ends at that frame's time.
void expectSoundOfFrame(const test::RecordedFrame& written, int64_t frame) {
    ASSERT_EQ(written.audio.size(), size_t(kSamplesPerVideoFrame) * kOutputChannels) << "frame " << frame;
    for (const int64_t sample : {int64_t(0), kSamplesPerVideoFrame - 1}) {
        const double got = double(written.audio[size_t(sample) * kOutputChannels]) / 2147483648.0;
        EXPECT_NEAR(got, test::timeRampAt(frame * kSamplesPerVideoFrame + sample), 1e-6)
            << "the sound of frame " << frame << " is not its own (sample " << sample << ")";
    }
}

// The frames a damaged byte range can spoil: those whose packets it touches and, since
// a frame is decoded from the key frame before it, every frame from that key frame up
// to the next key frame after the last one touched. For an all-intra codec that is the
// touched frames alone.
std::set<int64_t> reachOf(const std::vector<Packet>& pictures, int64_t at, int64_t length) {
    std::vector<int64_t> keys;
    int64_t first = kClipFrames, last = -1;
    for (const Packet& packet : pictures) {
        if (packet.key) keys.push_back(packet.frame);
        if (packet.overlaps(at, length)) {
            first = std::min(first, packet.frame);
            last = std::max(last, packet.frame);
        }
    }
    std::sort(keys.begin(), keys.end());
    const auto keyAtOrBefore = std::upper_bound(keys.begin(), keys.end(), first);
    const int64_t from = keyAtOrBefore == keys.begin() ? 0 : *std::prev(keyAtOrBefore);
    const auto keyAfter = std::upper_bound(keys.begin(), keys.end(), last);
    const int64_t to = keyAfter == keys.end() ? kClipFrames : *keyAfter;
    std::set<int64_t> reach;
    for (int64_t frame = from; frame < to; ++frame) reach.insert(frame);
    return reach;
}

// The lines that tell of a damaged stretch of `file`.
int damageLines(const log::Recorder& recorder, const std::string& file) {
    const std::string start = "[DECODER] unreadable data in \u201c" + file + "\u201d at frame ";
    const std::string end = " (Invalid data found when processing input) \u2014 skipped, playing on";
    int count = 0;
    for (const std::string& line : recorder.linesTagged("[DECODER]")) {
        if (line.find("unreadable data") == std::string::npos) continue;
        EXPECT_TRUE(line.starts_with(start) && line.ends_with(end)) << line;
        ++count;
    }
    return count;
}

std::atomic<int> gDamagedEndReports{0};
void countDamagedEndReport() { ++gDamagedEndReports; }

struct Codec {
    const char* name;
    test::MediaRecipe recipe;
};
void PrintTo(const Codec& codec, std::ostream* out) { *out << codec.name; }

// Where the damage starts, as a share of the picture and sound data.
struct Damage {
    const char* name;
    double at;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedMedia : public ::testing::TestWithParam<std::tuple<Codec, Damage>> {};

// What is asserted, for each codec and damage place:
// - the player's reported frame, taken at every write to the device, rises strictly
//   (readouts never drift back or stand still while pictures go out);
// - every written picture outside the damage's reach is the frame the player reported
//   at its write, and every frame outside the reach is written (the decoder read past the
//   damage instead of ending the clip there); inside the reach a picture may carry the
//   decoder's concealment, so its band is not read;
// - every such picture goes out with its own sound, unless its sound lay in the damage
//   (after pictures were lost, the sound skips with them);
// - the last frame reported while playing is the clip's last (the damage never reaches the
//   file's last packets here: the reach may hold the last frame, which still decodes);
// - the end is reported once, the player then stands at the last frame and the clip's
//   length is unchanged (no reconciliation cuts it at the damage);
// - one line tells of the damaged stretch.
TEST_P(DamagedMedia, PlaysOnPastTheDamageToTheRealEndWithReadoutsOnThePicture) {
    const auto& [codec, damage] = GetParam();
    const std::string clip = test::testMediaPath(codec.recipe);
    ASSERT_FALSE(clip.empty());
    const Packets packets = packetsOf(clip);
    ASSERT_EQ(int64_t(packets.pictures.size()), kClipFrames);
    ASSERT_FALSE(packets.sound.empty());
    const int64_t dataStart = std::min(packets.pictures.front().position, packets.sound.front().position);
    const int64_t dataEnd = int64_t(std::filesystem::file_size(clip));
    const int64_t at = dataStart + int64_t(double(dataEnd - dataStart) * damage.at);
    const int64_t length = (dataEnd - dataStart) / 16;
    const std::set<int64_t> reach = reachOf(packets.pictures, at, length);
    const std::set<int64_t> damagedSound = framesOfDamagedSound(packets.sound, at, length);
    const std::string damagedName = std::string(codec.name) + "-" + damage.name + ".mov";
    const std::string damaged = test::damagedCopy(clip, damagedName, at, length);

    auto recorded = test::loadWithRecordingSink(damaged);
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    player.setVideoEndedCallback(countDamagedEndReport);
    gDamagedEndReports = 0;
    {
        std::lock_guard lock(recorded.log->mutex);
        recorded.log->keepAudio = true;
        recorded.log->reportedFrame = [&player] { return player.getPlaybackState().currentFrame; };
    }
    log::Recorder recorder;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

    const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
    ASSERT_FALSE(frames.empty());
    std::set<int64_t> written;
    int64_t previous = -1;
    for (const test::RecordedFrame& frame : frames) {
        EXPECT_GT(frame.reportedFrame, previous) << "the readout stood still or went back";
        previous = frame.reportedFrame;
        if (reach.count(frame.reportedFrame) != 0) continue;
        EXPECT_EQ(frame.frameNumber, frame.reportedFrame) << "the readout is not the picture on the output";
        written.insert(frame.frameNumber);
        if (damagedSound.count(frame.frameNumber) == 0) expectSoundOfFrame(frame, frame.frameNumber);
    }
    for (int64_t frame = 0; frame < kClipFrames; ++frame) {
        if (reach.count(frame) == 0) {
            EXPECT_EQ(written.count(frame), 1u) << "frame " << frame << " never went out";
        }
    }
    EXPECT_EQ(frames.back().reportedFrame, kClipFrames - 1);

    EXPECT_EQ(gDamagedEndReports.load(), 1);
    EXPECT_EQ(player.getCurrentFrameNumber(), kClipFrames - 1);
    EXPECT_EQ(player.getFileInfo().totalFrames, kClipFrames);
    EXPECT_EQ(damageLines(recorder, damagedName), 1);
}

// A seek into the middle of the frames a damaged stretch of an all-intra clip lost lands
// on the first picture after the damage, and the player reports that frame, not the one
// asked for; play goes on from there to the clip's last frame.
TEST(DamagedMediaSeek, LandsOnTheFirstPictureAfterTheDamageAndReportsIt) {
    const std::string clip = test::testMediaPath(proResIntra());
    ASSERT_FALSE(clip.empty());
    const Packets packets = packetsOf(clip);
    const int64_t dataStart = std::min(packets.pictures.front().position, packets.sound.front().position);
    const int64_t dataEnd = int64_t(std::filesystem::file_size(clip));
    const int64_t at = dataStart + (dataEnd - dataStart) * 45 / 100;
    const int64_t length = (dataEnd - dataStart) / 16;
    const std::set<int64_t> reach = reachOf(packets.pictures, at, length);
    ASSERT_GE(reach.size(), 3u);
    const int64_t firstAfter = *reach.rbegin() + 1;
    auto recorded = test::loadWithRecordingSink(test::damagedCopy(clip, "prores-seek.mov", at, length));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    player.setVideoEndedCallback(countDamagedEndReport);
    gDamagedEndReports = 0;

    ASSERT_TRUE(player.seekToFrame(*std::next(reach.begin())));
    EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), std::vector<int64_t>{firstAfter});
    EXPECT_EQ(player.getCurrentFrameNumber(), firstAfter);

    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    std::vector<int64_t> expected(size_t(kClipFrames - firstAfter));
    std::iota(expected.begin(), expected.end(), firstAfter);
    expected.insert(expected.begin(), firstAfter);
    EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), expected);
    EXPECT_EQ(gDamagedEndReports.load(), 1);
    EXPECT_EQ(player.getCurrentFrameNumber(), kClipFrames - 1);
}

class CutShortMedia : public ::testing::TestWithParam<Codec> {};

// A file cut short at the start of key frame 50's packet still ends where its data ends:
// frames 0 to 49 go out in order, the end is reported once on frame 49, the clip's length
// becomes what the file holds, and no damage is reported.
TEST_P(CutShortMedia, EndsWhereTheDataEnds) {
    const Codec& codec = GetParam();
    const std::string clip = test::testMediaPath(codec.recipe);
    ASSERT_FALSE(clip.empty());
    constexpr int64_t kKept = 50;
    const std::vector<Packet> pictures = packetsOf(clip).pictures;
    const auto cut =
        std::find_if(pictures.begin(), pictures.end(), [](const Packet& packet) { return packet.frame == kKept; });
    ASSERT_NE(cut, pictures.end());
    ASSERT_TRUE(cut->key);
    const std::string cutName = std::string(codec.name) + "-cut.mov";
    auto recorded = test::loadWithRecordingSink(test::cutCopy(clip, cutName, cut->position));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    player.setVideoEndedCallback(countDamagedEndReport);
    gDamagedEndReports = 0;
    log::Recorder recorder;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

    std::vector<int64_t> expected(kKept);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), expected);
    EXPECT_EQ(gDamagedEndReports.load(), 1);
    EXPECT_EQ(player.getCurrentFrameNumber(), kKept - 1);
    EXPECT_EQ(player.getFileInfo().totalFrames, kKept);
    EXPECT_EQ(damageLines(recorder, cutName), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CutShortMedia,
                         ::testing::Values(Codec{"h264", h264Gops()}, Codec{"prores", proResIntra()}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    CodecsAndPlaces, DamagedMedia,
    ::testing::Combine(::testing::Values(Codec{"h264", h264Gops()}, Codec{"prores", proResIntra()}),
                       ::testing::Values(Damage{"middle", 0.45}, Damage{"nearStart", 0.08}, Damage{"nearEnd", 0.8})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace orvelo::engine

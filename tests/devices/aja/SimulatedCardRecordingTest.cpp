// What the simulated card records of each transfer, on real v210 pictures made by
// ffmpeg that carry their frame number in the test clips' band.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "FrameBand.h"
#include "SimulatedCardSetup.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"

namespace orvelo::devices::aja {
namespace {

using test::kChannel;

constexpr AjaVideoFormat kFormat = AjaVideoFormat::F1080p2500;
const uint32_t kFrameBytes = videoWriteSize(kFormat, AjaPixelFormat::YCbCr10);
// Serves as the picture count and, in the first test, as the range of the timecode's seconds
// field, so it cannot go above 60.
constexpr int kFrames = 12;
constexpr uint32_t kAudioBytes = 1920 * 64;  // one 25 fps frame of 16 channels of 32-bit samples

// Fixes the pixel format to v210, which leaves the parameters that setFrameNumberReader() expects
// of a reader.
int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return engine::test::readFrameBand(v210, engine::kPixelFormatV210, width, height, rowBytes);
}

// kFrames pictures of 1920×1080 v210, as the card takes them, numbered 0, 1, 2, … in their band.
std::vector<uint8_t> bandedFrames() {
    // 12 / 25.0 asks for 0.48 seconds of video; an integer 25 would make the division 0. The
    // -frames:v option then holds the count to 12, and rawvideo writes the pictures back to back
    // without headers, which frame() relies on.
    auto arguments = engine::test::frameNumberedVideoInput("25", kFrames / 25.0, 1920, 1080);
    arguments.insert(arguments.end(), {"-frames:v", std::to_string(kFrames), "-c:v", "v210", "-f", "rawvideo"});
    const std::string path = engine::test::testMediaPath({"band1080p25-card.v210", arguments});
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the size check in SetUp() reports.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Gives each test a fresh card whose ring is set up but not started. The ring has 15 frames, 0 to
// 14, enough for the 12 transfers of the longest test.
class SimulatedCardRecording : public testing::Test {
protected:
    void SetUp() override {
        frames_ = bandedFrames();
        // A fatal failure here keeps the test body from running, so frame() never points past a
        // short buffer. In v210 six pixels take 16 bytes, so ffmpeg's 1920-pixel rows are 5120
        // bytes and a picture is 5,529,600.
        ASSERT_EQ(frames_.size(), size_t(kFrameBytes) * kFrames) << "ffmpeg's v210 rows differ from the card's";
        card_ = test::simulatedCard();
        ASSERT_TRUE(card_->setVideoFormat({kChannel}, kFormat));
        ASSERT_TRUE(card_->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, kAutoCirculateWithRp188, 1,
                                                      test::kRingStart, test::kRingEnd));
    }

    // Points into frames_, so that vector must stay unchanged while the pointer is in use. The
    // number has to be 0 to 11; it is not checked.
    const uint8_t* frame(int number) const { return frames_.data() + size_t(number) * kFrameBytes; }

    bool transfer(const uint8_t* video, uint32_t videoBytes, int second) {
        AjaTransfer transfer;
        transfer.video = video;
        transfer.videoBytes = videoBytes;
        transfer.audio = audio_.data();
        transfer.audioBytes = kAudioBytes;
        transfer.setAllOutputTimecodes(makeRp188({1, 0, second, 0, false}, AjaTimecodeFormat::Fps25));
        // Set after the call for all outputs so that hour 2 stands in Ltc1 while the RP188
        // timecode keeps hour 1; the differing hours show if a record mixes them up.
        transfer.setTimecode(AjaTimecodeIndex::Ltc1, makeRp188({2, 0, second, 0, false}, AjaTimecodeFormat::Fps25));
        return card_->autoCirculateTransfer(kChannel, transfer);
    }

    std::vector<uint8_t> frames_;
    // The same block goes with every transfer made through the helper, so the tests judge audio by
    // its byte count, not its content.
    std::vector<uint8_t> audio_ = std::vector<uint8_t>(kAudioBytes, 0x5A);
    std::shared_ptr<SimulatedAjaCard> card_;
};

TEST_F(SimulatedCardRecording, EachTransferKeepsItsPictureNumberCrcAudioAndTimecodes) {
    // Has to come before the transfers: a picture sent without a reader keeps the number -1 even
    // if a reader is set later.
    card_->setFrameNumberReader(readBand);
    for (int number = 0; number < kFrames; ++number) ASSERT_TRUE(transfer(frame(number), kFrameBytes, number));
    const auto records = card_->transfers();
    ASSERT_EQ(records.size(), size_t(kFrames));
    for (int number = 0; number < kFrames; ++number) {
        const TransferRecord& record = records[size_t(number)];
        EXPECT_EQ(record.frameNumber, number);
        EXPECT_EQ(record.videoBytes, kFrameBytes);
        EXPECT_EQ(record.audioBytes, kAudioBytes);
        // The loop number was passed as the seconds, so transfer 7 must read back as 01:00:07:00
        // here and 02:00:07:00 in ltc1.
        EXPECT_EQ(readRp188(record.rp188, AjaTimecodeFormat::Fps25), (AjaTimecode{1, 0, number, 0, false}));
        EXPECT_EQ(readRp188(record.ltc1, AjaTimecodeFormat::Fps25), (AjaTimecode{2, 0, number, 0, false}));
        if (number > 0) {
            EXPECT_NE(record.videoCrc, records[size_t(number) - 1].videoCrc);
        }
    }
}

TEST_F(SimulatedCardRecording, TheCrcSeesAChangeOutsideTheBand) {
    card_->setFrameNumberReader(readBand);
    std::vector<uint8_t> changed(frame(3), frame(3) + kFrameBytes);
    // Flips one bit in the last row: the byte is the lowest of its little-endian v210 word, so the
    // word's first 10-bit sample moves by 4.
    changed[kFrameBytes - 100] ^= 0x04;
    ASSERT_TRUE(transfer(frame(3), kFrameBytes, 0));
    // Sending the same picture twice shows that equal bytes give equal CRCs; without that, the
    // difference in the third record would prove nothing.
    ASSERT_TRUE(transfer(frame(3), kFrameBytes, 0));
    ASSERT_TRUE(transfer(changed.data(), kFrameBytes, 0));
    const auto records = card_->transfers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].videoCrc, records[1].videoCrc);
    EXPECT_NE(records[1].videoCrc, records[2].videoCrc);
    EXPECT_EQ(records[2].frameNumber, 3);
}

TEST_F(SimulatedCardRecording, TimecodesTravelOnlyWhenTheRingWasSetUpForThem) {
    ASSERT_TRUE(card_->autoCirculateStop(kChannel, true));
    ASSERT_TRUE(card_->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, 0, 1, test::kRingStart,
                                                  test::kRingEnd));
    // The helper still fills in both timecodes, so their absence from the record comes from the
    // set-up flags of 0.
    ASSERT_TRUE(transfer(frame(0), kFrameBytes, 7));
    const TransferRecord record = card_->transfers().at(0);
    EXPECT_FALSE(record.rp188.isValid());
    EXPECT_FALSE(record.ltc1.isValid());
    EXPECT_EQ(record.audioBytes, kAudioBytes);
}

TEST_F(SimulatedCardRecording, APictureTheCardCannotReadHasNoNumber) {
    ASSERT_TRUE(transfer(frame(5), kFrameBytes, 0));  // no reader given
    card_->setFrameNumberReader(readBand);
    ASSERT_TRUE(transfer(frame(5), kFrameBytes / 2, 0));  // shorter than one picture
    // Mid grey everywhere: every sample 512, neither light nor dark where the band belongs.
    std::vector<uint8_t> grey(kFrameBytes);
    // Three samples of 512 pack into the word 0x20080200, stored low byte first as 00 02 08 20.
    // The vector starts zeroed, so the first byte needs no write.
    for (size_t at = 0; at < grey.size(); at += 4) {
        grey[at + 1] = 0x02;
        grey[at + 2] = 0x08;
        grey[at + 3] = 0x20;
    }
    ASSERT_TRUE(transfer(grey.data(), kFrameBytes, 0));
    const auto records = card_->transfers();
    ASSERT_EQ(records.size(), 3u);
    for (const TransferRecord& record : records) EXPECT_EQ(record.frameNumber, -1);
    EXPECT_EQ(records[1].videoBytes, kFrameBytes / 2);
}

TEST_F(SimulatedCardRecording, ABrokenTransferIsRefusedAndNotRecorded) {
    AjaTransfer noVideo;
    EXPECT_FALSE(card_->autoCirculateTransfer(kChannel, noVideo));
    AjaTransfer audioWithoutBytes;
    audioWithoutBytes.video = frame(0);
    audioWithoutBytes.videoBytes = kFrameBytes;
    // The video fields are valid and the audio pointer is not set, so the refusal has to come from
    // the audio byte count.
    audioWithoutBytes.audioBytes = kAudioBytes;
    EXPECT_FALSE(card_->autoCirculateTransfer(kChannel, audioWithoutBytes));
    EXPECT_TRUE(card_->transfers().empty());
}

TEST_F(SimulatedCardRecording, TheRecordingGoesOnAcrossASecondSetUpWhoseSequenceStartsAgain) {
    ASSERT_TRUE(transfer(frame(0), kFrameBytes, 0));
    ASSERT_TRUE(transfer(frame(1), kFrameBytes, 0));
    ASSERT_TRUE(card_->autoCirculateStop(kChannel, true));
    ASSERT_TRUE(card_->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, kAutoCirculateWithRp188, 1,
                                                  test::kRingStart, test::kRingEnd));
    ASSERT_TRUE(transfer(frame(2), kFrameBytes, 0));
    const auto records = card_->transfers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].sequence, 1u);
    // The sequence runs 0, 1 and then 0 again, so it does not identify a record across set-ups;
    // the position in transfers() does.
    EXPECT_EQ(records[2].sequence, 0u);
    EXPECT_EQ(records[2].cardFrame, test::kRingStart);
}

}  // namespace
}  // namespace orvelo::devices::aja

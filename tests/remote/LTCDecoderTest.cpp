// The LTC decoder against libltc's encoder: every supported rate at common sample rates,
// signals it must ignore, and recovery after noise or a dropout.

#include "LtcSignal.h"
#include "remote/ltc/LTCDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvelo {
namespace {

using test::LtcRate;
using test::LtcSignal;

std::vector<LTCFrame> decodeAll(const std::vector<float>& samples, double sampleRate, std::size_t block = 1024) {
    LTCDecoder decoder(sampleRate);
    std::vector<LTCFrame> decoded;
    for (std::size_t first = 0; first < samples.size(); first += block) {
        const LTCFrameList frames = decoder.process(samples.data() + first, std::min(block, samples.size() - first), 1);
        decoded.insert(decoded.end(), frames.begin(), frames.end());
    }
    return decoded;
}

// The encoded frames from `first` on, as far as the decoded list goes. The decoder passes a
// frame once the next confirms it, so a signal reads from its second frame on.
std::vector<LTCFrame> encodedFrom(const LtcSignal& signal, std::size_t first, std::size_t count) {
    return {signal.frames.begin() + std::ptrdiff_t(first), signal.frames.begin() + std::ptrdiff_t(first + count)};
}

struct RateCase {
    LtcRate rate;
    double sampleRate;
    LTCFrame start;
};

class LTCDecoderRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(LTCDecoderRates, ReturnsExactlyTheEncodedSequenceWithItsRateAndDropFrameFlag) {
    const RateCase& param = GetParam();
    constexpr int kFrames = 75;
    const LtcSignal signal = test::encodeLtc(param.rate, param.sampleRate, param.start, kFrames);
    const std::vector<LTCFrame> decoded = decodeAll(signal.samples, param.sampleRate);

    // Every frame from the second whose sync word ends inside the signal: the last one only
    // once the crossing after its last bit has come, which the end of the signal may withhold.
    ASSERT_GE(decoded.size(), std::size_t(kFrames - 2));
    EXPECT_EQ(decoded, encodedFrom(signal, 1, decoded.size()));
}

const LTCFrame kLateEvening{23, 59, 57, 0};
const LTCFrame kMinuteNine{0, 9, 58, 0};

INSTANTIATE_TEST_SUITE_P(
    EveryRateAndSampleRate, LTCDecoderRates,
    ::testing::Values(RateCase{{24, false}, 44100, kLateEvening}, RateCase{{24, false}, 48000, kLateEvening},
                      RateCase{{24, false}, 96000, kLateEvening}, RateCase{{25, false}, 44100, kLateEvening},
                      RateCase{{25, false}, 48000, kLateEvening}, RateCase{{25, false}, 96000, kLateEvening},
                      RateCase{{29.97, true}, 44100, kMinuteNine}, RateCase{{29.97, true}, 48000, kMinuteNine},
                      RateCase{{29.97, true}, 96000, kMinuteNine}, RateCase{{30, false}, 44100, kLateEvening},
                      RateCase{{30, false}, 48000, kLateEvening}, RateCase{{30, false}, 96000, kLateEvening},
                      // A telephone-grade input: under four samples a cell.
                      RateCase{{25, false}, 8000, kLateEvening}, RateCase{{30, false}, 8000, kLateEvening}),
    [](const ::testing::TestParamInfo<RateCase>& info) {
        const RateCase& param = info.param;
        return "At" + std::to_string(int(param.rate.fps * 100)) + (param.rate.dropFrame ? "DF" : "") + "fps" +
               std::to_string(int(param.sampleRate)) + "Hz";
    });

TEST(LTCDecoder, DecodesOneChannelOfAnInterleavedBlockByStride) {
    const LtcSignal signal = test::encodeLtc({25, false}, 48000, {10, 0, 0, 0}, 10);
    const std::vector<float> block =
        test::interleave(signal.samples, 0, int(signal.samples.size()), 3, 2, /*others=*/0.5f);
    LTCDecoder decoder(48000);
    const LTCFrameList frames = decoder.process(block.data() + 2, signal.samples.size(), 3);
    ASSERT_GE(frames.size(), 8u);
    EXPECT_EQ(std::vector<LTCFrame>(frames.begin(), frames.end()), encodedFrom(signal, 1, frames.size()));
}

TEST(LTCDecoder, IgnoresSignalsItMustNotRead) {
    const LtcSignal signal = test::encodeLtc({25, false}, 48000, {1, 0, 0, 0}, 50);
    std::vector<float> reversed(signal.samples.rbegin(), signal.samples.rend());
    EXPECT_TRUE(decodeAll(reversed, 48000).empty()) << "LTC played backwards";

    // Peaks of 0.01: the envelope never rises above the silence limit.
    const LtcSignal quiet = test::encodeLtc({25, false}, 48000, {1, 0, 0, 0}, 50, 0.01f);
    EXPECT_TRUE(decodeAll(quiet.samples, 48000).empty()) << "too quiet";

    EXPECT_TRUE(LTCDecoder(48000).process(signal.samples.data(), 0, 1).empty()) << "no samples";
}

TEST(LTCDecoder, ReadsNoFrameFromBitsItHasNotReceived) {
    // Capture starts partway into a frame: the sync word that ends it comes before 80 bits
    // have been read, and the window's older part holds nothing received.
    const LtcSignal signal = test::encodeLtc({25, false}, 48000, {7, 12, 34, 0}, 12);
    const std::size_t frameLength = signal.frameEnds[0];
    for (const double bit : {10.0, 40.5, 63.0, 70.0}) {
        const auto start = std::size_t(bit / 80 * double(frameLength));
        const std::vector<float> late(signal.samples.begin() + std::ptrdiff_t(start), signal.samples.end());
        const std::vector<LTCFrame> decoded = decodeAll(late, 48000);
        ASSERT_FALSE(decoded.empty()) << "from bit " << bit;
        const auto first = std::find(signal.frames.begin(), signal.frames.end(), decoded.front());
        ASSERT_NE(first, signal.frames.end()) << "from bit " << bit << ": misread " << decoded.front().display();
        const auto index = std::size_t(first - signal.frames.begin());
        EXPECT_LE(index, 2u) << "from bit " << bit;
        EXPECT_EQ(decoded, encodedFrom(signal, index, std::min(decoded.size(), signal.frames.size() - index)))
            << "from bit " << bit;
    }
}

TEST(LTCDecoder, ReportsTheTimecodeAfterAJumpFromItsSecondFrame) {
    // The source relocates without a break in the signal: the first frame of the new place
    // does not follow the last one read, so it is read only to check the next against.
    const LtcSignal before = test::encodeLtc({25, false}, 48000, {1, 0, 0, 0}, 10);
    const LtcSignal after = test::encodeLtc({25, false}, 48000, {5, 30, 0, 0}, 10);
    std::vector<float> samples = before.samples;
    samples.insert(samples.end(), after.samples.begin(), after.samples.end());

    std::vector<LTCFrame> expected(before.frames.begin() + 1, before.frames.end());
    expected.insert(expected.end(), after.frames.begin() + 1, after.frames.end());
    const std::vector<LTCFrame> decoded = decodeAll(samples, 48000);
    ASSERT_GE(decoded.size(), expected.size() - 1);
    EXPECT_EQ(decoded, std::vector<LTCFrame>(expected.begin(), expected.begin() + std::ptrdiff_t(decoded.size())));
}

TEST(LTCDecoder, IgnoresABounceBackWithinAQuarterBitOfATransition) {
    LtcSignal signal = test::encodeLtc({25, false}, 48000, {2, 0, 0, 0}, 20);
    // Two samples of the old sign right after every fifth transition, as a ringing edge gives.
    int bounces = 0;
    int transitions = 0;
    for (std::size_t k = 1; k + 3 < signal.samples.size(); ++k) {
        if ((signal.samples[k] > 0) == (signal.samples[k - 1] > 0) || ++transitions % 5 != 0) continue;
        signal.samples[k + 1] = -signal.samples[k + 1];
        signal.samples[k + 2] = -signal.samples[k + 2];
        ++bounces;
        k += 3;
    }
    ASSERT_GT(bounces, 100);
    const std::vector<LTCFrame> decoded = decodeAll(signal.samples, 48000);
    ASSERT_GE(decoded.size(), 18u);
    EXPECT_EQ(decoded, encodedFrom(signal, 1, decoded.size()));
}

TEST(LTCDecoder, DropsAFrameNumberTheGuessedRateCannotHave) {
    // 30 fps frames written at 57.6 kHz and read at 48 kHz have the bit length of 25 fps:
    // frames 25 to 29 of each second cannot exist at that rate, and the frame after them
    // is a jump that the next one confirms.
    const LtcSignal signal = test::encodeLtc({30, false}, 57600, {5, 0, 0, 20}, 16);
    const std::vector<LTCFrame> decoded = decodeAll(signal.samples, 48000);
    std::vector<int> numbers;
    for (const LTCFrame& frame : decoded) {
        EXPECT_EQ(frame.fps, 25);
        numbers.push_back(frame.frames);
    }
    EXPECT_EQ(numbers, (std::vector<int>{21, 22, 23, 24, 1, 2, 3, 4}));
}

// The signal resumes after an interruption. Nothing but the two signals' own frames is
// reported, in order: the first one's from its second frame on, then the second one's from its second frame on (its
// first is read only to check the next against), or its third when the interruption left the
// cells out of step for the first.
void expectResumes(const std::vector<float>& interruption, LtcRate rate) {
    const LtcSignal before = test::encodeLtc(rate, 48000, {1, 0, 0, 0}, 25);
    const LtcSignal after = test::encodeLtc(rate, 48000, {2, 0, 0, 0}, 25);
    std::vector<float> samples = before.samples;
    samples.insert(samples.end(), interruption.begin(), interruption.end());
    samples.insert(samples.end(), after.samples.begin(), after.samples.end());

    const std::vector<LTCFrame> decoded = decodeAll(samples, 48000);
    std::size_t fromBefore = 0;
    while (fromBefore < decoded.size() && fromBefore + 1 < before.frames.size() &&
           decoded[fromBefore] == before.frames[fromBefore + 1])
        ++fromBefore;
    EXPECT_GE(fromBefore, before.frames.size() - 2);
    ASSERT_LT(fromBefore, decoded.size()) << "nothing decoded after the interruption";
    const auto resumed = std::find(after.frames.begin(), after.frames.end(), decoded[fromBefore]);
    ASSERT_NE(resumed, after.frames.end()) << "misread " << decoded[fromBefore].display();
    const auto first = std::size_t(resumed - after.frames.begin());
    EXPECT_LE(first, 2u);
    const std::vector<LTCFrame> second(decoded.begin() + std::ptrdiff_t(fromBefore), decoded.end());
    EXPECT_GE(second.size(), after.frames.size() - first - 1);
    EXPECT_EQ(second, encodedFrom(after, first, std::min(second.size(), after.frames.size() - first)));
}

TEST(LTCDecoder, ResumesAfterNoiseWhileTheSignalFaded) {
    for (const LtcRate rate : {LtcRate{24, false}, LtcRate{30, false}}) {
        SCOPED_TRACE(rate.fps);
        // Noise crossing every seven samples, loud enough to keep the envelope up: read as
        // half-cells, it drags an unbounded bit length far below any real one.
        expectResumes(test::bandNoise(24000, 7, 0.3f), rate);
    }
}

TEST(LTCDecoder, ResumesAfterADropout) { expectResumes(std::vector<float>(24000, 0.0f), {25, false}); }

TEST(LTCDecoder, ReportsTwentyFourFpsAsTwentyFourWhenTheHalfCellsAreUneven) {
    // A rounded signal off centre makes one polarity's half-cells longer than the other's.
    // The sync word's run of ones always ends its cells in the same polarity, so a 1 read
    // from its second half alone drags the bit length to one side, frame after frame.
    for (const double sampleRate : {44100.0, 48000.0, 96000.0}) {
        for (const float offset : {-0.3f, 0.3f}) {
            LtcSignal signal = test::encodeLtc({24, false}, sampleRate, {0, 0, 0, 0}, 96, 0.7f, 200);
            for (float& sample : signal.samples) sample += offset;
            const std::vector<LTCFrame> decoded = decodeAll(signal.samples, sampleRate);
            ASSERT_GE(decoded.size(), 94u) << sampleRate << " Hz, offset " << offset;
            EXPECT_EQ(decoded, encodedFrom(signal, 1, decoded.size())) << sampleRate << " Hz, offset " << offset;
        }
    }
}

}  // namespace
}  // namespace orvelo

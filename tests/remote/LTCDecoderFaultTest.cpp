// The LTC decoder reading libltc's signal through the faults a real input brings: dropouts,
// samples lost to input overruns, samples that are not numbers, a half cell of the wrong
// sign. Every frame it reports is the frame that has just ended (a trigger must never fire
// on a misread), and between faults, and after they stop, it reports every frame.

#include "LtcSignal.h"
#include "remote/ltc/LTCDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvelo {
namespace {

using test::LtcRate;
using test::LtcSignal;

constexpr double kSampleRate = 48000;
constexpr int kSeconds = 40;
// The faults run through the first 30 seconds; the rest shows the decoder back on track.
constexpr double kFaultySeconds = 30;
constexpr auto kFaultyEnd = std::size_t(kFaultySeconds * kSampleRate);
// Samples handed to the decoder at a time, as an audio callback does.
constexpr std::size_t kBlock = 32;

// The signal as the decoder reads it, traced back to the clean one.
struct FaultySignal {
    std::vector<float> samples;
    // For each sample read, its index in the clean signal.
    std::vector<std::size_t> source;
    // For each sample of the clean signal, whether a fault touched it (or, for a cut, it
    // was lost).
    std::vector<bool> faulty;
};

FaultySignal unchanged(const LtcSignal& signal) {
    FaultySignal faulty{signal.samples, {}, std::vector<bool>(signal.samples.size(), false)};
    faulty.source.resize(signal.samples.size());
    for (std::size_t k = 0; k < faulty.source.size(); ++k) faulty.source[k] = k;
    return faulty;
}

FaultySignal clean(const LtcSignal& signal) { return unchanged(signal); }

// 20 ms of silence every 300 ms.
FaultySignal dropouts(const LtcSignal& signal) {
    FaultySignal faulty = unchanged(signal);
    const auto every = std::size_t(0.3 * kSampleRate);
    const auto length = std::size_t(0.02 * kSampleRate);
    for (std::size_t first = every / 2; first + length < kFaultyEnd; first += every) {
        std::fill_n(faulty.samples.begin() + std::ptrdiff_t(first), length, 0.0f);
        std::fill_n(faulty.faulty.begin() + std::ptrdiff_t(first), length, true);
    }
    return faulty;
}

// 1 to 40 samples lost every 2000, as an input that overruns its buffer loses them.
FaultySignal overruns(const LtcSignal& signal) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> lost(1, 40);
    FaultySignal faulty{{}, {}, std::vector<bool>(signal.samples.size(), false)};
    std::size_t next = 2000;
    for (std::size_t k = 0; k < signal.samples.size(); ++k) {
        if (k == next && k < kFaultyEnd) {
            const std::size_t count = std::min(lost(random), signal.samples.size() - k);
            std::fill_n(faulty.faulty.begin() + std::ptrdiff_t(k), count, true);
            k += count - 1;
            next += 2000;
            continue;
        }
        faulty.samples.push_back(signal.samples[k]);
        faulty.source.push_back(k);
    }
    return faulty;
}

// One to three samples of NaN, +Inf or -Inf at a random place in every 200 ms.
FaultySignal brokenSamples(const LtcSignal& signal) {
    std::mt19937 random(12);
    const auto every = std::size_t(0.2 * kSampleRate);
    std::uniform_int_distribution<std::size_t> where(0, every - 4);
    std::uniform_int_distribution<std::size_t> length(1, 3);
    std::uniform_int_distribution<int> kind(0, 2);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    FaultySignal faulty = unchanged(signal);
    for (std::size_t window = 0; window + every <= kFaultyEnd; window += every) {
        const std::size_t first = window + where(random);
        const float value = values[kind(random)];
        for (std::size_t k = first, end = first + length(random); k < end; ++k) {
            faulty.samples[k] = value;
            faulty.faulty[k] = true;
        }
    }
    return faulty;
}

// In every tenth frame, one half of one bit cell with its sign turned over.
FaultySignal flippedHalfCells(const LtcSignal& signal) {
    std::mt19937 random(13);
    std::uniform_int_distribution<std::size_t> half(0, 159);
    FaultySignal faulty = unchanged(signal);
    for (std::size_t frame = 5; signal.frameEnds[frame] < kFaultyEnd; frame += 10) {
        const std::size_t start = signal.frameEnds[frame - 1];
        const double halfCell = double(signal.frameEnds[frame] - start) / 160;
        const std::size_t which = half(random);
        const auto first = start + std::size_t(std::lround(double(which) * halfCell));
        const auto end = start + std::size_t(std::lround(double(which + 1) * halfCell));
        for (std::size_t k = first; k < end; ++k) {
            faulty.samples[k] = -faulty.samples[k];
            faulty.faulty[k] = true;
        }
    }
    return faulty;
}

// 3 ms of silence every 100 ms: shorter than a frame, often enough to touch most.
FaultySignal shortHoles(const LtcSignal& signal) {
    FaultySignal faulty = unchanged(signal);
    const auto every = std::size_t(0.1 * kSampleRate);
    const auto length = std::size_t(0.003 * kSampleRate);
    for (std::size_t first = every / 3; first + length < kFaultyEnd; first += every) {
        std::fill_n(faulty.samples.begin() + std::ptrdiff_t(first), length, 0.0f);
        std::fill_n(faulty.faulty.begin() + std::ptrdiff_t(first), length, true);
    }
    return faulty;
}

struct FaultCase {
    const char* name;
    std::function<FaultySignal(const LtcSignal&)> fault;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

struct Reported {
    LTCFrame frame;
    // How many samples the decoder had read when it reported the frame.
    std::size_t read;
};

std::vector<Reported> decode(const std::vector<float>& samples) {
    LTCDecoder decoder(kSampleRate);
    std::vector<Reported> reported;
    for (std::size_t first = 0; first < samples.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, samples.size() - first);
        for (const LTCFrame& frame : decoder.process(samples.data() + first, count, 1))
            reported.push_back({frame, first + count});
    }
    return reported;
}

// The signal of each rate, written once for all its faults. Drop frame starts just before
// minute 10 and its skipped labels; the others carry over the hour.
const LtcSignal& encodedAt(LtcRate rate) {
    static std::map<double, LtcSignal> signals;
    auto [at, added] = signals.try_emplace(rate.fps);
    if (added) {
        const LTCFrame start = rate.dropFrame ? LTCFrame{0, 9, 30, 0} : LTCFrame{10, 59, 30, 0};
        at->second = test::encodeLtc(rate, kSampleRate, start, int(kSeconds * rate.fps));
    }
    return at->second;
}

class LTCDecoderFaults : public ::testing::TestWithParam<std::tuple<LtcRate, FaultCase>> {};

TEST_P(LTCDecoderFaults, ReportsOnlyTheFrameJustEndedAndEveryFrameClearOfAFault) {
    const auto& [rate, fault] = GetParam();
    const LtcSignal& signal = encodedAt(rate);
    const FaultySignal faulty = fault.fault(signal);
    const std::vector<Reported> reported = decode(faulty.samples);
    const std::size_t cell = std::size_t(std::ceil(kSampleRate / (rate.fps * 80)));

    // Each report names the frame that ended last before the samples read so far, and comes
    // within a cell (and the block that carried it) of that frame's end.
    std::vector<bool> wasReported(signal.frames.size(), false);
    int wrong = 0;
    for (const Reported& report : reported) {
        const std::size_t lastRead = faulty.source[report.read - 1];
        const auto ended = std::upper_bound(signal.frameEnds.begin(), signal.frameEnds.end(), lastRead);
        const bool anyEnded = ended != signal.frameEnds.begin();
        const std::size_t index = anyEnded ? std::size_t(ended - signal.frameEnds.begin()) - 1 : 0;
        const std::size_t endRead =
            std::size_t(std::lower_bound(faulty.source.begin(), faulty.source.end(), signal.frameEnds[index]) -
                        faulty.source.begin());
        if (!anyEnded || report.frame != signal.frames[index] || report.read - endRead > cell + kBlock) {
            if (++wrong <= 5)
                ADD_FAILURE() << "reported " << report.frame.display() << " @" << report.frame.fps << " after "
                              << report.read << " samples, where "
                              << (anyEnded ? signal.frames[index].display() : "no frame") << " had ended";
            continue;
        }
        wasReported[index] = true;
    }
    EXPECT_EQ(wrong, 0) << "wrong frames among " << reported.size() << " reported";

    // Recovery: a fault costs the frame it touches, and one in the last two cells of a frame
    // may cost the frame after it too, whose cells then pair up out of step until its first 0
    // bit. Every frame whose own cells and the two cells before them are clear of faults is
    // reported, but the first such frame of the signal, which only a later one confirms.
    std::vector<std::size_t> faultsBefore(faulty.faulty.size() + 1, 0);
    for (std::size_t k = 0; k < faulty.faulty.size(); ++k) faultsBefore[k + 1] = faultsBefore[k] + faulty.faulty[k];
    int missed = 0;
    bool firstClear = true;
    for (std::size_t index = 1; index < signal.frames.size(); ++index) {
        const std::size_t from = signal.frameEnds[index - 1] - 2 * cell;
        const std::size_t to = signal.frameEnds[index] + cell;
        if (to >= faulty.faulty.size() || faultsBefore[to] != faultsBefore[from]) continue;
        if (std::exchange(firstClear, false) || wasReported[index]) continue;
        if (++missed <= 5) ADD_FAILURE() << "frame " << signal.frames[index].display() << " (" << index << ") missed";
    }
    EXPECT_EQ(missed, 0) << "frames clear of faults not reported";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<LtcRate, FaultCase>>& info) {
    const auto& [rate, fault] = info.param;
    return std::string(fault.name) + "At" + std::to_string(int(rate.fps * 100)) + (rate.dropFrame ? "DF" : "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryRate, LTCDecoderFaults,
    ::testing::Combine(
        ::testing::Values(LtcRate{24, false}, LtcRate{25, false}, LtcRate{29.97, true}, LtcRate{30, false}),
        ::testing::Values(FaultCase{"Clean", clean}, FaultCase{"Dropouts", dropouts}, FaultCase{"Overruns", overruns},
                          FaultCase{"BrokenSamples", brokenSamples}, FaultCase{"FlippedHalfCells", flippedHalfCells},
                          FaultCase{"ShortHoles", shortHoles})),
    caseName);

TEST(LTCDecoderGlitches, ALoneSampleThatIsNotANumberCostsNoFrame) {
    // One NaN every 997 samples lands in nearly every frame, at every place in its cells.
    for (const LtcRate rate : {LtcRate{24, false}, LtcRate{25, false}, LtcRate{29.97, true}, LtcRate{30, false}}) {
        SCOPED_TRACE(rate.fps);
        const LtcSignal& signal = encodedAt(rate);
        std::vector<float> samples = signal.samples;
        for (std::size_t k = 500; k < samples.size(); k += 997) samples[k] = std::numeric_limits<float>::quiet_NaN();
        std::vector<LTCFrame> decoded;
        for (const Reported& report : decode(samples)) decoded.push_back(report.frame);
        const std::vector<LTCFrame> expected(signal.frames.begin() + 1, signal.frames.end());
        ASSERT_GE(decoded.size(), expected.size() - 1);
        EXPECT_EQ(decoded, std::vector<LTCFrame>(expected.begin(), expected.begin() + std::ptrdiff_t(decoded.size())));
    }
}

TEST(LTCDecoderGlitches, RandomBiphaseNeverPassesAFrame) {
    // Ten minutes of cells of random bits at the 30 fps bit rate: a sync word and valid fields
    // turn up by chance, but never twice in step.
    constexpr double kBitsPerSecond = 2400;
    constexpr int kMinutes = 10;
    std::mt19937 random(14);
    std::bernoulli_distribution one(0.5);
    LTCDecoder decoder(kSampleRate);
    std::vector<float> cells;
    const double cell = kSampleRate / kBitsPerSecond;
    float level = 0.5f;
    double position = 0;
    int passed = 0;
    for (int second = 0; second < kMinutes * 60; ++second) {
        cells.clear();
        for (int bit = 0; bit < int(kBitsPerSecond); ++bit) {
            const bool isOne = one(random);
            level = -level;
            const double end = position + cell;
            while (double(cells.size()) + double(second) * kSampleRate < end) {
                const double at = double(cells.size()) + double(second) * kSampleRate;
                if (isOne && at >= position + cell / 2 && at - 1 < position + cell / 2) level = -level;
                cells.push_back(level);
            }
            position = end;
        }
        passed += int(decoder.process(cells.data(), cells.size(), 1).size());
    }
    EXPECT_EQ(passed, 0);
}

}  // namespace
}  // namespace orvelo

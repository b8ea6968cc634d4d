#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/MonitorResampler.h"

namespace orvelo::engine {
namespace {

constexpr uint32_t kEngineRate = 48000;
constexpr double kLevel = 0.5;

// Lane l carries a sine at (l + 1) × the base tone, at the engine's rate, counting the
// frames it was asked for.
struct SineSource {
    int lanes = 2;
    double baseHz = 1000;
    int64_t next = 0;

    double at(double frame, int lane, uint32_t rate) const {
        return kLevel * std::sin(2 * std::numbers::pi * baseHz * (lane + 1) * frame / rate);
    }

    static void fill(void* context, float* interleaved, int64_t frames) {
        auto* source = static_cast<SineSource*>(context);
        for (int64_t k = 0; k < frames; ++k, ++source->next)
            for (int lane = 0; lane < source->lanes; ++lane)
                interleaved[k * source->lanes + lane] = float(source->at(double(source->next), lane, kEngineRate));
    }
};

TEST(MonitorResampler, ASineKeepsItsPitchAndLevelAndTheSourceGivesTheInputRatesWorth) {
    struct Case {
        uint32_t rate;
        int lanes;
        double baseHz;
        double tolerance;
    };
    const Case cases[] = {
        {44100, 2, 1000, 1e-4}, {44100, 2, 8000, 1e-4}, {96000, 1, 1000, 1e-4},
        {32000, 3, 440, 1e-4},  {8000, 1, 1000, 1e-4},  {192000, 16, 500, 1e-4},
    };
    // Buffers of uneven sizes, as back ends ask for them.
    const int64_t buffers[] = {1024, 1, 441, 4096, 333, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.lanes << " lanes, " << c.baseHz << " Hz");
        MonitorResampler resampler;
        resampler.configure(kEngineRate, c.rate, c.lanes);
        ASSERT_TRUE(resampler.converts());
        SineSource source{.lanes = c.lanes, .baseHz = c.baseHz};

        // A second; the first frames' filter reaches back before the source's first.
        const int64_t total = c.rate;
        const int64_t settled = int64_t(c.rate) / 100;
        std::vector<float> out;
        double worst = 0;
        int64_t done = 0;
        for (int64_t n = 0; done < total; ++n) {
            const int64_t frames = buffers[n % std::size(buffers)];
            out.assign(size_t(frames * c.lanes), -9.0F);
            resampler.render(out.data(), frames, c.lanes, &SineSource::fill, &source);
            for (int64_t k = 0; k < frames; ++k, ++done) {
                if (done < settled) continue;
                for (int lane = 0; lane < c.lanes; ++lane) {
                    // Output frame k lies at input frame k × 48000 / rate.
                    const double expected = source.at(double(done), lane, c.rate);
                    worst = std::max(worst, std::abs(double(out[size_t(k * c.lanes + lane)]) - expected));
                }
            }
        }
        EXPECT_LT(worst, c.tolerance);
        // The frames the output stands for, and no more than the filter's look-ahead beyond.
        const double consumed = double(done) * kEngineRate / c.rate;
        EXPECT_GE(double(source.next), consumed);
        EXPECT_LT(double(source.next), consumed + 256);
    }
}

TEST(MonitorResampler, EqualRatesPassAndAnotherLaneCountGetsSilence) {
    MonitorResampler resampler;
    resampler.configure(kEngineRate, kEngineRate, 2);
    EXPECT_FALSE(resampler.converts());

    resampler.configure(kEngineRate, 44100, 2);
    SineSource source{.lanes = 2};
    std::vector<float> out(1024 * 4, 1.0F);
    resampler.render(out.data(), 1024, 4, &SineSource::fill, &source);
    for (float sample : out) ASSERT_EQ(sample, 0.0F);
    EXPECT_EQ(source.next, 0);
}

}  // namespace
}  // namespace orvelo::engine

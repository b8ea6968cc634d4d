#include "engine/audio/MonitorResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orvelo::engine {

namespace {

// Positions between two input frames the table holds; interpolating between them keeps
// the coefficients' error near 1e-6.
constexpr int kPhases = 512;
// Zero crossings of the sinc on either side of a position.
constexpr double kZeroCrossings = 16;
// The pass band, as a share of the lower rate's Nyquist frequency: 19.8 kHz at 44.1 kHz.
constexpr double kPassBand = 0.9;
// A window whose side lobes lie near -80 dB.
constexpr double kKaiserBeta = 8.0;
// The filter is long enough for this much rate reduction; beyond it aliases.
constexpr double kLongestFilterRatio = 12;
// Input frames one pull asks for at most.
constexpr int64_t kPullFrames = 2048;

double sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// The modified Bessel function of order 0, by its power series (a few dozen terms for the
// window's arguments).
double besselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

double kaiser(double u) {
    if (std::abs(u) >= 1) return 0;
    return besselI0(kKaiserBeta * std::sqrt(1 - u * u)) / besselI0(kKaiserBeta);
}

}  // namespace

void MonitorResampler::configure(uint32_t inputRate, uint32_t outputRate, int lanes) {
    lanes_ = lanes;
    converts_ = inputRate != outputRate && inputRate > 0 && outputRate > 0;
    if (!converts_) return;

    const uint32_t common = std::gcd(inputRate, outputRate);
    // A reopen at the same rates (another lane count) keeps the table.
    if (table_.empty() || step_ != inputRate / common || den_ != outputRate / common) {
        step_ = inputRate / common;
        den_ = outputRate / common;
        buildTable(double(outputRate) / inputRate);
    }

    // The frames before the source's first are silence.
    const int64_t taps = 2 * half_;
    capacity_ = taps + kPullFrames;
    input_.assign(size_t(capacity_ * lanes), 0.0F);
    filled_ = half_ - 1;
    index_ = half_ - 1;
    frac_ = 0;
}

void MonitorResampler::buildTable(double ratio) {
    // The cut-off in cycles per input frame: below both rates' Nyquist frequencies.
    const double cutoff = 0.5 * kPassBand * std::min(1.0, std::max(ratio, 1 / kLongestFilterRatio));
    half_ = int64_t(std::ceil(kZeroCrossings / (2 * cutoff)));
    const int64_t taps = 2 * half_;

    // Row p, tap j: the weight of input frame index_ - half_ + 1 + j for a position p / kPhases
    // past index_. Each row sums to 1, so a steady level passes unchanged.
    table_.assign(size_t((kPhases + 1) * taps), 0.0F);
    for (int p = 0; p <= kPhases; ++p) {
        float* row = &table_[size_t(p * taps)];
        double sum = 0;
        for (int64_t j = 0; j < taps; ++j) {
            const double distance = double(p) / kPhases + double(half_ - 1 - j);
            const double weight = 2 * cutoff * sinc(2 * cutoff * distance) * kaiser(distance / double(half_));
            row[j] = float(weight);
            sum += weight;
        }
        for (int64_t j = 0; j < taps; ++j) row[j] = float(row[j] / sum);
    }
    coefficients_.assign(size_t(taps), 0.0F);
}

void MonitorResampler::render(float* out, int64_t frames, int lanes, Source source, void* context) {
    if (lanes != lanes_ || !converts_) {
        std::fill(out, out + frames * lanes, 0.0F);
        return;
    }
    int64_t done = 0;
    while (true) {
        for (; done < frames && index_ + half_ < filled_; ++done) {
            writeFrame(out + done * lanes);
            frac_ += step_;
            index_ += frac_ / den_;
            frac_ %= den_;
        }
        if (done == frames) return;

        // Keep what the next output frame reads, then pull what the rest of the buffer needs.
        const int64_t keepFrom = std::min(index_ - half_ + 1, filled_);
        std::copy(input_.begin() + keepFrom * lanes, input_.begin() + filled_ * lanes, input_.begin());
        filled_ -= keepFrom;
        index_ -= keepFrom;
        const int64_t lastIndex = index_ + (frac_ + (frames - done - 1) * step_) / den_;
        const int64_t wanted = std::clamp<int64_t>(lastIndex + half_ + 1 - filled_, 1, capacity_ - filled_);
        source(context, &input_[size_t(filled_ * lanes)], wanted);
        filled_ += wanted;
    }
}

void MonitorResampler::writeFrame(float* out) {
    const int64_t taps = 2 * half_;
    const double phase = double(frac_) * kPhases / double(den_);
    const auto row = int64_t(phase);
    const auto between = float(phase - double(row));
    const float* below = &table_[size_t(row * taps)];
    const float* above = below + taps;
    for (int64_t j = 0; j < taps; ++j) coefficients_[size_t(j)] = below[j] + between * (above[j] - below[j]);

    const float* first = &input_[size_t((index_ - half_ + 1) * lanes_)];
    for (int lane = 0; lane < lanes_; ++lane) {
        float sum = 0;
        for (int64_t j = 0; j < taps; ++j) sum += coefficients_[size_t(j)] * first[j * lanes_ + lane];
        out[lane] = sum;
    }
}

}  // namespace orvelo::engine

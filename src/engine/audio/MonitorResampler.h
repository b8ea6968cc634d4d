#pragma once

// Converts the monitor's sound from the engine's rate to the rate its sound device runs
// at, as the device asks for buffers. Each output frame is a windowed-sinc filter (Kaiser
// window) read at the frame's exact position between input frames; the coefficients come
// from a table of kPhases positions, interpolated between the two nearest. Positions step
// by the exact ratio of the two rates, so the output keeps the input's clock.
//
// configure() builds the table and the buffers; render() runs on the device's thread and
// neither allocates nor locks. Equal rates are passed through by the caller (converts()).

#include <cstdint>
#include <vector>

namespace orvelo::engine {

class MonitorResampler {
public:
    // Fills `frames` frames of the configured lanes, interleaved, at the input rate.
    using Source = void (*)(void* context, float* interleaved, int64_t frames);

    // Allocates. Starts over: the first output frame is the source's first frame.
    void configure(uint32_t inputRate, uint32_t outputRate, int lanes);
    bool converts() const { return converts_; }

    // Writes `frames` frames of `lanes` interleaved samples at the output rate, pulling what
    // they need from `source`; silence for a lane count other than the configured one.
    void render(float* out, int64_t frames, int lanes, Source source, void* context);

private:
    // The filter for an output rate `ratio` times the input's.
    void buildTable(double ratio);
    void writeFrame(float* out);

    bool converts_ = false;
    int lanes_ = 0;
    // Output frames step through the input by step_ / den_ input frames each.
    int64_t step_ = 1;
    int64_t den_ = 1;
    // The filter reads half_ input frames either side of a position.
    int64_t half_ = 0;
    // kPhases + 1 rows of 2 × half_ coefficients.
    std::vector<float> table_;
    std::vector<float> coefficients_;
    // Input frames not yet passed by the filter, lanes_ interleaved.
    std::vector<float> input_;
    int64_t capacity_ = 0;
    int64_t filled_ = 0;
    // The next output frame's position in input_: index_ + frac_ / den_.
    int64_t index_ = 0;
    int64_t frac_ = 0;
};

}  // namespace orvelo::engine

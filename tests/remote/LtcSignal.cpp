/*
 * Makes the signals the receiver tests play. One function runs libltc's encoder frame by frame and
 * records, beside the samples, the timecode written and where it ends; another makes repeatable
 * noise that carries no timecode. A third spreads a mono signal into one channel of an interleaved
 * block, the layout a capture delivers. They share no state, so tests can call them in any order.
 */
#include "LtcSignal.h"

#include <ltc.h>

#include <cmath>
#include <random>

namespace orvelo::test {

LtcSignal encodeLtc(LtcRate rate, double sampleRate, LTCFrame start, int count, float peak, double riseMicroseconds) {
    // 24 and 25 are exact as doubles, so == is enough; 29.97 and 30 both fall through to the
    // 525/60 standard.
    const LTC_TV_STANDARD standard = rate.fps == 25 ? LTC_TV_625_50 : rate.fps == 24 ? LTC_TV_FILM_24 : LTC_TV_525_60;
    LTCEncoder* encoder = ltc_encoder_create(sampleRate, rate.fps, standard, 0);
    // Encoded at full level and scaled by `peak` afterwards in floating point, so quiet signals do
    // not lose steps to the 8-bit samples.
    ltc_encoder_set_volume(encoder, 0.0);
    ltc_encoder_set_filter(encoder, riseMicroseconds);
    SMPTETimecode timecode{};
    timecode.hours = (unsigned char)start.hours;
    timecode.mins = (unsigned char)start.minutes;
    timecode.secs = (unsigned char)start.seconds;
    timecode.frame = (unsigned char)start.frames;
    ltc_encoder_set_timecode(encoder, &timecode);

    LtcSignal signal;
    const int nominal = int(std::lround(rate.fps));
    for (int index = 0; index < count; ++index) {
        // Read back before encoding and before the increment, so the list holds what the encoder
        // really writes.
        ltc_encoder_get_timecode(encoder, &timecode);
        LTCFrame written;
        written.hours = timecode.hours;
        written.minutes = timecode.mins;
        written.seconds = timecode.secs;
        written.frames = timecode.frame;
        written.dropFrame = rate.dropFrame;
        written.fps = nominal;
        signal.frames.push_back(written);

        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t* buffer = nullptr;
        // The last argument empties the encoder's buffer, so the next pass gets its own samples
        // and not these again.
        const int size = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
        // libltc writes unsigned 8-bit samples around 128, 127 steps at 0 dBFS.
        for (int k = 0; k < size; ++k) signal.samples.push_back((float(buffer[k]) - 128.0f) / 127.0f * peak);
        signal.frameEnds.push_back(signal.samples.size());
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    return signal;
}

std::vector<float> bandNoise(int count, double crossingSamples, float peak, unsigned seed) {
    // Three tones close around the frequency that crosses zero every `crossingSamples`,
    // at random phases: a narrow band of noise.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    // With 10 samples between crossings the step is π/10, and the sine is zero again at k = 10, 20
    // and so on.
    const double centre = M_PI / crossingSamples;  // radians per sample
    const double tones[][2] = {{centre * 0.9, phase(random)}, {centre, phase(random)}, {centre * 1.1, phase(random)}};
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        double sum = 0;
        for (const auto& [step, start] : tones) sum += std::sin(start + step * k);
        // Three sines divided by 3 stay within ±1, so no sample exceeds `peak`.
        samples[std::size_t(k)] = float(sum / 3) * peak;
    }
    return samples;
}

std::vector<float> interleave(const std::vector<float>& samples, int offset, int block, int channels, int channel,
                              float others) {
    std::vector<float> interleaved(std::size_t(block) * std::size_t(channels), others);
    for (int frame = 0; frame < block; ++frame) {
        const std::size_t source = std::size_t(offset + frame);
        // Frame 3 on channel 1 of 2 goes to index 3 * 2 + 1 = 7. Past the end of `samples` the
        // channel carries silence, not `others`.
        interleaved[std::size_t(frame) * std::size_t(channels) + std::size_t(channel)] =
            source < samples.size() ? samples[source] : 0.0f;
    }
    return interleaved;
}

}  // namespace orvelo::test

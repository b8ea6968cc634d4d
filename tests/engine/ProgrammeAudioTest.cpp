// The programme audio's arithmetic on blocks: stored PCM to int32, slots merged side by
// side, routing, mute, the gain ramp, meters and a transition window's sound.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/audio/MergedAudio.h"
#include "engine/audio/PcmToS32.h"
#include "engine/audio/ProgrammeAudio.h"

namespace orvelo::engine {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Hands out int32 samples in buffers of a fixed number of sample frames.
class SampleList final : public AudioSampleSource {
public:
    // The buffer size is given in sample frames, while the list is stored as single interleaved
    // samples; readBuffer multiplies by the channel count to get from one to the other.
    SampleList(std::vector<int32_t> samples, int32_t channels, size_t framesPerBuffer)
        : samples_(std::move(samples)), channels_(size_t(channels)), perBuffer_(framesPerBuffer) {}
    bool readBuffer(std::vector<uint8_t>& bytes) override {
        // False marks the end of the source and leaves the caller's bytes as they were.
        if (next_ >= samples_.size()) return false;
        // The last buffer may be short: 20 stereo frames in buffers of 7 come as 7, 7 and 6.
        const size_t count = std::min(perBuffer_ * channels_, samples_.size() - next_);
        bytes.resize(count * sizeof(int32_t));
        std::memcpy(bytes.data(), samples_.data() + next_, bytes.size());
        next_ += count;
        return true;
    }

private:
    std::vector<int32_t> samples_;
    size_t channels_;
    size_t perBuffer_;
    // Counts samples, not sample frames.
    size_t next_ = 0;
};

// `frames` frames of `channels` channels where sample (frame, channel) = base + 100 × frame + channel.
std::vector<int32_t> numbered(size_t frames, int32_t channels, int32_t base) {
    // The step of 100 keeps every value unique while there are fewer than 100 channels, so a wrong
    // value tells where it came from: with base 1000, 1301 is frame 3, channel 1.
    std::vector<int32_t> samples;
    for (size_t frame = 0; frame < frames; ++frame)
        for (int32_t channel = 0; channel < channels; ++channel)
            samples.push_back(base + int32_t(100 * frame) + channel);
    return samples;
}

// The default of 7 frames per buffer does not divide the block sizes of 4, 10, 100 or 1000 used
// below, so blocks regularly end in the middle of a buffer.
AudioSlot slotOf(std::vector<int32_t> samples, int32_t channels, size_t framesPerBuffer = 7) {
    AudioSlot slot;
    slot.source = std::make_unique<SampleList>(std::move(samples), channels, framesPerBuffer);
    slot.channels = channels;
    // The samples are already int32, hence four bytes for each channel.
    slot.bytesPerFrame = 4 * channels;
    return slot;
}

// A slot owns its source through a unique_ptr and cannot be copied. A braced vector would have to
// copy its elements, so the slot is moved in instead.
std::vector<AudioSlot> slots(AudioSlot first) {
    std::vector<AudioSlot> list;
    list.push_back(std::move(first));
    return list;
}

// The default width is that of a programme block; monitor blocks are narrower and need their lane
// count passed.
int32_t at(const std::vector<int32_t>& block, size_t frame, size_t channel, size_t width = kProgrammeChannels) {
    return block[frame * width + channel];
}

TEST(PcmToS32, StoredSamplesBecomeLeftJustifiedInt32) {
    // Mono formats, so a frame is exactly one sample of bits / 8 bytes.
    const auto format = [](int32_t bits, bool isFloat, bool bigEndian) {
        return PcmFormat{.linearPcm = true,
                         .sampleRate = 48000,
                         .channels = 1,
                         .bitsPerChannel = bits,
                         .isFloat = isFloat,
                         .bigEndian = bigEndian,
                         .interleaved = true,
                         .bytesPerFrame = bits / 8};
    };
    const auto floatBytes = [](float value) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    const struct {
        const char* name;
        PcmFormat format;
        std::vector<uint8_t> bytes;
        // Shorter samples move to the top of the word and zeros fill the rest, so 16-bit 0x1234
        // becomes 0x12340000. Floats scale by 2 to the power 31: 0.5 gives 1 << 30, -1.0 is
        // exactly kMin, but +1.0 would be one more than kMax and has to clamp.
        int32_t expected;
    } cases[] = {
        {"16-bit little-endian", format(16, false, false), {0x34, 0x12}, 0x12340000},
        {"16-bit big-endian negative", format(16, false, true), {0x80, 0x01}, int32_t(0x80010000)},
        {"24-bit big-endian", format(24, false, true), {0x12, 0x34, 0x56}, 0x12345600},
        {"24-bit little-endian", format(24, false, false), {0x56, 0x34, 0x12}, 0x12345600},
        {"32-bit as it stands", format(32, false, false), {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {"float half scale", format(32, true, false), floatBytes(0.5F), 1 << 30},
        {"float full scale clamps", format(32, true, false), floatBytes(1.0F), kMax},
        {"float over full scale clamps", format(32, true, false), floatBytes(3.0F), kMax},
        {"float negative full scale", format(32, true, false), floatBytes(-1.0F), kMin},
        {"float below negative full scale", format(32, true, false), floatBytes(-2.0F), kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector starts with one sample, so a conversion that overwrites instead of appending
        // shows up in the size.
        std::vector<int32_t> out{7};
        convertPCMChunkToS32(c.format, c.bytes.data(), c.bytes.size(), out);
        ASSERT_EQ(out.size(), 2u) << "appended after what was there";
        EXPECT_EQ(out[1], c.expected);
    }
    // Only whole frames convert.
    std::vector<int32_t> out;
    // Three bytes hold one 2-byte frame and one byte over; the odd byte yields no sample.
    const std::vector<uint8_t> partial{1, 2, 3};
    convertPCMChunkToS32(format(16, false, false), partial.data(), partial.size(), out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(PcmToS32, PassThroughTakesInterleaved48kPcmOfTheUsualWidths) {
    // The supported base format. Each case below changes a copy of it, so a refusal can be traced
    // to the fields changed there.
    const PcmFormat stereo16{.linearPcm = true,
                             .sampleRate = 48000,
                             .channels = 2,
                             .bitsPerChannel = 16,
                             .isFloat = false,
                             .bigEndian = false,
                             .interleaved = true,
                             .bytesPerFrame = 4};
    // Copies the base before changing it, so the cases do not affect one another.
    const auto with = [&](auto change) {
        PcmFormat format = stereo16;
        change(format);
        return format;
    };
    const struct {
        const char* name;
        PcmFormat format;
        // The padded case claims 8 bytes for a frame of two 16-bit samples, which need only 4, so
        // it is refused although its width and rate are fine.
        bool supported;
    } cases[] = {
        {"16-bit stereo", stereo16, true},
        {"24-bit big-endian",
         with([](PcmFormat& f) { f.bitsPerChannel = 24, f.bigEndian = true, f.bytesPerFrame = 6; }), true},
        {"32-bit float", with([](PcmFormat& f) { f.bitsPerChannel = 32, f.isFloat = true, f.bytesPerFrame = 8; }),
         true},
        {"44.1 kHz", with([](PcmFormat& f) { f.sampleRate = 44100; }), false},
        {"planar", with([](PcmFormat& f) { f.interleaved = false; }), false},
        {"64-bit float", with([](PcmFormat& f) { f.bitsPerChannel = 64, f.isFloat = true, f.bytesPerFrame = 16; }),
         false},
        {"8-bit", with([](PcmFormat& f) { f.bitsPerChannel = 8, f.bytesPerFrame = 2; }), false},
        {"padded frames", with([](PcmFormat& f) { f.bytesPerFrame = 8; }), false},
        {"not PCM", with([](PcmFormat& f) { f.linearPcm = false; }), false},
    };
    // The second argument is the channel count the caller expects; it has to agree with the
    // format.
    for (const auto& c : cases) EXPECT_EQ(passthroughSupported(&c.format, 2), c.supported) << c.name;
    EXPECT_FALSE(passthroughSupported(&stereo16, 6)) << "another channel count";
    EXPECT_FALSE(passthroughSupported(nullptr, 2));
}

TEST(MergedAudio, SlotsLieSideBySideAndOneThatEndsEarlyLeavesZeros) {
    MergedAudio merged;
    std::vector<AudioSlot> list;
    // Sources of different lengths and buffer sizes: ten frames in buffers of 3 against four
    // frames in a single buffer. The merge has to line them up by frame, not by buffer.
    list.push_back(slotOf(numbered(10, 2, 0), 2, 3));
    list.push_back(slotOf(numbered(4, 6, 10000), 6, 5));
    // A pass-through slot: stored 16-bit samples converted on the way.
    AudioSlot stored;
    // Two little-endian 16-bit samples, 1 and 2. SampleList stores int32, so the four bytes travel
    // as one word and are read back as bytes.
    const std::vector<uint8_t> bytes{0x01, 0x00, 0x02, 0x00};
    std::vector<int32_t> storedAsWords(1);
    std::memcpy(storedAsWords.data(), bytes.data(), 4);
    stored = slotOf(storedAsWords, 1, 1);
    // From here the slot's bytes are taken as sourceFormat describes them, so the one word becomes
    // two mono frames.
    stored.passThrough = true;
    stored.sourceFormat = {.linearPcm = true,
                           .sampleRate = 48000,
                           .channels = 1,
                           .bitsPerChannel = 16,
                           .isFloat = false,
                           .bigEndian = false,
                           .interleaved = true,
                           .bytesPerFrame = 2};
    list.push_back(std::move(stored));
    merged.attach(std::move(list));
    // Widths add up to 2 + 6 + 1, which puts the slots at channels 0, 2 and 8.
    ASSERT_EQ(merged.totalChannels(), 9);

    merged.drainTo(8, nullptr);
    ASSERT_EQ(merged.heldFrames(), 8u);
    const int32_t* frames = merged.frames();
    for (size_t frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(frames[frame * 9 + 0], int32_t(100 * frame));
        EXPECT_EQ(frames[frame * 9 + 1], int32_t(100 * frame + 1));
        // Channels 2 and 7 are the first and last of the six-channel slot, which has four frames.
        // Channel 8 is the stored slot with two, where sample 1 becomes 1 << 16.
        EXPECT_EQ(frames[frame * 9 + 2], frame < 4 ? int32_t(10000 + 100 * frame) : 0);
        EXPECT_EQ(frames[frame * 9 + 7], frame < 4 ? int32_t(10000 + 100 * frame + 5) : 0);
        EXPECT_EQ(frames[frame * 9 + 8], frame < 2 ? int32_t((frame + 1) << 16) : 0);
    }
    // Frames 6 and 7 stay held. The longest source has only frames 8 and 9 left, so four are held
    // afterwards and the first of them is frame 6 with the value 600.
    merged.consume(6);
    merged.drainTo(10, nullptr);
    EXPECT_EQ(merged.heldFrames(), 4u) << "every source ended: the frames left, no more";
    EXPECT_EQ(merged.frames()[0], 600);
}

TEST(MergedAudio, ANewSourceAfterAReleaseReadsOnlyItsOwnSamples) {
    MergedAudio merged;
    // Samples read ahead and left pending, and a partly used merge, when the source goes.
    merged.attach(slots(slotOf(numbered(50, 2, 0), 2, 16)));
    // The source hands out 16 frames at once, so 11 stay pending beyond the five merged. After the
    // consume three merged frames remain too, and the release has to discard both kinds.
    merged.drainTo(5, nullptr);
    merged.consume(2);
    merged.release();
    EXPECT_FALSE(merged.attached());

    // The base of 90000 lies far above the first source's values, so a single leftover sample
    // would show in the comparison.
    merged.attach(slots(slotOf(numbered(20, 2, 90000), 2, 3)));
    merged.drainTo(20, nullptr);
    ASSERT_EQ(merged.heldFrames(), 20u);
    for (size_t frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(merged.frames()[frame * 2], int32_t(90000 + 100 * frame)) << frame;
        EXPECT_EQ(merged.frames()[frame * 2 + 1], int32_t(90000 + 100 * frame + 1)) << frame;
    }
}

TEST(MergedAudio, AStopRequestEndsTheReading) {
    MergedAudio merged;
    merged.attach(slots(slotOf(numbered(100, 2, 0), 2, 1)));
    // The flag is set before the call, so the reading has to stop before it merges a single frame.
    const std::atomic<bool> stop{true};
    merged.drainTo(50, &stop);
    EXPECT_EQ(merged.heldFrames(), 0u);
}

// Ties a programme to one attached source and to a monitor setting, so a test needs to state only
// the block length, gains and window. The monitor is handed over on each call, which lets a test
// change it between blocks.
struct Programme {
    ProgrammeAudio audio;
    MonitorTap monitor;
    explicit Programme(std::vector<int32_t> samples, int32_t channels = 2) {
        audio.sources().attach(slots(slotOf(std::move(samples), channels)));
    }
    // Returns what fillFrameAudio returns: the block's size in bytes, or 0 when no source is
    // attached.
    size_t frame(int64_t n, float gain = 1.0F, float fade = 1.0F, WindowAudioStep* window = nullptr) {
        return audio.fillFrameAudio(n, gain, fade, monitor, window, nullptr);
    }
    std::array<float, 16> levels() const {
        std::array<float, 16> out{};
        audio.levels(out.data());
        return out;
    }
};

TEST(ProgrammeAudio, AStereoClipPlaysOnTheFirstTwoChannelsAndRoutingMovesIt) {
    Programme programme(numbered(8, 2, 1000));
    // Sixteen channels of four bytes make 64 bytes for each sample frame.
    ASSERT_EQ(programme.frame(4), 4u * 64u);
    const std::vector<int32_t>& block = programme.audio.programmeBlock();
    ASSERT_EQ(block.size(), 4u * 16u);
    EXPECT_EQ(at(block, 3, 0), 1300);
    EXPECT_EQ(at(block, 3, 1), 1301);
    for (size_t channel = 2; channel < 16; ++channel) EXPECT_EQ(at(block, 3, channel), 0) << channel;

    // Output 5 plays source 1, output 0 source 0; 17 and -5 are silence, as is source 3,
    // which this clip does not have.
    std::array<int32_t, 16> map{};
    map.fill(-1);
    map[0] = 0;
    map[5] = 1;
    map[6] = 17;
    map[7] = -5;
    map[8] = 3;
    programme.audio.setRouting(map.data(), true);
    // The second block continues at source frame 4, so its first sample is 1000 + 4 × 100 = 1400.
    programme.frame(4);
    const std::vector<int32_t>& routed = programme.audio.programmeBlock();
    EXPECT_EQ(at(routed, 0, 0), 1400);
    EXPECT_EQ(at(routed, 0, 5), 1401);
    EXPECT_EQ(at(routed, 0, 1), 0);
    for (size_t channel : {6, 7, 8}) EXPECT_EQ(at(routed, 0, channel), 0) << channel;
}

TEST(ProgrammeAudio, AGainChangeRampsAcrossOneBlock) {
    constexpr int64_t n = 1000;
    // Three blocks of stereo: one at unity, one that ramps and one that is steady again.
    Programme programme(std::vector<int32_t>(2 * 3 * n, 1 << 24));
    programme.frame(n);
    const std::vector<int32_t>& unity = programme.audio.programmeBlock();
    EXPECT_EQ(at(unity, n - 1, 0), 1 << 24) << "unity gain leaves samples untouched";

    programme.frame(n, 0.5F);
    const std::vector<int32_t>& ramp = programme.audio.programmeBlock();
    // The ramp takes its first step on the first sample: 0.5 / 1000 less than unity, which turns
    // 16777216 into 16768827. That way it arrives at the new gain on the last sample and not one
    // sample later.
    EXPECT_EQ(at(ramp, 0, 0), std::lround((1 << 24) * (1.0 - 0.5 / n)));
    EXPECT_EQ(at(ramp, n - 1, 0), 1 << 23) << "the last sample at exactly the new gain";
    programme.frame(n, 0.5F);
    EXPECT_EQ(at(programme.audio.programmeBlock(), 0, 0), 1 << 23) << "steady after the ramp";
}

TEST(ProgrammeAudio, SoundThatStartsAgainTakesItsGainAtOnce) {
    // A clip played at unity, then muted and sought: the new position's first frame is
    // silent from its first sample, and the meters show only what is read from there on.
    constexpr int64_t n = 100;
    Programme programme(std::vector<int32_t>(2 * 3 * n, 1 << 24));
    programme.frame(n);
    ASSERT_GT(programme.levels()[0], 0.0F);
    // Forgets the gain of the last block as well as the meters. Otherwise the next block would
    // ramp down from unity and the muted clip would be heard briefly at its new position.
    programme.audio.restartSound();
    EXPECT_EQ(programme.levels()[0], 0.0F);
    programme.frame(n, 0.0F);
    for (int32_t sample : programme.audio.programmeBlock()) ASSERT_EQ(sample, 0);
    EXPECT_EQ(programme.levels()[0], 0.0F);

    // So does a new reader's sound after a release.
    programme.audio.releaseAudioOutput();
    // The last gain before the release was 0, so a ramp from it would begin near silence; the
    // first sample at half level proves that the new sound started without one.
    programme.audio.sources().attach(slots(slotOf(std::vector<int32_t>(2 * n, 1 << 24), 2)));
    programme.frame(n, 0.5F);
    EXPECT_EQ(at(programme.audio.programmeBlock(), 0, 0), 1 << 23);
}

TEST(ProgrammeAudio, TheFadeLevelScalesLikeTheGainAndZeroGainIsSilence) {
    Programme programme(std::vector<int32_t>(2 * 20, 1 << 24));
    programme.frame(10, 0.0F);
    // Checking the second block at the same gain leaves out any change of gain in the first.
    programme.frame(10, 0.0F);
    for (int32_t sample : programme.audio.programmeBlock()) ASSERT_EQ(sample, 0);
    Programme faded(std::vector<int32_t>(2 * 20, 1 << 24));
    faded.frame(10, 1.0F, 0.25F);
    faded.frame(10, 1.0F, 0.25F);
    // A quarter of 1 << 24 is 1 << 22.
    EXPECT_EQ(at(faded.audio.programmeBlock(), 5, 1), 1 << 22);
}

TEST(ProgrammeAudio, MutingSilencesAChannelAndItsMeterAtOnce) {
    Programme programme(std::vector<int32_t>(2 * 40, kMax));
    programme.frame(10);
    EXPECT_NEAR(programme.levels()[1], 1.0F, 1e-6F);
    programme.audio.setChannelMuted(1, true);
    EXPECT_TRUE(programme.audio.channelMuted(1));
    // The meter is read without filling another block, so the zero comes from the mute call and
    // not from metering silence.
    EXPECT_EQ(programme.levels()[1], 0.0F) << "at once, before the next frame";
    programme.frame(10);
    EXPECT_EQ(at(programme.audio.programmeBlock(), 3, 1), 0);
    // The other channel keeps its exact full-scale value, so muting one channel neither scales nor
    // shifts its neighbour.
    EXPECT_EQ(at(programme.audio.programmeBlock(), 3, 0), kMax);
    programme.audio.setChannelMuted(1, false);
    programme.frame(10);
    EXPECT_NEAR(programme.levels()[1], 1.0F, 1e-6F) << "unmuted: the next frame's peak";
    // Channels run from 0 to 15; a mute beyond them is ignored and reads back as not muted.
    programme.audio.setChannelMuted(16, true);
    EXPECT_FALSE(programme.audio.channelMuted(16));
}

// The operator mutes from the main thread while the audio thread meters its blocks: a
// level the audio thread stores just after the mute must not show, nor decay slowly.
TEST(ProgrammeAudio, AMutedChannelsMeterReadsZeroWhileTheAudioThreadMeters) {
    // Enough ten-frame blocks to keep the audio thread metering while the loop below mutes and
    // unmutes many times.
    constexpr size_t kBlocks = 40000;
    Programme programme(std::vector<int32_t>(2 * 10 * kBlocks, kMax));
    // Atomic because the audio thread sets it while the main thread polls it.
    std::atomic<bool> done{false};
    std::thread audioThread([&] {
        for (size_t block = 0; block < kBlocks; ++block) programme.frame(10);
        done = true;
    });
    int nonZeroReads = 0;
    while (!done) {
        programme.audio.setChannelMuted(1, true);
        // Twenty reads after each mute give the audio thread time to store a level it had already
        // worked out, which is the moment the test is after.
        for (int read = 0; read < 20; ++read) nonZeroReads += programme.levels()[1] != 0.0F ? 1 : 0;
        // Unmuting lets the level rise again, so that the next mute has something to hide.
        programme.audio.setChannelMuted(1, false);
    }
    // The audio thread uses the programme, so it must have ended before the programme goes out of
    // scope.
    audioThread.join();
    EXPECT_EQ(nonZeroReads, 0);
    EXPECT_GT(programme.levels()[0], 0.5F) << "the other channel metered throughout";
}

TEST(ProgrammeAudio, MetersDecayByFifteenPercentAFrameWithoutSignal) {
    std::vector<int32_t> samples(2 * 10, kMax);
    // Ten frames at full scale are followed by thirty of silence, enough for the three silent
    // blocks the loop reads.
    samples.resize(2 * 40, 0);
    Programme programme(samples);
    programme.frame(10);
    float expected = float(double(kMax) / 2147483648.0);
    // Each pass checks first and then feeds a silent block, so the levels checked are about 1.0,
    // 0.85 and 0.7225.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NEAR(programme.levels()[0], expected, 1e-6F) << frame;
        programme.frame(10);
        expected *= 0.85F;
    }
}

TEST(ProgrammeAudio, TheMonitorTakesTheMergedSourceBeforeRoutingWithItsMutes) {
    Programme programme(numbered(8, 2, 500));
    // Three lanes, each naming the source channel it plays: lane 0 takes channel 1, lane 1 channel
    // 0, and lane 2 one that this stereo source does not have.
    programme.monitor = MonitorTap{.enabled = true, .lanes = 3, .map = {1, 0, 9}};
    std::array<int32_t, 16> map{};
    // Every programme output is routed to silence, so sound in the monitor can only come from
    // ahead of the routing.
    map.fill(-1);
    programme.audio.setRouting(map.data(), true);
    programme.audio.setChannelMuted(0, true);
    programme.frame(4);
    const std::vector<int32_t>& monitor = programme.audio.monitorBlock();
    // Four sample frames of three lanes.
    ASSERT_EQ(monitor.size(), 12u);
    // Frame 2 of source channel 1 holds 500 + 200 + 1.
    EXPECT_EQ(at(monitor, 2, 0, 3), 701) << "source channel 1";
    EXPECT_EQ(at(monitor, 2, 1, 3), 0) << "source channel 0 is muted";
    EXPECT_EQ(at(monitor, 2, 2, 3), 0) << "no source channel 9";
}

TEST(ProgrammeAudio, ATransitionWindowFadesIntoBlackOrMixesTheIncomingClip) {
    constexpr int64_t n = 100;
    const int32_t level = 1 << 28;
    const struct {
        const char* name;
        bool intoBlack;
    } cases[] = {{"into black", true}, {"mixed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Programme programme(std::vector<int32_t>(2 * 4 * n, level));
        MergedAudio incoming;
        // The incoming clip is the exact opposite of the current one, so at equal gains the two
        // cancel and a wrong balance shows at once.
        incoming.attach(slots(slotOf(std::vector<int32_t>(2 * 4 * n, -level), 2)));
        // Progress through the window lives outside the step and grows with each block, so the
        // second call continues where the first ended.
        int64_t done = 0;
        WindowAudioStep step{.incoming = &incoming,
                             .intoBlack = c.intoBlack,
                             .mix = !c.intoBlack,
                             .windowSamples = 2 * n,
                             .samplesDone = &done};
        programme.frame(n, 1.0F, 1.0F, &step);
        const std::vector<int32_t>& first = programme.audio.programmeBlock();
        EXPECT_EQ(at(first, 0, 0), level) << "the window starts at the current clip alone";
        const double angle = std::numbers::pi / 4;  // half the window at the block's end
        // At half the window both gains are 0.7071. Into black, that leaves 0.7071 of the level;
        // mixed, the opposite levels cancel to 0.
        const double expectedEnd =
            c.intoBlack ? level * std::cos(angle) : level * std::cos(angle) - level * std::sin(angle);
        EXPECT_NEAR(at(first, n - 1, 1), expectedEnd, 2.0);
        EXPECT_EQ(done, n);
        EXPECT_EQ(incoming.heldFrames(), 0u) << "the incoming sound is consumed in step";
        programme.frame(n, 1.0F, 1.0F, &step);
        // At the window's end the current clip's gain has reached 0 and, when mixed, the incoming
        // clip plays at full level.
        EXPECT_NEAR(at(programme.audio.programmeBlock(), n - 1, 0), c.intoBlack ? 0.0 : -level, 2.0)
            << "the window's end";
    }
}

TEST(ProgrammeAudio, NothingAttachedGivesNoBlockAndReleaseZeroesTheMeters) {
    ProgrammeAudio audio;
    // With no source there is no block to send, not even a silent one, whatever length is asked
    // for.
    EXPECT_EQ(audio.fillFrameAudio(1600, 1.0F, 1.0F, {}, nullptr, nullptr), 0u);
    Programme programme(std::vector<int32_t>(2 * 10, kMax));
    programme.frame(10);
    programme.audio.releaseAudioOutput();
    EXPECT_EQ(programme.levels()[0], 0.0F);
    // Ten frames asked for after the release give 0 bytes, just as for a programme that had no
    // source to begin with.
    EXPECT_EQ(programme.frame(10), 0u);
}

}  // namespace
}  // namespace orvelo::engine

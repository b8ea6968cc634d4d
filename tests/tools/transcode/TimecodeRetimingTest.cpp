/*
 * Pins the timecode arithmetic to worked numbers: hmsf, which labels a frame number, and
 * rewriteTimecodeSample, which carries a sample over to another frame rate. The helper timecode()
 * builds the source samples, and bigEndian() builds both their data and the bytes expected back. A
 * log::Recorder is created ahead of each rewrite, because the logged line, or its absence after a
 * refusal, is part of the result.
 */
#include "tools/transcode/TimecodeRetiming.h"

#include "log/Log.h"
#include "tools/transcode/TranscodeFrameRate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orvelo {
namespace {

TEST(Hmsf, LabelsFrameNumbersWithTheDropFrameRules) {
    struct Case {
        std::int64_t frames;
        std::int64_t quanta;
        bool dropFrame;
        Hmsf expected;
    };
    // A drop-frame label runs ahead of the count by the numbers skipped so far. At 30, frame 1800
    // has passed one skip of two, so it is labelled as 1802 would be: one minute and 2 frames. An
    // hour has 54 skipping minutes, which gives 108000 - 2 × 54 = 107892 frames at 30 and 216000 -
    // 4 × 54 = 215784 at 60.
    const std::vector<Case> cases{
        {90012, 25, false, {1, 0, 0, 12}},
        {107892, 30, true, {1, 0, 0, 0}},
        // Frame numbers ;00 and ;01 are skipped at each minute but every tenth.
        {1798, 30, true, {0, 0, 59, 28}},
        {1799, 30, true, {0, 0, 59, 29}},
        {1800, 30, true, {0, 1, 0, 2}},
        {17982, 30, true, {0, 10, 0, 0}},
        {17983, 30, true, {0, 10, 0, 1}},
        {17984, 30, true, {0, 10, 0, 2}},
        // At 59.94, four numbers are skipped.
        {3596, 60, true, {0, 0, 59, 56}},
        {3600, 60, true, {0, 1, 0, 4}},
        {215784, 60, true, {1, 0, 0, 0}},
        // The same number without drop frame.
        {1800, 30, false, {0, 1, 0, 0}},
        // Hours wrap at 24.
        {24 * 3600 * 25 + 1, 25, false, {0, 0, 0, 1}},
        // A negative frame number counts as 0, a quanta below 1 as 1.
        {-5, 30, true, {0, 0, 0, 0}},
        {3725, 0, false, {1, 2, 5, 0}},
        {3725, -30, false, {1, 2, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " at " << c.quanta << (c.dropFrame ? " drop-frame" : ""));
        EXPECT_EQ(hmsf(c.frames, c.quanta, c.dropFrame), c.expected);
    }
}

QByteArray bigEndian(std::int32_t value) {
    // Shifting the unsigned form gives negative numbers their two's complement bytes, so -1
    // becomes four 0xff bytes; 90012 becomes 00 01 5f 9c.
    const auto bits = std::uint32_t(value);
    const char bytes[4] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
    return QByteArray(bytes, 4);
}

TimecodeSample timecode(std::int32_t frameNumber, std::uint32_t quanta, std::uint32_t flags) {
    // One frame lasts 1/quanta seconds, in the format and as the sample's own duration. A
    // drop-frame source therefore states 1/30 here rather than 1001/30000, and a quanta of 0 gives
    // a time scale of 0.
    return {{kTimecodeMediaType, kTimecodeMediaType, {1, std::int32_t(quanta)}, quanta, flags},
            bigEndian(frameNumber),
            {1, std::int32_t(quanta)}};
}

TEST(RewriteTimecodeSample, KeepsTheMomentAtTheNewRate) {
    struct Case {
        const char* name;
        TimecodeSample source;
        TranscodeFrameRate target;
        std::int32_t expectedFrame;
        std::uint32_t expectedFlags;
        std::string expectedLine;
    };
    // The hours, minutes and seconds of the label are kept and the frame within the second is
    // scaled. From 25 to 50, 01:00:00:12 becomes 3600 × 50 + 12 × 2 = 180024. Flag 2 is expected
    // in every case, and flag 1, drop frame, is added only where the source has it and the target
    // can carry it: 29.97 to 30 loses it, and a non-drop 30 does not gain it at 29.97.
    const std::vector<Case> cases{
        {"25 to 50", timecode(90012, 25, 0), TranscodeFrameRate::fps50, 180024, 2,
         "[TRANSCODE] timecode 01:00:00:12 re-timed 25 → 50 fps"},
        {"29.97 drop-frame to 59.94", timecode(107892, 30, 3), TranscodeFrameRate::fps5994, 215784, 3,
         "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 60 fps (drop-frame)"},
        {"29.97 drop-frame to 30", timecode(107892, 30, 1), TranscodeFrameRate::fps30, 108000, 2,
         "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 30 fps"},
        {"59.94 drop-frame to 29.97", timecode(215784, 60, 3), TranscodeFrameRate::fps2997, 107892, 3,
         "[TRANSCODE] timecode 01:00:00:00 re-timed 60 → 30 fps (drop-frame)"},
        {"non-drop 30 to 29.97 stays non-drop", timecode(108000, 30, 2), TranscodeFrameRate::fps2997, 108000, 2,
         "[TRANSCODE] timecode 01:00:00:00 re-timed 30 → 30 fps"},
        // 24 × 12 / 25 = 11.52.
        {"25 to 23.976", timecode(90012, 25, 0), TranscodeFrameRate::fps23976, 86412, 2,
         "[TRANSCODE] timecode 01:00:00:12 re-timed 25 → 24 fps"},
        // 25 × 1 / 50 = 0.5 rounds away from zero.
        {"a half frame rounds up", timecode(180001, 50, 0), TranscodeFrameRate::fps25, 90001, 2,
         "[TRANSCODE] timecode 01:00:00:01 re-timed 50 → 25 fps"},
        // 25 × 49 / 50 = 24.5 rounds to 25, past the last frame of the second.
        {"the last frame stays in its second", timecode(180049, 50, 0), TranscodeFrameRate::fps25, 90024, 2,
         "[TRANSCODE] timecode 01:00:00:49 re-timed 50 → 25 fps"},
        {"a negative frame number is zero", timecode(-1, 25, 0), TranscodeFrameRate::fps50, 0, 2,
         "[TRANSCODE] timecode 00:00:00:00 re-timed 25 → 50 fps"},
        {"a source quanta of 0 counts as 1", timecode(3600, 0, 0), TranscodeFrameRate::fps25, 90000, 2,
         "[TRANSCODE] timecode 01:00:00:00 re-timed 0 → 25 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the recorded lines are compared as a whole with this
        // case's single line.
        log::Recorder recorder;
        // This and timecodeRate are dereferenced unchecked, so a new case needs a target for which
        // both return a value.
        const MediaTime frame = *exactFrameDuration(c.target);
        // Unlike the one-frame duration of the sources, so the check below shows that the result
        // takes the duration passed in.
        const MediaTime duration{90, 1};
        const std::optional<TimecodeSample> rewritten =
            rewriteTimecodeSample(c.source, frame, *timecodeRate(c.target), dropFrameCapable(c.target), duration);
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten->data, bigEndian(c.expectedFrame));
        EXPECT_EQ(rewritten->format, (TimecodeFormatDescription{kTimecodeMediaType, kTimecodeMediaType, frame,
                                                                *timecodeRate(c.target), c.expectedFlags}));
        EXPECT_EQ(rewritten->duration, duration);
        EXPECT_EQ(recorder.linesTagged("[TRANSCODE]"), std::vector<std::string>{c.expectedLine});
    }
}

// The source reads 01:00:00:12 at 25. With one frame a second, 12/25 rounds to 0 and leaves 3600 ×
// 1 = 3600. With the largest quanta, 3600 × 4294967295 is about 1.5 × 10^13, which needs 64-bit
// arithmetic before it is pinned to 32 bits.
TEST(RewriteTimecodeSample, ExtremeQuantaStayInRange) {
    log::Recorder recorder;
    // A quanta of 0 counts as 1: the one frame of each second is frame 0.
    const std::optional<TimecodeSample> single = rewriteTimecodeSample(timecode(90012, 25, 0), {1, 1}, 0, false, {});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->data, bigEndian(3600));
    EXPECT_EQ(single->format.frameQuanta, 1u);
    // A frame number beyond 32 bits is pinned at the largest.
    const std::optional<TimecodeSample> huge =
        rewriteTimecodeSample(timecode(90012, 25, 0), {1, 1}, std::numeric_limits<std::uint32_t>::max(), false, {});
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->data, bigEndian(std::numeric_limits<std::int32_t>::max()));
}

TEST(RewriteTimecodeSample, RefusesWhatIsNotA32BitTimecodeSample) {
    // Each sample departs from an accepted one in a single respect: media type, format type, three
    // bytes of data, or none. A refusal can then only come from that respect.
    TimecodeSample picture = timecode(90012, 25, 0);
    picture.format.mediaType = fourCharCode("vide");
    TimecodeSample wide = timecode(90012, 25, 0);
    wide.format.formatType = fourCharCode("tc64");
    TimecodeSample shortData = timecode(90012, 25, 0);
    shortData.data.chop(1);
    TimecodeSample empty = timecode(90012, 25, 0);
    empty.data.clear();
    log::Recorder recorder;
    for (const TimecodeSample& sample : {picture, wide, shortData, empty})
        EXPECT_EQ(rewriteTimecodeSample(sample, {1, 50}, 50, false, {}), std::nullopt);
    EXPECT_TRUE(recorder.linesTagged("[TRANSCODE]").empty());
}

TEST(RewriteTimecodeSample, ReadsTheFrameNumberFromTheFirstFourBytes) {
    TimecodeSample sample = timecode(90012, 25, 0);
    sample.data.append("tail");
    log::Recorder recorder;
    const std::optional<TimecodeSample> rewritten = rewriteTimecodeSample(sample, {1, 50}, 50, false, {});
    ASSERT_TRUE(rewritten);
    // The whole array is compared, so the result must hold exactly four bytes, without the tail.
    EXPECT_EQ(rewritten->data, bigEndian(180024));
}

}  // namespace
}  // namespace orvelo

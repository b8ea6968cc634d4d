/*
 * Checks the rating of a codec text and the label shown for each rating against expected values.
 */
#include "tools/transcode/CodecHealth.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo {
namespace {

TEST(CodecHealth, RatesTheWholeCodecTextWhateverItsCase) {
    struct Case {
        const char* format;
        CodecHealth expected;
    };
    const std::vector<Case> cases{
        {"apcn", CodecHealth::optimal},
        {"apch", CodecHealth::optimal},
        {"apcs", CodecHealth::optimal},
        {"apco", CodecHealth::optimal},
        {"ap4h", CodecHealth::optimal},
        {"ap4x", CodecHealth::optimal},
        {"prores", CodecHealth::optimal},
        {"APCH", CodecHealth::optimal},
        {"PRORES", CodecHealth::optimal},
        {"ProRes", CodecHealth::optimal},
        {"avc1", CodecHealth::ok},
        {"h264", CodecHealth::ok},
        {"AVC1", CodecHealth::ok},
        {"H264", CodecHealth::ok},
        {"hvc1", CodecHealth::poor},
        {"hevc", CodecHealth::poor},
        {"av01", CodecHealth::poor},
        {"", CodecHealth::poor},
        // Containing a code is not being it.
        {"prores 422", CodecHealth::poor},
        {" apch", CodecHealth::poor},
        {"h264 ", CodecHealth::poor},
        {"avc", CodecHealth::poor},
    };
    for (const Case& c : cases) {
        // Names the format in a failure, which would otherwise point to the same line for every
        // case.
        SCOPED_TRACE(c.format);
        // The whole text is compared without regard to case: "ProRes" rates as "prores" does, but
        // "prores 422" or a stray space falls to poor, as does an empty or unknown text. A code
        // therefore earns a better rating only by its exact letters.
        EXPECT_EQ(rateCodecHealth(QString::fromUtf8(c.format)), c.expected);
    }
}

TEST(CodecHealth, Labels) {
    EXPECT_EQ(displayText(CodecHealth::optimal), "Optimal");
    EXPECT_EQ(displayText(CodecHealth::ok), "OK");
    EXPECT_EQ(displayText(CodecHealth::poor), "May struggle");
}

}  // namespace
}  // namespace orvelo

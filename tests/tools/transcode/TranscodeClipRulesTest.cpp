/*
 * Checks the small rules behind the transcode list: the tone a status text or codec rating is
 * shown in, and the captions that count clips. Each test runs fixed inputs through a free function
 * and compares the answer, so no manager, playlist or window is made.
 */
#include "tools/transcode/TranscodeClipRules.h"

#include "tools/transcode/TranscodeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo {
namespace {

TEST(TranscodeClipRules, StatusTextsTakeTheirColourFromHowTheyBegin) {
    // The texts are built from the manager's own constants, so the rule is tested against what the
    // manager really publishes; a failure is the prefix plus a reason that varies.
    const std::vector<std::pair<QString, Tone>> cases{
        {TranscodeManager::kReplaced, Tone::green},
        {TranscodeManager::kFailedPrefix + QStringLiteral("the movie could not be written"), Tone::red},
        {TranscodeManager::kWaiting, Tone::secondary},
        {TranscodeManager::kTranscoding, Tone::secondary},
        {TranscodeManager::kCancelled, Tone::secondary},
        {TranscodeManager::kSavedNotSwitched, Tone::secondary},
        // Only the start counts.
        {QStringLiteral("Not Failed"), Tone::secondary},
    };
    for (const auto& [status, tone] : cases) EXPECT_EQ(statusTone(status), tone) << status.toStdString();
    EXPECT_EQ(ratingTone(CodecHealth::optimal), Tone::green);
    EXPECT_EQ(ratingTone(CodecHealth::ok), Tone::secondary);
    EXPECT_EQ(ratingTone(CodecHealth::poor), Tone::orange);
}

TEST(TranscodeClipRules, TheButtonCountsTheTickedClips) {
    // Zero leaves the number out, and one takes the singular.
    const std::vector<std::pair<qsizetype, QString>> cases{
        {0, "Transcode"}, {1, "Transcode 1 clip"}, {2, "Transcode 2 clips"}, {999, "Transcode 999 clips"}};
    for (const auto& [count, caption] : cases) EXPECT_EQ(transcodeButtonCaption(count), caption) << count;
    EXPECT_EQ(progressCountText(1, 3), QStringLiteral("1 of 3 done"));
}

}  // namespace
}  // namespace orvelo

/*
 * Checks the texts that describe a clip: codec, length, frame rate, audio, picture size, formats,
 * file size and bitrate. Most tests are tables of an input and its exact text, run through one
 * free function. Only the size and bitrate need real files, which are made in a temporary folder;
 * the other facts come from a VideoFileInfo filled in by hand. A value that is missing shows as an
 * em dash.
 */
#include "tools/transcode/TranscodeClipTexts.h"

#include "model/PlaylistItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvelo {
namespace {

TEST(TranscodeClipTexts, NamesCodecsByTheirWholeLowerCasedCode) {
    // The match ignores case but takes the whole code: "AVC1" is known, while "avc1 " with its
    // trailing space is not and comes back unchanged. An empty code gives the dash.
    const std::vector<std::pair<QString, QString>> cases{
        {"avc1", "H.264/AVC"},
        {"AVC1", "H.264/AVC"},
        {"h264", "H.264/AVC"},
        {"hvc1", "H.265/HEVC"},
        {"hev1", "H.265/HEVC"},
        {"HEVC", "H.265/HEVC"},
        {"ap4h", "ProRes 4444"},
        {"ap4x", "ProRes 4444 XQ"},
        {"apcn", "ProRes 422"},
        {"apch", "ProRes 422 HQ"},
        {"apcs", "ProRes 422 LT"},
        {"apco", "ProRes 422 Proxy"},
        {"avdh", "DNxHR"},
        {"avdn", "DNxHD"},
        {"mjpa", "Motion JPEG"},
        {"mjpb", "Motion JPEG"},
        {"av01", "AV1"},
        {"vp09", "VP9"},
        // Unknown codes stand as given, case and all; a code inside a longer text is unknown.
        {"prores", "prores"},
        {"XYZ1", "XYZ1"},
        {"avc1 ", "avc1 "},
        {"", "\u2014"},
    };
    for (const auto& [code, shown] : cases) EXPECT_EQ(codecDisplayName(code), shown) << code.toStdString();
}

TEST(TranscodeClipTexts, LengthsRoundToTheNearestSecondWithUncappedMinutes) {
    // Rounding comes before the split into minutes and seconds, so 59.5 carries over to 1:00 and
    // never shows as 0:60. There is no hour field: 3725.4 rounds to 3725 seconds, which is 62
    // minutes and 5 seconds.
    const std::vector<std::pair<double, QString>> cases{
        {59.5, "1:00"},
        {0.4, "0:00"},
        {3725.4, "62:05"},
        {0.0, "0:00"},
        {59.49, "0:59"},
        {600.0, "10:00"},
        // Not a number has no length to show.
        {std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {std::numeric_limits<double>::infinity(), "\u2014"},
    };
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(durationText(seconds), shown) << seconds;
}

TEST(TranscodeClipTexts, FrameRatesKeepFiveSignificantDigits) {
    // Trailing zeros are dropped after rounding: 29.97002997 is 29.970 to five digits and shows as
    // 29.97, and 25.0 shows as 25.
    const std::vector<std::pair<double, QString>> cases{
        {23.976023976, "23.976"}, {29.97002997, "29.97"}, {25.0, "25"}, {59.94005994, "59.94"}, {0.0, "0"},
    };
    for (const auto& [rate, shown] : cases) EXPECT_EQ(clipFrameRateText(rate), shown) << rate;
}

TEST(TranscodeClipTexts, AudioShowsChannelsAndWholeKilohertz) {
    struct Case {
        bool hasAudio;
        int channels;
        double rate;
        QString shown;
    };
    // The rate is rounded to whole kilohertz, so 44100 shows as 44. The last row has channels and
    // a rate but no audio: the flag alone decides on the dash.
    const std::vector<Case> cases{
        {true, 2, 44100, "2 ch \u00B7 44 kHz"},
        {true, 6, 48000, "6 ch \u00B7 48 kHz"},
        {true, 1, 96000, "1 ch \u00B7 96 kHz"},
        {false, 2, 48000, "\u2014"},
    };
    for (const Case& c : cases) {
        VideoFileInfo info;
        info.hasAudio = c.hasAudio;
        info.audioChannels = c.channels;
        info.audioSampleRate = c.rate;
        EXPECT_EQ(clipAudioText(info), c.shown) << c.channels << " " << c.rate;
    }
}

TEST(TranscodeClipTexts, PictureSizeAndFormatsWithDashesForWhatIsMissing) {
    VideoFileInfo info;
    info.width = 1920;
    info.height = 1080;
    info.containerFormat = QStringLiteral("mov");
    info.pixelFormat = QStringLiteral("yuv420p");
    EXPECT_EQ(clipResolutionText(info), QStringLiteral("1920\u00D71080"));
    EXPECT_EQ(containerAndPixelFormatText(info), QStringLiteral("mov \u00B7 yuv420p"));
    // Each half gets its own dash, so the separator stays even when both are missing.
    info.containerFormat.clear();
    EXPECT_EQ(containerAndPixelFormatText(info), QStringLiteral("\u2014 \u00B7 yuv420p"));
    info.pixelFormat.clear();
    EXPECT_EQ(containerAndPixelFormatText(info), QStringLiteral("\u2014 \u00B7 \u2014"));
}

// Sizes are read from real files; sparse ones stand for the large sizes.
TEST(TranscodeClipTexts, SizeAndBitrateReadTheFileOnDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        std::optional<qint64> bytes;  // none: no file at all
        double duration;
        SizeAndBitrate shown;
    };
    // Sizes count in powers of 1024 and bitrates in powers of 1000. 262144000 bytes are 250 MB;
    // over 20 seconds they are 2097152000 bits / 20, about 104.9 million a second, shown as 105
    // Mb/s. One byte below 1 GB stays in megabytes and rounds to 1024 MB. No bitrate is given for
    // a length of 0 or 0.5 seconds, though 1.0 is long enough.
    const std::vector<Case> cases{
        {"gigabyte.mov", 1073741824, 0.0, {"1.00 GB", std::nullopt}},
        {"justunder.mov", 1073741823, 0.0, {"1024 MB", std::nullopt}},
        {"twenty.mov", 262144000, 20.0, {"250 MB", QStringLiteral("105 Mb/s")}},
        {"half.mov", 262144000, 0.5, {"250 MB", std::nullopt}},
        {"little.mov", 1000, 1.0, {"0 MB", QStringLiteral("0 Mb/s")}},
        {"empty.mov", 0, 20.0, {"\u2014", std::nullopt}},
        {"missing.mov", std::nullopt, 20.0, {"\u2014", std::nullopt}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(*c.bytes));
        }
        // Only the length is handed over, so the size can come from nowhere but the disk.
        VideoFileInfo info;
        info.duration = c.duration;
        const PlaylistItem item(QUrl::fromLocalFile(path), info);
        EXPECT_EQ(sizeAndBitrate(item), c.shown) << c.name;
    }
    // A folder in the file's place has no size to show.
    VideoFileInfo info;
    info.duration = 10.0;
    // A folder exists and may report a size of its own, so testing for existence alone would not
    // be enough here.
    EXPECT_EQ(sizeAndBitrate(PlaylistItem(QUrl::fromLocalFile(dir.path()), info)),
              (SizeAndBitrate{"\u2014", std::nullopt}));
}

}  // namespace
}  // namespace orvelo

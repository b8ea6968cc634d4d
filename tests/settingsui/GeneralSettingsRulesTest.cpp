// The General page's rules apart from its widgets: reading a quick-jump amount, showing it,
// the RAM slider's rounding and memory estimate, and how a project path is shown.

#include "settingsui/GeneralSettingsRules.h"
#include "settingsui/QuickJumpField.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

// Each text is split at the first colon, and the result is the left part times 60 plus the right
// part, where a part that can't be read counts as 0. So "2:75" gives 2 * 60 + 75 = 195, as seconds
// above 59 are allowed, and "-1:30" gives -60 + 30 = -30, because the sign belongs to the minutes
// alone.
TEST(QuickJumpParse, ReadsMinutesAndSecondsOrPlainSeconds) {
    const struct {
        const char* text;
        qint64 seconds;
    } cases[] = {
        {"90", 90},
        {"1:30", 90},
        {"2:75", 195},
        {":45", 45},
        {"1:", 1},         // one part: its value alone, not a minute
        {"1:2:3", 60},     // split at the first colon; "2:3" is no number
        {" 1 : 30 ", 90},  // blanks at both ends and around the colon
        {"\t1:30\t", 90},
        {"+90", 90},
        {"-5", -5},
        {"1:-30", 30},
        {"-1:30", -30},
        {"0", 0},
        {"abc", 0},
        {"", 0},
        {":", 0},
        {"   ", 0},
        {"1.5", 0},
        {"1e3", 0},
        {"+", 0},
        {"1\n", 0},                  // a line break is not a blank
        {"9223372036854775808", 0},  // past the largest integer
        {"\u0661\u0662", 0},         // digits of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The last row holds non-ASCII digits, so the text has to be decoded as UTF-8 to reach the
        // parser as those digits.
        EXPECT_EQ(QuickJumpField::parse(QString::fromUtf8(c.text)), c.seconds);
    }
}

// The minute counts themselves fit in 64 bits. It is the step to seconds that overflows:
// 999999999999999999 * 60 is about 6.0e19, past the limit of about 9.2e18. The result then stays
// at the limit on the side of the sign.
TEST(QuickJumpParse, HugeMinutesHoldAtTheLimitsInsteadOfWrapping) {
    EXPECT_EQ(QuickJumpField::parse(QStringLiteral("999999999999999999:0")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(QuickJumpField::parse(QStringLiteral("-999999999999999999:0")), std::numeric_limits<qint64>::min());
}

// Minutes don't roll over into hours, so 3600 shows as "60:00". A negative amount, which the
// parser can return, shows as "0:00".
TEST(QuickJumpFormat, ShowsWholeMinutesAndTwoDigitSeconds) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {1, "0:01"}, {90, "1:30"}, {195, "3:15"}, {3600, "60:00"}, {-5, "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(QuickJumpField::format(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// 4.5 must give 5, where rounding halves to even would give 4. Positions outside the range end at
// its nearer limit: 64.6 rounds to 65 and is held at 64, and -1.5 gives 4.
TEST(RamBufferSlider, RoundsToTheNearestFrameHalvesAwayFromZeroWithinFourToSixtyFour) {
    const struct {
        double position;
        qint64 frames;
    } cases[] = {{4.0, 4},   {4.4, 4}, {4.5, 5}, {5.5, 6},  {30.49, 30}, {63.5, 64},
                 {64.0, 64}, {3.5, 4}, {0.0, 4}, {-1.5, 4}, {64.6, 64},  {1000.0, 64}};
    for (const auto& c : cases) EXPECT_EQ(ramBufferFramesAt(c.position), c.frames) << c.position;
}

// Each frame counts as 4 MB at 1080p and 16 MB at UHD, so 30 frames give 120 and 480. The amounts
// of four and five digits matter most here, since locale-aware formatting could put a group
// separator into 1024 or 16000.
TEST(RamBufferFootprint, PlainDigitsWhateverTheLocale) {
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // at the end.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(ramBufferFootprintText(30), QStringLiteral("Memory: ~120 MB at 1080p · ~480 MB at UHD"));
        EXPECT_EQ(ramBufferFootprintText(64), QStringLiteral("Memory: ~256 MB at 1080p · ~1024 MB at UHD"));
        EXPECT_EQ(ramBufferFootprintText(1000), QStringLiteral("Memory: ~4000 MB at 1080p · ~16000 MB at UHD"));
    }
    // The default locale belongs to the whole process, so later tests would otherwise run with the
    // German one.
    QLocale::setDefault(before);
}

// A match on the leading characters alone isn't enough: "/home/alice" and "/home/al.orvelo" both
// begin with the home path but lie outside that folder. A missing path and an empty one both give
// the placeholder text.
TEST(HomeRelativePath, ShortensOnlyTheHomeFolderAndWhatLiesBelowIt) {
    const QString home = QStringLiteral("/home/al");
    const QString none = QStringLiteral("No project selected");
    const struct {
        std::optional<QString> path;
        QString shown;
    } cases[] = {
        {std::nullopt, none},
        {QString(), none},
        {QStringLiteral("/home/al"), QStringLiteral("~")},
        {QStringLiteral("/home/al/"), QStringLiteral("~/")},
        {QStringLiteral("/home/al/shows/a.orvelo"), QStringLiteral("~/shows/a.orvelo")},
        {QStringLiteral("/home/alice/x.orvelo"), QStringLiteral("/home/alice/x.orvelo")},
        {QStringLiteral("/home/al.orvelo"), QStringLiteral("/home/al.orvelo")},
        {QStringLiteral("/srv/home/al/a.orvelo"), QStringLiteral("/srv/home/al/a.orvelo")},
        {QStringLiteral("relative/a.orvelo"), QStringLiteral("relative/a.orvelo")},
    };
    for (const auto& c : cases) {
        // The first row has no path at all, so reading it needs a fallback.
        SCOPED_TRACE(c.path.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(homeRelativePath(c.path, home, none), c.shown);
    }
    // A home at the root would otherwise turn every path into "~…".
    EXPECT_EQ(homeRelativePath(QStringLiteral("/srv/a.orvelo"), QStringLiteral("/"), none),
              QStringLiteral("/srv/a.orvelo"));
}

// All extensions share one filter string, in the order given, and a repeated extension is listed
// once. With no extensions the JSON filter stands in, so the list has an entry even then.
TEST(ProjectNameFilters, OneFilterOfEveryExtensionCurrentFirstElseJson) {
    EXPECT_EQ(projectNameFilters({QStringLiteral("orvelo"), QStringLiteral("zkproj")}),
              QStringList{QStringLiteral("ORVELO projects (*.orvelo *.zkproj)")});
    EXPECT_EQ(projectNameFilters({QStringLiteral("orvelo"), QStringLiteral("orvelo")}),
              QStringList{QStringLiteral("ORVELO projects (*.orvelo)")});
    EXPECT_EQ(projectNameFilters({}), QStringList{QStringLiteral("JSON (*.json)")});
}

}  // namespace
}  // namespace orvelo

// The firing, media and health decisions as tables: when the external-display firing
// section is offered, the health rows' texts (printf-style, a full stop whatever the
// locale), the drift's colour, the "Timing" verdict by its ordered rules, and the copy text.

#include "syncui/BackupHealthRules.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace orvelo {
namespace {

// The kind is compared exactly, case included: "AJA" is not "aja" and gets the section, as does an
// empty kind.
TEST(BackupHealthRules, TheExternalDisplayFiringSectionIsOfferedForAnyKindButAjaAndDeckLink) {
    const struct {
        const char* kind;
        bool shown;
    } cases[] = {{"aja", false}, {"bmd", false}, {"display", true}, {"none", true}, {"", true}, {"AJA", true}};
    for (const auto& c : cases) EXPECT_EQ(firingSectionShown(QString::fromUtf8(c.kind)), c.shown) << c.kind;
}

TEST(BackupHealthRules, ClockTextsUseAFullStopWhateverTheLocale) {
    const QLocale before;
    // German writes a decimal comma, so a text formatted through the default locale would fail
    // every check below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Nanoseconds shown as milliseconds with a sign and two decimals: 1'234'567 / 1e6 = 1.234567,
    // so "+1.23 ms". Zero takes a plus too.
    EXPECT_EQ(clockOffsetText(true, 1'234'567), "+1.23 ms");
    EXPECT_EQ(clockOffsetText(true, -2'500'000), "-2.50 ms");
    EXPECT_EQ(clockOffsetText(true, 0), "+0.00 ms");
    // Without a measurement the offset passed in is ignored, however plausible it looks.
    EXPECT_EQ(clockOffsetText(false, 1'234'567), "syncing…");
    // A round trip carries no sign: 850'000 ns is "0.85 ms".
    EXPECT_EQ(probeRttText(850'000), "0.85 ms");
    EXPECT_EQ(probeRttText(0), "0.00 ms") << "a stopped clock";
    // The skew has one decimal, so -3.24 is shown as "-3.2".
    EXPECT_EQ(clockSkewText(-3.24), "-3.2 ppm");
    EXPECT_EQ(clockSkewText(2), "+2.0 ppm");
    EXPECT_EQ(playheadDriftFace(0, 0.4).text, "+0.40 frames");
    QLocale::setDefault(before);
}

TEST(BackupHealthRules, TheDriftShowsNoBeaconUntilOneArrivesAndTurnsOrangeBeyondOneAndAHalfFrames) {
    const struct {
        // Negative while no beacon has come; 0 already counts as one.
        double beaconAgeSec;
        double driftFrames;
        TonedText face;
    } cases[] = {
        {-1, 0, {"no beacon", Tone::secondary}},     {-1, 3, {"no beacon", Tone::orange}},
        {0, 1.5, {"+1.50 frames", Tone::secondary}}, {0, -1.5, {"-1.50 frames", Tone::secondary}},
        {0, 1.51, {"+1.51 frames", Tone::orange}},   {0, -2, {"-2.00 frames", Tone::orange}},
    };
    // The text and the colour are decided apart: the age picks "no beacon", the drift alone picks
    // the tone, so -1 with 3 frames is "no beacon" in orange. The limit is on the size of the
    // drift and is itself still allowed: 1.5 and -1.5 stay secondary, 1.51 and -2 turn orange.
    for (const auto& c : cases)
        EXPECT_EQ(playheadDriftFace(c.beaconAgeSec, c.driftFrames), c.face) << c.beaconAgeSec << " " << c.driftFrames;
}

TEST(BackupHealthRules, TimingIsDecidedByTheFirstRuleThatMatches) {
    // The order the rows hold to: differing output kinds, then an external display, then differing
    // formats between two locked machines, then both locked, then one lock missing, then none. The
    // first row is locked on both sides and still reports the kinds.
    const struct {
        const char* localKind;
        const char* peerKind;
        // "locked", alone or followed by a colon and the reference format: "locked:1080p25" names
        // 1080p25. "unlocked", "n/a" and an empty text all count as not locked.
        const char* localGenlock;
        const char* peerGenlock;
        const char* label;
        Tone tone;
    } cases[] = {
        {"bmd", "aja", "locked", "locked", "⚠ Output types differ (bmd vs aja) — synchronized firing disabled",
         Tone::orange},
        {"display", "display", "locked", "locked", "±1 frame (external display — genlock not applicable)",
         Tone::secondary},
        {"none", "", "n/a", "", "±1 frame (external display — genlock not applicable)", Tone::secondary},
        // No hello yet: the kinds do not differ.
        {"aja", "", "locked:1080p25", "locked:1080p25", "● Frame-locked — both machines genlocked", Tone::green},
        {"aja", "aja", "locked:1080p25", "locked:1080p25", "● Frame-locked — both machines genlocked", Tone::green},
        {"aja", "aja", "locked:1080p25", "locked:1080i50", "⚠ Reference formats differ (1080p25 vs 1080i50)",
         Tone::orange},
        // A machine that names no reference format is not a difference.
        {"bmd", "bmd", "locked", "locked:1080p25", "● Frame-locked — both machines genlocked", Tone::green},
        {"aja", "aja", "locked:1080p25", "unlocked", "⚠ Genlock missing on the Backup — ±1 frame", Tone::orange},
        {"aja", "aja", "locked", "n/a", "⚠ Genlock missing on the Backup — ±1 frame", Tone::orange},
        {"aja", "aja", "unlocked", "locked:720p50", "⚠ Genlock missing on this machine — ±1 frame", Tone::orange},
        {"aja", "aja", "unlocked", "n/a", "±1 frame — genlock house reference both machines for frame-lock",
         Tone::secondary},
        {"aja", "aja", "n/a", "", "±1 frame — genlock house reference both machines for frame-lock", Tone::secondary},
    };
    for (const auto& c : cases) {
        // This machine's genlock goes in as a function and the peer's as a plain text, so the
        // local one can be left unasked.
        const QString label = timingLabel(
            QString::fromUtf8(c.localKind), QString::fromUtf8(c.peerKind),
            [&c] { return QString::fromUtf8(c.localGenlock); }, QString::fromUtf8(c.peerGenlock));
        EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.localKind << " " << c.peerKind << " " << c.localGenlock;
        // The colour is worked out from the finished label alone, so rewording a label can change
        // its tone; the two have to be changed together.
        EXPECT_EQ(timingFace(label).tone, c.tone) << c.label;
    }
}

TEST(BackupHealthRules, TheLocalGenlockIsAskedOnlyWhenTheOutputKindsDoNotDecide) {
    int asked = 0;
    const auto genlock = [&asked] {
        ++asked;
        return QStringLiteral("locked");
    };
    // "bmd" against "aja" settles the verdict by the first rule, before any genlock matters.
    timingLabel("bmd", "aja", genlock, "locked");
    EXPECT_EQ(asked, 0);
    // Asked exactly once, though both the lock and the format are read from the answer.
    timingLabel("aja", "aja", genlock, "locked");
    EXPECT_EQ(asked, 1);
}

TEST(BackupHealthRules, TheCopyTextCountsFilesAndTruncatesTheFilesPercentage) {
    const struct {
        int done;
        int total;
        const char* name;
        // A fraction of the current file, cut and not rounded: 0.427 gives 42% and 0.999 gives
        // 99%, so 100% appears only at 1.0.
        double progress;
        const char* text;
    } cases[] = {
        {3, 10, "clip.mov", 0.427, "3/10 · clip.mov 42%"},
        {3, 10, "", 0.427, "3/10 ·  42%"},
        {0, 1, "a.mp4", 0.999, "0/1 · a.mp4 99%"},
        {9, 10, "last.mov", 1.0, "9/10 · last.mov 100%"},
    };
    // The running file is not added to the count, even at 100%: "9/10 · last.mov 100%". An empty
    // name leaves its two spaces in place.
    for (const auto& c : cases)
        EXPECT_EQ(mediaCopyText(c.done, c.total, QString::fromUtf8(c.name), c.progress), QString::fromUtf8(c.text));
}

TEST(BackupHealthRules, TheShowFolderRowSaysWhatHappensWhileNoneIsSet) {
    // An empty path is what counts as not set; a set path is shown unchanged.
    EXPECT_EQ(localShowFolderText({}), "Not set — files are found at the same path under this user's folder");
    EXPECT_EQ(localShowFolderText("/srv/show"), "/srv/show");
}

}  // namespace
}  // namespace orvelo

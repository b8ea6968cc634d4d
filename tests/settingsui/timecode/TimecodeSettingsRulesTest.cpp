// What the Timecode page derives without its widgets: its sections in order with the
// capability each needs, the footers with and without a device name, which controls take
// input, the level text and the slider's rounding, and the pickers' entries.

#include "settingsui/TimecodeSettingsRules.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace orvelo {
namespace {

using enum TimecodeSection;

// Each test calls plain functions with literal inputs and compares the results with a table
// written out in full, so a change to a text or a rounding rule has to be made in the table too.
// The parts join up as plain values: capabilities decide whether a section is available, and that
// flag then picks its footer and, together with the output's switch, which controls are enabled.
// Only the level test touches state shared by the process, the default locale, and it sets that
// again before it goes on.
TEST(TimecodeSections, ComeInThePagesOrderEachNeedingItsCapability) {
    // Comparing arrays checks the number of sections and their order together.
    EXPECT_EQ(kTimecodeSectionOrder, (std::array{sdiATC, analogLTCBNC, xlrLTC, sdiHANCLTC}));
    // The capability flags stand in the order SDI audio, LTC BNC, XLR LTC. Both SDI sections
    // therefore have the same first flag switched off.
    const struct {
        TimecodeSection section;
        const char* title;
        TimecodeCapabilities lacking;  // every capability but the one the section needs
    } cases[] = {
        {sdiATC, "SDI embedded (ATC)", {false, true, true}},
        {analogLTCBNC, "Analog LTC output (BNC)", {true, false, true}},
        {xlrLTC, "Analog LTC output (XLR + SDI audio)", {true, true, false}},
        {sdiHANCLTC, "LTC on SDI audio (channels 9–16)", {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(sectionTitle(c.section), QString::fromUtf8(c.title));
        // Default capabilities leave every section available, so nothing is greyed until a
        // capability is taken away.
        EXPECT_TRUE(sectionAvailable(c.section, {}));
        EXPECT_FALSE(sectionAvailable(c.section, c.lacking));
    }
    // A capability a section does not need leaves it available.
    EXPECT_TRUE(sectionAvailable(analogLTCBNC, {false, true, false}));
    // These calls leave on just the one flag the section needs. Together with the loop above they
    // show that the flag is both required and sufficient.
    EXPECT_TRUE(sectionAvailable(xlrLTC, {false, false, true}));
    EXPECT_TRUE(sectionAvailable(sdiATC, {true, false, false}));
}

TEST(TimecodeFooters, ExplainWhileAvailableAndNameTheDeviceWhenNot) {
    // The article belongs to the label: a name gets "the" before it, while an empty name gives a
    // phrase that needs none.
    EXPECT_EQ(attachedDeviceLabel({}), QStringLiteral("this output device"));
    EXPECT_EQ(attachedDeviceLabel(QStringLiteral("HDMI-1")), QStringLiteral("the HDMI-1"));

    const QString io = QStringLiteral("Io 4K Plus");
    // The device name matters only in the footers for a missing capability. The available XLR
    // footer is given an empty name and still mentions the Io 4K Plus, because that is fixed
    // wording and not the attached device.
    const struct {
        TimecodeSection section;
        bool available;
        QString device;
        const char* footer;
    } cases[] = {
        {sdiATC, true, io,
         "ATC / RP-188 travels inside the SDI signal's VANC space, so monitors and scopes read timecode directly from "
         "the wire without needing any audio channels."},
        {sdiATC, false, QStringLiteral("HDMI-1"),
         "Not available on the HDMI-1 — an external display carries no SDI signal to embed timecode into."},
        {sdiATC,
         false,
         {},
         "Not available on this output device — an external display carries no SDI signal to embed timecode into."},
        {analogLTCBNC, true, io, "The AJA / Blackmagic device's LTC BNC output is always on."},
        {analogLTCBNC, false, QStringLiteral("DeckLink Duo 2"),
         "Not available on the DeckLink Duo 2 — it has no dedicated analog LTC output. Use \"LTC on SDI audio\" "
         "below to feed LTC to downstream gear."},
        {xlrLTC,
         true,
         {},
         "The Io 4K Plus's breakout cable exposes 8 analog audio outputs, and each is a hardware mirror of the "
         "matching SDI embedded channel — so LTC written here comes out both on the chosen XLR and on SDI audio "
         "channel 1–8."},
        {xlrLTC, false, QStringLiteral("Kona 5"),
         "Not available on the Kona 5 — it has no analog breakout that LTC can be routed onto. Use \"LTC on SDI "
         "audio\" below instead."},
        {sdiHANCLTC, true, io,
         "Encodes LTC as an audio waveform on an SDI-only HANC channel (9–16). Level sets its amplitude."},
        {sdiHANCLTC,
         false,
         {},
         "Not available on this output device — an external display carries no SDI signal, so there are no embedded "
         "audio channels to write LTC onto. Use the OSC countdown (Settings → Countdown), or an SDI output device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footer);
        // The expected texts contain dashes and an arrow outside ASCII, so they have to be decoded
        // as UTF-8.
        EXPECT_EQ(sectionFooter(c.section, c.available, c.device), QString::fromUtf8(c.footer));
    }
}

TEST(TimecodeControls, TheToggleNeedsTheDeviceAndTheRowsAlsoTheOutputSwitchedOn) {
    // Covers all four combinations. In the expected pair the first flag is for the toggle, which
    // follows availability alone, and the second is for the rows, which need availability and the
    // output both.
    const struct {
        bool available, outputOn;
        SectionEnabling enabling;
    } cases[] = {
        {true, true, {true, true}},
        {true, false, {true, false}},   // output off: its source and level greyed, the toggle not
        {false, true, {false, false}},  // no device: everything greyed, whatever the toggle holds
        {false, false, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionEnabling(c.available, c.outputOn), c.enabling) << c.available << c.outputOn;
}

TEST(TimecodeLevels, ShowWholeDecibelsAndTheSliderStoresOnlyWholeOnesWithinRange) {
    // The text is rounded but not limited to the slider's range: -12.4 shows as -12, while -45
    // stays -45. Both -0.4 and -0.0 must lose their minus sign and show as 0.
    const struct {
        double level;
        const char* text;
    } texts[] = {{-6, "-6 dBFS"},  {0, "0 dBFS"},    {-30, "-30 dBFS"}, {-12.4, "-12 dBFS"},
                 {-0.4, "0 dBFS"}, {-0.0, "0 dBFS"}, {-45, "-45 dBFS"}};
    // Whatever the operator's number format, a full stop and no grouping.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto& t : texts) EXPECT_EQ(levelText(t.level), QString::fromLatin1(t.text)) << t.level;
    // The default locale belongs to the whole process, so it is put to the C locale for the tests
    // that run after this one.
    QLocale::setDefault(QLocale::c());

    // Halves go away from zero, so -6.5 gives -7 and -0.5 gives -1, while -0.4 gives 0. Results
    // are also kept within -30 to 0: -31 becomes -30 and 0.7 becomes 0.
    const struct {
        double slider, stored;
    } positions[] = {{-6, -6},     {-6.4, -6},   {-6.5, -7}, {-6.6, -7}, {-0.5, -1}, {-0.4, 0},
                     {-29.5, -30}, {-29.4, -29}, {-30, -30}, {0, 0},     {-31, -30}, {0.7, 0}};
    for (const auto& p : positions) {
        const double stored = roundedLevel(p.slider);
        EXPECT_EQ(stored, p.stored) << p.slider;
        // Negative zero compares equal to zero, so the check above cannot tell them apart, and
        // only the sign bit shows it.
        EXPECT_FALSE(std::signbit(stored) && stored == 0) << p.slider << ": stored as -0";
    }
}

TEST(TimecodePickers, OfferTheSourceAndTheChannelsEachOutputCanUse) {
    // The value behind each entry is what gets stored, so "Relative TC" has to carry true.
    EXPECT_EQ(timecodeSourceEntries(), (std::vector<PickerEntry>{{QStringLiteral("Embedded TC"), false},
                                                                 {QStringLiteral("Relative TC"), true}}));
    std::vector<PickerEntry> breakout, hanc;
    // Title and value both come from the real channel number, so the first HANC entry below
    // carries 9 and not its position.
    for (qint64 n = 1; n <= 8; ++n) breakout.push_back({QStringLiteral("Channel %1").arg(n), n});
    for (qint64 n = 9; n <= 16; ++n) hanc.push_back({QStringLiteral("Channel %1").arg(n), n});
    EXPECT_EQ(breakoutChannelEntries(), breakout);
    EXPECT_EQ(hancChannelEntries(), hanc);
}

}  // namespace
}  // namespace orvelo

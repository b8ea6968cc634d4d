// The device status bar's rules against the texts and limits they must show: the genlock
// rate classes at their edges, the fixed-format mismatch and its help, the status group's
// split and colours, the device indicator's three states, the fixed-output notice and the
// "SDI audio off" decision.

#include <gtest/gtest.h>

#include "mainwindow/GenlockMatch.h"
#include "mainwindow/column/DeviceStatusRules.h"
#include "mainwindow/column/GenlockStatusRules.h"

namespace orvelo {
namespace {

// Checks the rules that turn rates, settings and device state into the status bar's texts and
// tones, called as plain functions with no window or engine running. Where a rule has many
// branches, a table lists inputs beside hand-written results, and a loop traces each row so a
// failure names its case. The first two tests cover the rate rule and the mismatch verdict that
// follows the same whole and fractional split. The look test then passes that verdict in as a
// ready-made flag, so the wording and colours are checked apart from the arithmetic.
TEST(GenlockClassification, EdgesOfTheNearestStandardRate) {
    // A rate's class shows through the rates it locks with: 24 whole, 24 fractional, or none.
    struct Case {
        double rate;
        bool locksWith24;
        bool locksWith23976;
    };
    // The nearest standard rate decides the class. 23.98 is 0.02 from 24 but only about 0.004 from
    // 24000/1001 (23.976), so it is fractional; 23.99 is 0.01 from 24 and about 0.014 from 23.976,
    // so it is whole. 24.4 still counts as 24 because 0.4 is under the 0.5 limit, which itself is
    // excluded.
    const Case cases[] = {
        {24.5, false, false},                                            // 0.5 from both 24 and 25: no class
        {24.4, true, false},                                             // (24, whole)
        {23.98, false, true},                                            // (24, fractional)
        {23.99, true, false},                                            // nearer to 24 than to 24000/1001
        {0.01, false, false},                                            // not above 0.01
        {0, false, false},     {-24, false, false}, {27, false, false},  // 0.5 or more from every standard rate
        {119.88, false, true},  // (120, fractional) is a multiple of (24, fractional)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A rate with a class outside the 24 family, such as 25, would also answer false to both
        // questions, so a new row that is false twice needs a remark saying which of the two
        // reasons applies.
        EXPECT_EQ(genlockCompatible(c.rate, 24), c.locksWith24);
        EXPECT_EQ(genlockCompatible(c.rate, 24000.0 / 1001.0), c.locksWith23976);
    }
}

TEST(GenlockMismatchesFixed, OnlyAFixedCardOutputUnderAKnownIncompatibleReference) {
    struct Case {
        // The identifier's prefix matters: the display row is no mismatch although 25 against 24
        // is one in the last row, where the identifier is empty and is still treated as a card
        // output.
        const char* output;
        AJAOutputMode mode;
        AJAOutputFormat format;
        double reference;
        bool mismatch;
    };
    // A reference at twice the output rate still fits if both are whole or both fractional: 29.97
    // goes with 59.94 but not with 60, 25 with 50, and 23.976 with 47.952. A rate of 0.01 means
    // there is no reference and so nothing to mismatch, whereas 27 is a real reference that
    // belongs to no class and therefore always conflicts.
    const Case cases[] = {
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::uhd2160p2997, 59.94, false},
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::uhd2160p2997, 60, true},
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::hd1080p25, 50, false},
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::hd1080p25, 27, true},  // a reference without a class
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::uhd4320p2398, 47.952, false},
        {"aja:K5", AJAOutputMode::fixed, AJAOutputFormat::hd1080p24, 0.01, false},  // no reference
        {"display:7", AJAOutputMode::fixed, AJAOutputFormat::hd1080p24, 25, false},
        {"bmd:1", AJAOutputMode::followSource, AJAOutputFormat::hd1080p24, 25, false},
        {"", AJAOutputMode::fixed, AJAOutputFormat::hd1080p24, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output << " " << rawValue(c.format).toStdString() << " " << c.reference);
        EXPECT_EQ(genlockMismatchesFixed(QString::fromLatin1(c.output), c.mode, c.format, c.reference), c.mismatch);
    }
}

TEST(GenlockStatusLook, LockedSplitsAtTheColonAndAMismatchTurnsOrange) {
    // The doubled space after the colon and the one at the end are deliberate input: both parts
    // must come back trimmed.
    const GenlockStatusLook locked = genlockStatusLook(QStringLiteral("Locked:  External @ 1080p25 "), false, 25, 25);
    EXPECT_EQ(locked.label, QStringLiteral("Locked"));
    EXPECT_EQ(locked.value, QStringLiteral("External @ 1080p25"));
    EXPECT_EQ(locked.valueTone, Tone::green);
    EXPECT_EQ(locked.iconTone, Tone::secondary) << "the icon is never green";
    EXPECT_EQ(locked.help,
              QStringLiteral("Reference / genlock state. Reads the AJA device's reference register every second."));

    // Without a colon there is no label at all, not an empty one, and the whole text becomes the
    // value. The tone stays secondary because the text does not say locked.
    const GenlockStatusLook freeRun = genlockStatusLook(QStringLiteral("Freerun (no genlock)"), false, 0, 29.97);
    EXPECT_EQ(freeRun.label, std::nullopt);
    EXPECT_EQ(freeRun.value, QStringLiteral("Freerun (no genlock)"));
    EXPECT_EQ(freeRun.valueTone, Tone::secondary);

    // The help prints both rates with two decimals, so 60 reads 60.00 and 30000/1001, which is
    // 29.97003, reads 29.97.
    const GenlockStatusLook mismatch =
        genlockStatusLook(QStringLiteral("Locked: External @ 1080p60"), true, 60, 30000.0 / 1001.0);
    EXPECT_EQ(mismatch.valueTone, Tone::orange);
    EXPECT_EQ(mismatch.iconTone, Tone::orange);
    EXPECT_EQ(mismatch.help,
              QStringLiteral("Genlock rate (60.00) doesn't match the fixed output rate (29.97). The card will free-run "
                             "instead of locking — downstream gear that expects sync may drift."));
    EXPECT_EQ(genlockStatusLook(QStringLiteral("Unknown"), true, 27, 25).valueTone, Tone::orange)
        << "an unlocked text is orange too under a mismatch";
}

TEST(DeviceIndicator, ThreeStatesWithTheirTextsAndHelp) {
    // The fallback help, expected whenever a device is not ready and the error is absent or empty.
    const QString generic = QStringLiteral("Connect an AJA or Blackmagic device, or check Settings → Device.");
    struct Case {
        bool ready;
        std::optional<QString> name;
        std::optional<QString> error;
        DeviceIndicatorState state;
        QString symbol;
        QString shownName;
        QString status;
        Tone statusTone;
        QString help;
    };
    // Ready wins over everything, so the error in the second row is ignored. When not ready, a
    // non-empty name alone chooses formatError over noDevice: the fifth row has an empty error and
    // is still a format error, while the last has an error but an empty name and stays noDevice.
    // An empty name counts like a missing one, which is why both show "Output Device" when ready.
    const Case cases[] = {
        {true, QStringLiteral("Kona 5"), std::nullopt, DeviceIndicatorState::ready, "cable.connector", "Kona 5",
         "Ready", Tone::green, ""},
        {true, QString(), QStringLiteral("ignored"), DeviceIndicatorState::ready, "cable.connector", "Output Device",
         "Ready", Tone::green, ""},
        {true, std::nullopt, std::nullopt, DeviceIndicatorState::ready, "cable.connector", "Output Device", "Ready",
         Tone::green, ""},
        {false, QStringLiteral("Kona 5"), QStringLiteral("Format 8K not supported"), DeviceIndicatorState::formatError,
         "cable.connector.slash", "", "Format error", Tone::orange,
         "Format 8K not supported — full details in Settings → Device."},
        {false, QStringLiteral("Kona 5"), QString(), DeviceIndicatorState::formatError, "cable.connector.slash", "",
         "Format error", Tone::orange, generic},
        {false, std::nullopt, std::nullopt, DeviceIndicatorState::noDevice, "cable.connector.slash", "", "No device",
         Tone::secondary, generic},
        {false, QString(), QStringLiteral("No card found"), DeviceIndicatorState::noDevice, "cable.connector.slash", "",
         "No device", Tone::secondary, "No card found — full details in Settings → Device."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString() + " " + c.name.value_or("<none>").toStdString());
        const DeviceIndicator indicator = deviceIndicator(c.ready, c.name, c.error);
        EXPECT_EQ(indicator.state, c.state);
        EXPECT_EQ(indicator.symbol, c.symbol);
        // The symbol has only two tones, taken from readiness. A format error colours its status
        // text orange but leaves the symbol secondary.
        EXPECT_EQ(indicator.symbolTone, c.ready ? Tone::green : Tone::secondary);
        EXPECT_EQ(indicator.deviceName, c.shownName);
        EXPECT_EQ(indicator.statusText, c.status);
        EXPECT_EQ(indicator.statusTone, c.statusTone);
        EXPECT_EQ(indicator.statusHelp, c.help);
    }
}

TEST(FixedOutputNotice, ShownForAReadyCardInFixedModeOnly) {
    // All three conditions hold here, and each of the next three lines breaks just one of them:
    // the kind of output, readiness, then the mode.
    EXPECT_TRUE(showsFixedOutputNotice(AJAOutputMode::fixed, true, QStringLiteral("aja:K5")));
    EXPECT_FALSE(showsFixedOutputNotice(AJAOutputMode::fixed, true, QStringLiteral("display:12")));
    EXPECT_FALSE(showsFixedOutputNotice(AJAOutputMode::fixed, false, QStringLiteral("aja:K5")));
    EXPECT_FALSE(showsFixedOutputNotice(AJAOutputMode::followSource, true, QStringLiteral("aja:K5")));
    EXPECT_EQ(fixedOutputNoticeText(AJAOutputFormat::uhd2160p2997), QStringLiteral("Fixed UHD 2160p 29.97"));
    EXPECT_EQ(fixedOutputNoticeHelp(), QStringLiteral("Output Mode is Fixed — clips of other formats are spatially "
                                                      "scaled and rate-converted to this format. Change in Settings "
                                                      "→ Output."));
}

TEST(SdiAudioIsOff, TheLaunchArgumentWinsOverSettingsAndDevice) {
    const QStringList plain{QStringLiteral("orvelo")};
    // The first entry stands where Qt's argument list has the program name; the switch is the
    // second.
    const QStringList forced{QStringLiteral("orvelo"), QStringLiteral("-ORVELOShowSDIAudioOff")};
    const QString kona = QStringLiteral("Kona 5");
    // The base case: device audio off, an output that has SDI audio, and a device name. Each of
    // the next three lines changes one of these and expects false.
    EXPECT_TRUE(sdiAudioIsOff(plain, false, true, kona));
    EXPECT_FALSE(sdiAudioIsOff(plain, true, true, kona)) << "device audio on";
    EXPECT_FALSE(sdiAudioIsOff(plain, false, false, kona)) << "no SDI audio on this output";
    EXPECT_FALSE(sdiAudioIsOff(plain, false, true, QString())) << "nothing attached";
    // Here all three ordinary conditions say no, so only the launch argument can make the answer
    // true.
    EXPECT_TRUE(sdiAudioIsOff(forced, true, false, QString()));
}

}  // namespace
}  // namespace orvelo

// The shared navigation object: tab names read back from their raw texts, one-shot requests,
// capability values announced only on change, and the list of output formats the attached
// device accepts, built from the main window's format query.

#include "settings/SettingsNavigation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace orvelo {
namespace {

// Raw texts must match exactly. A title such as "General", another capitalisation as in
// "ajaoutput", a trailing space or an empty text all give nullopt, so a caller must handle the
// missing value and cannot pass a displayed title here.
TEST(SettingsNavigationEnums, AreReadFromTheirCaseNamesOnly) {
    EXPECT_EQ(fromRawValue<SettingsTab>(QStringLiteral("general")), SettingsTab::general);
    EXPECT_EQ(fromRawValue<SettingsTab>(QStringLiteral("ajaOutput")), SettingsTab::ajaOutput);
    EXPECT_EQ(fromRawValue<SettingsTab>(QStringLiteral("osc")), SettingsTab::osc);
    EXPECT_EQ(fromRawValue<HelpSubTab>(QStringLiteral("backupSetup")), HelpSubTab::backupSetup);
    EXPECT_EQ(fromRawValue<TimecodeSection>(QStringLiteral("analogLTCBNC")), TimecodeSection::analogLTCBNC);
    for (const char* text : {"Output", "API", "General", "GENERAL", "general ", "", "ajaoutput"})
        EXPECT_EQ(fromRawValue<SettingsTab>(QString::fromUtf8(text)), std::nullopt) << text;
    for (const char* text : {"Backup Setup", "Guide", "backupsetup"})
        EXPECT_EQ(fromRawValue<HelpSubTab>(QString::fromUtf8(text)), std::nullopt) << text;
    // The newline in "sdiATC\n" counts as part of the text, so a reader that trims its input or
    // matches only a prefix would fail here.
    for (const char* text : {"xlrltc", "SDI ATC", "sdiATC\n"})
        EXPECT_EQ(fromRawValue<TimecodeSection>(QString::fromUtf8(text)), std::nullopt) << text;
}

// A round trip over allCases: a case whose raw text is mistyped on one side, or shared with
// another case, does not come back as itself.
TEST(SettingsNavigationEnums, EveryCaseReadsBackFromItsRawValue) {
    for (const SettingsTab tab : allCases<SettingsTab>()) EXPECT_EQ(fromRawValue<SettingsTab>(rawValue(tab)), tab);
    for (const HelpSubTab sub : allCases<HelpSubTab>()) EXPECT_EQ(fromRawValue<HelpSubTab>(rawValue(sub)), sub);
    for (const TimecodeSection section : allCases<TimecodeSection>())
        EXPECT_EQ(fromRawValue<TimecodeSection>(rawValue(section)), section);
    // Titles are compared as one ordered list, so adding, renaming or moving a tab needs the same
    // change here.
    QStringList titles;
    for (const SettingsTab tab : allCases<SettingsTab>()) titles << title(tab);
    EXPECT_EQ(titles,
              (QStringList{"General", "Output", "Audio", "Timecode", "Countdown", "Backup", "Device", "API", "Help"}));
    QStringList subTitles;
    for (const HelpSubTab sub : allCases<HelpSubTab>()) subTitles << title(sub);
    EXPECT_EQ(subTitles, (QStringList{"Guide", "Keyboard", "API", "Backup Setup", "Logs"}));
}

// The second request for the same tab still counts because the consumer cleared the first one: the
// value goes device, none, device, none, and each step to device is a change.
TEST(SettingsNavigationRequests, TheSameRequestTwiceIsAnnouncedTwice) {
    SettingsNavigation navigation;
    QSignalSpy changes(&navigation, &SettingsNavigation::requestedTabChanged);
    int taken = 0;
    // A consumer as the Settings window is: it takes the request and clears it.
    QObject::connect(&navigation, &SettingsNavigation::requestedTabChanged, [&] {
        // Clearing the request inside the slot can raise the same signal again while this call is
        // still running. The guard ends that nested call, so taken counts requests and not
        // clearings.
        if (!navigation.requestedTab()) return;
        ++taken;
        navigation.setRequestedTab(std::nullopt);
    });
    navigation.setRequestedTab(SettingsTab::device);
    navigation.setRequestedTab(SettingsTab::device);
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(navigation.requestedTab(), std::nullopt);
}

TEST(SettingsNavigationCapabilities, AreAnnouncedOnlyWhenTheyChange) {
    // Member pointers let one loop body check the setter and getter of each flag, together with
    // the value a new object starts with.
    struct Case {
        const char* name;
        void (SettingsNavigation::*set)(bool);
        bool (SettingsNavigation::*get)() const;
        bool initial;
    };
    const Case cases[] = {
        {"LTC BNC", &SettingsNavigation::setDeviceSupportsLTCBNC, &SettingsNavigation::deviceSupportsLTCBNC, true},
        {"XLR LTC", &SettingsNavigation::setDeviceSupportsXLRLTC, &SettingsNavigation::deviceSupportsXLRLTC, true},
        {"SDI audio", &SettingsNavigation::setDeviceSupportsSDIAudio, &SettingsNavigation::deviceSupportsSDIAudio,
         true},
        {"keying", &SettingsNavigation::setDeviceSupportsKeying, &SettingsNavigation::deviceSupportsKeying, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object and spy for each flag keep the counts apart; the last row also shows that
        // keying starts off while the others start on.
        SettingsNavigation navigation;
        QSignalSpy changes(&navigation, &SettingsNavigation::deviceCapabilitiesChanged);
        EXPECT_EQ((navigation.*c.get)(), c.initial);
        (navigation.*c.set)(c.initial);
        // Writing the value already held announces nothing. Of the two flipped writes that follow,
        // the first is a change and the second repeats it, hence a count of 1.
        EXPECT_EQ(changes.count(), 0);
        (navigation.*c.set)(!c.initial);
        (navigation.*c.set)(!c.initial);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ((navigation.*c.get)(), !c.initial);
    }
    SettingsNavigation navigation;
    QSignalSpy changes(&navigation, &SettingsNavigation::deviceCapabilitiesChanged);
    // The device name shares the signal of the capability flags. A null name equals the initial
    // one and is silent, the first "Kona 5" is announced and the second is not, which makes 1.
    navigation.setAttachedDeviceName(QString());
    navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
    navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
    EXPECT_EQ(changes.count(), 1);
}

using Format = std::tuple<int, int, double>;

// A device answering the format query from a list of accepted formats, keeping every question.
struct ScriptedDevice {
    // Lookup compares the rates exactly as doubles: 23.976 matches only that literal, and
    // 24000/1001 would count as a different rate.
    std::set<Format> accepted;
    // Kept as a vector so that tests can see the order of the questions and any repeats.
    std::vector<Format> asked;

    // The handler holds a pointer to this object, so the device must stay in place for as long as
    // the navigation may still ask.
    void installIn(SettingsNavigation& navigation) {
        navigation.deviceFormatSupportHandler = [this](int width, int height, double fps) {
            asked.emplace_back(width, height, fps);
            return accepted.contains({width, height, fps});
        };
    }
};

// Rising order matters: the expected question list is built by walking this array.
constexpr double kRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
// The displayed form of kRates, to be changed along with it: 23.976 becomes "23.98", while whole
// rates carry no decimals.
const QString kEveryRate = QStringLiteral("23.98 · 24 · 25 · 29.97 · 30 · 50 · 59.94 · 60");

std::set<Format> everyRateAt(int width, int height) {
    std::set<Format> formats;
    for (const double fps : kRates) formats.emplace(width, height, fps);
    return formats;
}

std::set<Format> joined(std::initializer_list<std::set<Format>> parts) {
    std::set<Format> all;
    for (const auto& part : parts) all.insert(part.begin(), part.end());
    return all;
}

class SupportedFormats : public ::testing::Test {
protected:
    // Both members exist by the time this body runs, although device is declared after navigation.
    // The name is needed because a refresh with no attached device asks nothing.
    SupportedFormats() {
        device.installIn(navigation);
        navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
    }

    SettingsNavigation navigation;
    ScriptedDevice device;
};

// A family with no accepted rate gets no row, so 1080 and 8K can stand next to each other without
// 2160 between them.
TEST_F(SupportedFormats, RowsFollowTheFamiliesInOrderWithRisingRates) {
    const struct {
        const char* name;
        std::set<Format> accepted;
        QList<SupportedFormatRow> rows;
    } cases[] = {
        {"two 1080 rates", {{1920, 1080, 23.976}, {1920, 1080, 59.94}}, {{"1080p", "23.98 · 59.94"}}},
        {"every 1080 and 2160 rate",
         joined({everyRateAt(1920, 1080), everyRateAt(3840, 2160)}),
         {{"1080p", kEveryRate}, {"UHD 2160p", kEveryRate}}},
        {"an 8K rate and a 1080 rate, 2160 skipped",
         {{7680, 4320, 60}, {1920, 1080, 24}},
         {{"1080p", "24"}, {"8K 4320p", "60"}}},
        {"only UHD", {{3840, 2160, 29.97}, {3840, 2160, 25}}, {{"UHD 2160p", "25 · 29.97"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.accepted = c.accepted;
        // Each case uses the same device name, so without this clearing the refresh would keep the
        // rows of the case before and never ask about the new formats.
        navigation.clearSupportedFormats();
        navigation.refreshSupportedFormats();
        EXPECT_EQ(navigation.supportedFormatRows(), c.rows);
        EXPECT_EQ(navigation.supportedFormatsDevice(), QStringLiteral("Kona 5"));
    }
}

// Three families of eight rates make 24 questions. The device accepts nothing here, which shows
// that a rejection does not cut a family short.
TEST_F(SupportedFormats, ARebuildAsksEachOfTheTwentyFourFormatsOnceInFamilyOrder) {
    navigation.refreshSupportedFormats();
    std::vector<Format> expected;
    for (const auto& [width, height] : {std::pair{1920, 1080}, {3840, 2160}, {7680, 4320}})
        for (const double fps : kRates) expected.emplace_back(width, height, fps);
    EXPECT_EQ(device.asked, expected);
}

TEST_F(SupportedFormats, RowsBuiltForTheDeviceAreKeptUntilItsNameChanges) {
    device.accepted = everyRateAt(1920, 1080);
    navigation.refreshSupportedFormats();
    ASSERT_EQ(device.asked.size(), 24u);
    // Same name and non-empty rows: the refresh returns without a question, leaving the count at
    // 24.
    navigation.refreshSupportedFormats();
    EXPECT_EQ(device.asked.size(), 24u) << "built for this device already";

    navigation.setAttachedDeviceName(QStringLiteral("UltraStudio 4K Mini"));
    device.accepted = everyRateAt(3840, 2160);
    navigation.refreshSupportedFormats();
    // 48 is the first 24 plus one more rebuild, so changing the name asked nothing by itself; the
    // refresh did.
    EXPECT_EQ(device.asked.size(), 48u);
    EXPECT_EQ(navigation.supportedFormatRows(), (QList<SupportedFormatRow>{{"UHD 2160p", kEveryRate}}));
    EXPECT_EQ(navigation.supportedFormatsDevice(), QStringLiteral("UltraStudio 4K Mini"));
}

// The device name is recorded even when no row results, so the name alone cannot mark the list as
// built. The rows must also be non-empty, and the second refresh therefore asks 24 more.
TEST_F(SupportedFormats, ADeviceRejectingEveryFormatIsAskedAgainNextTime) {
    QSignalSpy published(&navigation, &SettingsNavigation::supportedFormatRowsChanged);
    navigation.refreshSupportedFormats();
    EXPECT_TRUE(navigation.supportedFormatRows().isEmpty());
    EXPECT_EQ(navigation.supportedFormatsDevice(), QStringLiteral("Kona 5"));
    EXPECT_EQ(published.count(), 1) << "the rows are written even when they stay empty";
    navigation.refreshSupportedFormats();
    EXPECT_EQ(device.asked.size(), 48u) << "an empty list is never taken as built";
}

// Each case removes one condition of a rebuild. A skipped refresh must leave the earlier rows and
// their device name as they were, not empty them.
TEST(SupportedFormatsSkipped, WithoutAnSdiDeviceOrBeforeTheQueryIsInstalled) {
    const struct {
        const char* name;
        QString deviceName;
        bool sdiAudio;
        bool handler;
    } cases[] = {
        {"no device attached", QString(), true, true},
        {"a device without SDI", QStringLiteral("Display"), false, true},
        {"no format query yet", QStringLiteral("Other card"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsNavigation navigation;
        ScriptedDevice device;
        device.accepted = everyRateAt(7680, 4320);
        device.installIn(navigation);
        // Rows are first built for this device, so that a refresh which wrongly clears the list
        // can be told from one that does nothing.
        navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
        navigation.refreshSupportedFormats();
        // Dropping the first 24 questions, and creating the spy only now, limits both checks to
        // the second refresh.
        device.asked.clear();
        QSignalSpy published(&navigation, &SettingsNavigation::supportedFormatRowsChanged);

        navigation.setAttachedDeviceName(c.deviceName);
        navigation.setDeviceSupportsSDIAudio(c.sdiAudio);
        // This case has a new device name and SDI audio, so the unset handler is the only thing
        // left to stop a rebuild.
        if (!c.handler) navigation.deviceFormatSupportHandler = nullptr;
        navigation.refreshSupportedFormats();
        EXPECT_TRUE(device.asked.empty());
        EXPECT_EQ(published.count(), 0);
        // The old "8K 4320p" row stays listed under "Kona 5" although another name, or none, is
        // now attached: changing the name does not drop rows.
        EXPECT_EQ(navigation.supportedFormatRows(), (QList<SupportedFormatRow>{{"8K 4320p", kEveryRate}}));
        EXPECT_EQ(navigation.supportedFormatsDevice(), QStringLiteral("Kona 5"));
    }
}

// Clearing does two separate things: it empties the rows, announced only if there were some, and
// it forgets the device name in either case.
TEST_F(SupportedFormats, ClearingEmptiesTheRowsOnceAndAlwaysForgetsTheDevice) {
    device.accepted = everyRateAt(1920, 1080);
    navigation.refreshSupportedFormats();
    QSignalSpy published(&navigation, &SettingsNavigation::supportedFormatRowsChanged);
    navigation.clearSupportedFormats();
    EXPECT_TRUE(navigation.supportedFormatRows().isEmpty());
    EXPECT_TRUE(navigation.supportedFormatsDevice().isEmpty());
    EXPECT_EQ(published.count(), 1);

    // Rebuilding with nothing accepted gives the state needed here: no rows, but a recorded device
    // name.
    device.accepted.clear();
    navigation.refreshSupportedFormats();
    ASSERT_EQ(navigation.supportedFormatsDevice(), QStringLiteral("Kona 5"));
    // Signals from the first clearing and from the rebuild are discarded, so the count below
    // belongs to the next clearing alone.
    published.clear();
    navigation.clearSupportedFormats();
    EXPECT_EQ(published.count(), 0) << "an empty list is not written again";
    EXPECT_TRUE(navigation.supportedFormatsDevice().isEmpty());
}

}  // namespace
}  // namespace orvelo

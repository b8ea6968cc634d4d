/*
 * Checks the plain functions that turn settings, network interfaces and audio devices into what
 * the OSC settings page shows and stores. Values built on the spot go in, and the results are
 * compared directly, in several tests through a table with one case per row. The tests share no
 * state, so they can run in any order. The picker functions return entries that pair a visible
 * label with the value behind it. For LTC inputs and channels, a stored choice that the devices no
 * longer offer still gets its entry, so showing the picker doesn't lose it.
 */
#include "settingsui/OSCSettingsRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Blanks at the ends and a plus sign are accepted, while a blank inside, a hexadecimal form or
// trailing letters make the whole text invalid. Invalid text gives no value instead of 0, so the
// caller can keep the port it has. The 20-digit row checks that an overflowing number is refused
// and doesn't wrap into the range.
TEST(OSCSettingsRules, PortTextIsTakenOnlyAsAWholeNumberWithinOneTo65535) {
    const struct {
        const char* text;
        std::optional<int> port;
    } cases[] = {
        {" 8018\t", 8018}, {"+9000", 9000},
        {"1", 1},          {"65535", 65535},
        {"0", {}},         {"-1", {}},
        {"65536", {}},     {"80a", {}},
        {"", {}},          {"   ", {}},
        {"+", {}},         {"8 018", {}},
        {"0x1F", {}},      {"99999999999999999999", {}},
        {"٨٠١٧", {}},  // Arabic-Indic digits
    };
    for (const auto& [text, port] : cases) EXPECT_EQ(parsePortText(QString::fromUtf8(text)), port) << text;
}

// Unlike typed text, a stored number out of range is moved to the nearer limit and not refused.
// The lower limit is 0 here, although 0 can't be typed as a port.
TEST(OSCSettingsRules, StoredPortsAreClampedForTheReceiver) {
    EXPECT_EQ(clampedPort(-5), 0);
    EXPECT_EQ(clampedPort(8017), 8017);
    EXPECT_EQ(clampedPort(70000), 65535);
}

TEST(OSCSettingsRules, TargetAddressPrefersTheStoredChoiceThenTheFirstNonLoopback) {
    const LocalNetworkInterface en0{QUuid::createUuid(), QStringLiteral("en0"), QStringLiteral("192.168.1.20")};
    const LocalNetworkInterface lo0{QUuid::createUuid(), QStringLiteral("lo0"), QStringLiteral("127.0.0.2")};
    const struct {
        QString stored;
        std::vector<LocalNetworkInterface> interfaces;
        QString expected;
    } cases[] = {
        {{}, {}, QStringLiteral("127.0.0.1")},
        {{}, {lo0}, QStringLiteral("127.0.0.2")},
        {{}, {lo0, en0}, QStringLiteral("192.168.1.20")},
        {QStringLiteral("10.0.0.9"), {en0, lo0}, QStringLiteral("10.0.0.9")},
    };
    for (const auto& [stored, interfaces, expected] : cases) EXPECT_EQ(targetIP(stored, interfaces), expected);
}

// Blanks are trimmed but slashes aren't: "/a/" goes between "/" and "/play" as it is and gives
// "//a//play". An empty prefix also drops its own slash, leaving "/play".
TEST(OSCSettingsRules, PrefixExampleIsTrimmedAndKeepsCase) {
    const struct {
        const char* prefix;
        const char* example;
    } cases[] = {
        {" orvelo ", "/orvelo/play"}, {"", "/play"}, {"  \t", "/play"}, {"Show", "/Show/play"}, {"/a/", "//a//play"}};
    for (const auto& [prefix, example] : cases) EXPECT_EQ(prefixExample(QString::fromUtf8(prefix)), example) << prefix;
}

// The blanks around the prefix are kept, so two prefixes that differ just in blanks give different
// snapshots.
TEST(OSCSettingsRules, SnapshotJoinsTheReceiverSettingsUntrimmed) {
    EXPECT_EQ(rxSnapshot(false, 8017, QStringLiteral("orvelo")), QStringLiteral("false|8017|orvelo"));
    EXPECT_EQ(rxSnapshot(true, 9000, QStringLiteral(" x ")), QStringLiteral("true|9000| x "));
}

// The level matters only in the last four rows, as the first two give no suffix whatever it is. At
// -119 dB the text is still "no audio", so the cases don't need the exact floor of -120. Audible
// levels are shown as whole numbers: -42.3 becomes -42.
TEST(OSCSettingsRules, LevelSuffixOnlyWhileCapturingWithoutLtc) {
    const struct {
        bool capturing;
        bool receiving;
        double peakDB;
        QString suffix;
    } cases[] = {
        {false, false, -40.0, {}},
        {true, true, -40.0, {}},
        {true, false, -120.0, QStringLiteral(" · no audio")},
        {true, false, -119.0, QStringLiteral(" · no audio")},
        {true, false, -60.4, QStringLiteral(" · in -60 dBFS")},
        {true, false, -42.3, QStringLiteral(" · in -42 dBFS")},
    };
    for (const auto& [capturing, receiving, peakDB, suffix] : cases)
        EXPECT_EQ(ltcLevelSuffix(capturing, receiving, peakDB), suffix) << peakDB;
}

// The readable name comes from the same function the entries are expected to use, so this test
// fixes how name and address are joined, not the name itself. The value behind "All interfaces" is
// empty.
TEST(OSCSettingsRules, InterfaceEntriesShowPrettyNameAndAddress) {
    const LocalNetworkInterface lo{QUuid::createUuid(), QStringLiteral("lo"), QStringLiteral("127.0.0.1")};
    const std::vector<PickerEntry> expected{
        {QStringLiteral("All interfaces"), QString()},
        {LocalNetworkInterface::prettyName(QStringLiteral("lo")) + QStringLiteral(" — 127.0.0.1"),
         QStringLiteral("127.0.0.1")},
    };
    EXPECT_EQ(interfacePickerEntries({lo}), expected);
}

TEST(OSCSettingsRules, InputEntriesKeepADisconnectedStoredDevice) {
    const QList<AudioDevice> devices{{QStringLiteral("a"), QStringLiteral("Desk"), 8}};
    const PickerEntry none{QStringLiteral("None"), QString()};
    const PickerEntry desk{QStringLiteral("Desk"), QStringLiteral("a")};
    // An empty stored identifier means no choice and adds nothing, and a stored device that is
    // present isn't listed twice. Only "gone" gets an extra entry, at the end, with its identifier
    // as the value.
    EXPECT_EQ(ltcInputPickerEntries(devices, {}), (std::vector<PickerEntry>{none, desk}));
    EXPECT_EQ(ltcInputPickerEntries(devices, QStringLiteral("a")), (std::vector<PickerEntry>{none, desk}));
    EXPECT_EQ(
        ltcInputPickerEntries(devices, QStringLiteral("gone")),
        (std::vector<PickerEntry>{none, desk, {QStringLiteral("(disconnected device)"), QStringLiteral("gone")}}));
}

TEST(OSCSettingsRules, ChannelEntriesFollowTheDeviceAndKeepAHigherStoredChannel) {
    const QList<AudioDevice> devices{{QStringLiteral("eight"), QStringLiteral("Eight"), 8},
                                     {QStringLiteral("none"), QStringLiteral("Odd"), 0}};
    // Reduces the entries to their channel numbers, where 0 stands for "Auto (loudest)".
    const auto values = [&](const QString& uid, qint64 stored) {
        std::vector<qint64> result;
        for (const PickerEntry& entry : ltcChannelPickerEntries(devices, uid, stored))
            result.push_back(entry.value.toLongLong());
        return result;
    };
    EXPECT_EQ(values(QStringLiteral("eight"), 0), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(values(QStringLiteral("eight"), 12), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12}));
    // An unknown device is offered two inputs. Stored channel 1 is already among them and adds
    // nothing, while 5 in the next check is appended after them.
    EXPECT_EQ(values(QStringLiteral("gone"), 1), (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(values(QStringLiteral("gone"), 5), (std::vector<qint64>{0, 1, 2, 5}));
    // A device that reports no inputs still gets "Input 1", so there is a channel to choose
    // besides the automatic one.
    EXPECT_EQ(values(QStringLiteral("none"), 0), (std::vector<qint64>{0, 1}));
    const std::vector<PickerEntry> entries = ltcChannelPickerEntries(devices, QStringLiteral("gone"), 0);
    EXPECT_EQ(entries.front().label, QStringLiteral("Auto (loudest)"));
    EXPECT_EQ(entries.back().label, QStringLiteral("Input 2"));
}

}  // namespace
}  // namespace orvelo

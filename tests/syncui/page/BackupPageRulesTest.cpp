// The Backup page's decisions as tables: the sections by state and their order, the
// interface picker's rows, the typed port and "Connect", and the "This machine" line.

#include "syncui/BackupPageRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using enum BackupPageSection;
using Sections = std::vector<BackupPageSection>;

// Each row gives the switch, the role, the link state and whether there is an error. The switch
// wins: when it is off, the role, the connected link and the error still leave the header alone.
// Without a role the discovery group follows, with one the pairing group. Media shows for the
// Backup only, health needs a connected link, and an error puts pairingFlow last.
TEST(BackupPageRules, SectionsFollowTheSwitchThePairingAndTheLink) {
    struct Case {
        const char* what;
        BackupPageState state;
        Sections expected;
    };
    const SyncLinkState connected = SyncLinkState::connected;
    const Case cases[] = {
        {"off, whatever else", {false, SyncRole::backup, connected, true}, {header}},
        {"on, unpaired",
         {true, std::nullopt, SyncLinkState::searching, false},
         {header, discovery, manualConnect, setupGuide}},
        {"on, unpaired, an error",
         {true, std::nullopt, SyncLinkState::searching, true},
         {header, discovery, manualConnect, setupGuide, pairingFlow}},
        {"Primary, connected",
         {true, SyncRole::primary, connected, false},
         {header, pairing, settingsSync, setupGuide, firing, health}},
        {"Backup, connected",
         {true, SyncRole::backup, connected, false},
         {header, pairing, settingsSync, setupGuide, firing, media, health}},
        {"Backup, lost, an error",
         {true, SyncRole::backup, SyncLinkState::lost, true},
         {header, pairing, settingsSync, setupGuide, firing, media, pairingFlow}},
        {"Primary, connecting",
         {true, SyncRole::primary, SyncLinkState::connecting, false},
         {header, pairing, settingsSync, setupGuide, firing}},
    };
    // Whole vectors are compared, so the right sections in the wrong order fail too.
    for (const Case& c : cases) EXPECT_EQ(backupPageSections(c.state), c.expected) << c.what;
}

TEST(BackupPageRules, TheInterfacePickerKeepsAStoredInterfaceThatIsGone) {
    const QList<SyncEngine::Interface> interfaces{{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.7"}};
    const std::vector<PickerEntry> listed{
        {"Any", QString()}, {"eth0 — 10.0.0.5", "eth0"}, {"wlan0 — 192.168.1.7", "wlan0"}};
    // Nothing stored and a stored interface that is present give the same rows; only an absent one
    // adds a row.
    EXPECT_EQ(syncInterfaceEntries(interfaces, {}), listed);
    EXPECT_EQ(syncInterfaceEntries(interfaces, "wlan0"), listed);
    std::vector<PickerEntry> withGone = listed;
    // The absent interface goes last. Only its label carries the note; the second field stays the
    // bare stored name.
    withGone.push_back({"eth9 (not present)", "eth9"});
    EXPECT_EQ(syncInterfaceEntries(interfaces, "eth9"), withGone);
    EXPECT_EQ(syncInterfaceEntries({}, {}), (std::vector<PickerEntry>{{"Any", QString()}}));
}

// An empty optional means unreadable, which keeps it apart from 0, a valid port. One plus sign and
// leading zeros are accepted; blanks on either side, a second plus and full-width digits are not.
// Large values must fail rather than wrap: 65536 cut to 16 bits would become 0, and the 20-digit
// number does not fit even 64 bits.
TEST(BackupPageRules, APortIsADecimalFrom0To65535ReadWhole) {
    const struct {
        QString text;
        std::optional<quint16> port;
    } cases[] = {
        {"42125", 42125},
        {"+42125", 42125},
        {"0", 0},
        {"65535", 65535},
        {"00042125", 42125},
        {"70000", {}},
        {"65536", {}},
        {"12a", {}},
        {" 42125", {}},
        {"42125 ", {}},
        {"", {}},
        {"+", {}},
        {"-1", {}},
        {"++1", {}},
        {"4 2", {}},
        {"１２", {}},
        {"99999999999999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseManualPort(c.text), c.port) << c.text.toStdString();
}

// A port counts as readable on the same terms as in the table above, so "0" is enough to connect.
// Blanks around the address are let through.
TEST(BackupPageRules, ConnectNeedsAnAddressAndAReadablePort) {
    EXPECT_TRUE(canConnect("192.168.1.20", "42125"));
    EXPECT_TRUE(canConnect(" 10.0.0.1 ", "+42125")) << "the address is the operator's, as typed";
    EXPECT_TRUE(canConnect("backup.local", "0"));
    EXPECT_FALSE(canConnect("", "42125"));
    EXPECT_FALSE(canConnect("192.168.1.20", ""));
    EXPECT_FALSE(canConnect("192.168.1.20", "70000"));
}

TEST(BackupPageRules, ThisMachineNamesTheAddressesTheOtherMachineDials) {
    const QList<SyncEngine::Interface> two{{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.7"}};
    const struct {
        const char* what;
        quint16 port;
        QString chosen;
        QList<SyncEngine::Interface> interfaces;
        QString text;
    } cases[] = {
        {"no listener comes first", 0, {}, {}, "not listening"},
        {"no listener, with interfaces", 0, "eth0", two, "not listening"},
        {"no interfaces", 42125, {}, {}, "no network"},
        {"no interface chosen", 42125, {}, two, "10.0.0.5 : 42125   192.168.1.7 : 42125"},
        {"the chosen one", 42125, "wlan0", two, "192.168.1.7 : 42125"},
        {"the chosen one is gone", 42126, "eth9", two, "10.0.0.5 : 42126   192.168.1.7 : 42126"},
    };
    for (const auto& c : cases) EXPECT_EQ(localAddressText(c.port, c.chosen, c.interfaces), c.text) << c.what;
}

}  // namespace
}  // namespace orvelo

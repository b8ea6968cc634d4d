/*
 * Checks how network address records become the list of local interfaces, and how interface names
 * are turned into readable ones. The ordering is tested on made-up records through fromRecords(),
 * which gives the same result on every machine, and then once on the real machine through
 * current(). The last tests cover the display names and what makes two entries equal.
 */
#include "remote/osc/LocalInterfaces.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(LocalInterfacesOrder, ListsUpIPv4AddressesWithLoopbackLast) {
    using Record = LocalInterfaces::AddressRecord;
    // The flags read up, loopback and IPv4, in that order. So eth1 drops out as down and fe80::1
    // as not IPv4, and six records remain.
    const std::vector<Record> records{
        {QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true, true, true},
        {QStringLiteral("wlan0"), QStringLiteral("192.168.1.20"), true, false, true},
        {QStringLiteral("eth1"), QStringLiteral("10.1.1.1"), false, false, true},
        {QStringLiteral("wlan0"), QStringLiteral("fe80::1"), true, false, false},
        {QStringLiteral("tun2"), QStringLiteral("10.0.0.5"), true, false, true},
        {QStringLiteral("eth0"), QStringLiteral("172.16.0.2"), true, false, true},
        {QStringLiteral("eth0"), QStringLiteral("172.16.0.3"), true, false, true},
        {QStringLiteral("aa-loop"), QStringLiteral("127.0.0.2"), true, true, true},
    };
    // Sorted by name within each group, but loopback outranks the name: aa-loop would come first
    // alphabetically and still follows wlan0.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("eth0"), QStringLiteral("172.16.0.2")},
        {QStringLiteral("eth0"), QStringLiteral("172.16.0.3")},
        {QStringLiteral("tun2"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("wlan0"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("aa-loop"), QStringLiteral("127.0.0.2")},
        {QStringLiteral("lo"), QStringLiteral("127.0.0.1")},
    };
    const std::vector<LocalNetworkInterface> listed = LocalInterfaces::fromRecords(records);
    // Fatal, as the loop indexes both lists by the same position.
    ASSERT_EQ(listed.size(), expected.size());
    QSet<QUuid> ids;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(std::pair(listed[i].name, listed[i].address), expected[i]);
        ids.insert(listed[i].id);
    }
    // The two eth0 entries must get separate ids too, so an id stands for an address entry, not
    // for an interface.
    EXPECT_EQ(ids.size(), static_cast<qsizetype>(listed.size()));
}

TEST(LocalInterfacesOrder, ThisMachineListsItsLoopbackLast) {
    const std::vector<LocalNetworkInterface> listed = LocalInterfaces::current();
    // Calling back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().address, QStringLiteral("127.0.0.1"));
}

TEST(LocalNetworkInterfaceNames, ReadLinuxInterfaceNames) {
    // Only the exact name lo is the loopback, and veth12ab is not taken for Ethernet; unrecognised
    // and empty names come back unchanged.
    const std::vector<std::pair<const char*, const char*>> rows{
        {"lo", "Loopback"},
        {"lo1", "lo1"},
        {"eth0", "Ethernet/Wi-Fi (eth0)"},
        {"enp3s0", "Ethernet/Wi-Fi (enp3s0)"},
        {"wlp2s0", "Ethernet/Wi-Fi (wlp2s0)"},
        {"tun0", "VPN tunnel (tun0)"},
        {"wg0", "VPN tunnel (wg0)"},
        {"br0", "Bridge (br0)"},
        {"virbr0", "Bridge (virbr0)"},
        {"docker0", "Bridge (docker0)"},
        {"veth12ab", "veth12ab"},
        {"", ""},
    };
    for (const auto& [name, pretty] : rows) {
        EXPECT_EQ(LocalNetworkInterface::prettyName(QString::fromLatin1(name)), QString::fromUtf8(pretty)) << name;
    }
}

TEST(LocalNetworkInterfaceNames, EqualityAndHashingTakeTheId) {
    const LocalNetworkInterface a{QUuid::createUuid(), QStringLiteral("eth0"), QStringLiteral("10.0.0.1")};
    LocalNetworkInterface b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Name and address still match, so only the id can make the two differ.
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

}  // namespace

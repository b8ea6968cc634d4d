// The Backup measures a Primary whose clock truly differs from its own: one side runs in a
// time namespace whose boot-time clock is seven seconds ahead of the machine's.

#include "ClockPeerProcess.h"
#include "SpawnedProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <iostream>

namespace orvelo {
namespace {

using test::ClockPeerProcess;
using test::ClockPeerReadings;
using test::kHealthySeconds;

// Has to stay equal to the seconds given to unshare in kAheadByShift: 7 s there is 7,000,000,000
// ns here.
constexpr std::int64_t kShiftNs = 7'000'000'000;
constexpr std::int64_t kToleranceNs = 2'000'000;

const QString kLoopback = QStringLiteral("127.0.0.1");
// A command prefix that the peer program is appended to. The caller of unshare doesn't enter the
// new time namespace itself, only its children do, hence --fork; --kill-child ends that child when
// unshare is killed, so no peer is left running.
const QStringList kAheadByShift{"unshare", "--time", "--boottime", "7", "--fork", "--kill-child"};

// Tries the same namespace with a harmless program, so a kernel or an unshare without support
// skips the test instead of failing it. An empty text means it can run.
std::string timeNamespaceUnavailableReason() {
    if (::geteuid() != 0) return "making a time namespace needs root";
    const test::CommandResult tried = test::runCommand({"unshare", "--time", "--boottime", "7", "--fork", "true"});
    if (tried.exitCode != 0) return "unshare --time does not work here: " + tried.output;
    return {};
}

struct ShiftedSide {
    const char* name;
    bool primaryAhead;
    std::int64_t expectedOffsetNs;  // Primary minus Backup
};

void PrintTo(const ShiftedSide& side, std::ostream* out) { *out << side.name; }

class ClockPeersTimeNamespace : public ::testing::TestWithParam<ShiftedSide> {};

TEST_P(ClockPeersTimeNamespace, TheBackupMeasuresTheShiftWithItsSign) {
    if (const std::string reason = timeNamespaceUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    const ShiftedSide side = GetParam();
    ClockPeerProcess primary(side.primaryAhead ? kAheadByShift : QStringList(), SyncRole::primary, kLoopback, 0);
    // The Primary has to be up first: it was given port 0, and the Backup needs the port the
    // system chose.
    const quint16 port = primary.waitForPort();
    ASSERT_NE(port, 0) << primary.errorOutput().toStdString();
    ClockPeerProcess backup(side.primaryAhead ? QStringList() : kAheadByShift, SyncRole::backup, kLoopback, port);

    ASSERT_TRUE(backup.waitForReadings([](const ClockPeerReadings& r) { return r.healthy; }, kHealthySeconds))
        << backup.errorOutput().toStdString();
    const ClockPeerReadings healthy = backup.latest();
    // A wrong sign can't pass: +7 s measured where -7 s is expected is 14 s off.
    EXPECT_LT(std::abs(healthy.offsetNs - side.expectedOffsetNs), kToleranceNs) << healthy.offsetNs;
    EXPECT_GE(healthy.sampleCount, 2);
    EXPECT_LT(healthy.rttNs, 10'000'000);
    std::cout << side.name << ": offset " << healthy.offsetNs << " ns, rtt " << healthy.rttNs << " ns\n";
}

INSTANTIATE_TEST_SUITE_P(OneSideAhead, ClockPeersTimeNamespace,
                         ::testing::Values(ShiftedSide{"BackupAhead", false, -kShiftNs},
                                           ShiftedSide{"PrimaryAhead", true, kShiftNs}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelo

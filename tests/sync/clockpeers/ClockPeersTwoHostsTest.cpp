// The two sides on two hosts of one link, with the link's delays set by netem: the offset
// takes half of a one-way delay as clock difference, a round trip of 10 ms or more is never
// healthy and one of 50 ms or more gives no sample at all.

#include "ClockPeerProcess.h"
#include "SpawnedProcess.h"
#include "TwoHostNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace orvelo {
namespace {

using test::ClockPeerProcess;
using test::ClockPeerReadings;
using test::kHealthySeconds;
using test::TwoHostNetwork;
using Host = TwoHostNetwork::Host;

constexpr std::int64_t kMs = 1'000'000;

// The two sides of one measurement, made afresh for each delay: each run starts its
// samples, its smoothing and its sequence numbers over.
struct ClockPair {
    std::unique_ptr<ClockPeerProcess> primary;
    std::unique_ptr<ClockPeerProcess> backup;
};

class ClockPeersTwoHosts : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = TwoHostNetwork::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
        if (!test::programInstalled("tc")) GTEST_SKIP() << "not installed: tc (iproute2)";
        network_ = std::make_unique<TwoHostNetwork>();
        ASSERT_TRUE(network_->isRunning()) << network_->failure();
    }

    // Why the link's delays cannot be set here; empty when they can.
    std::string netemUnavailableReason() {
        const test::CommandResult tried = setDelay(Host::b, 0);
        if (tried.exitCode != 0) return "the kernel offers no netem queueing: " + tried.output;
        return {};
    }

    // Delays every datagram the host sends by that many milliseconds.
    test::CommandResult setDelay(Host host, int milliseconds) {
        std::vector<std::string> command = network_->commandOn(host);
        command.insert(command.end(), {"tc", "qdisc", "replace", "dev", TwoHostNetwork::interfaceName(host), "root",
                                       "netem", "delay", std::to_string(milliseconds) + "ms"});
        return test::runCommand(command);
    }

    void expectDelay(Host host, int milliseconds) {
        const test::CommandResult result = setDelay(host, milliseconds);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    QStringList commandOn(Host host) const {
        QStringList words;
        for (const std::string& word : network_->commandOn(host)) words << QString::fromStdString(word);
        return words;
    }

    // The Primary on host A, the Backup probing it from host B.
    ClockPair startPair() {
        ClockPair pair;
        pair.primary = std::make_unique<ClockPeerProcess>(commandOn(Host::a), SyncRole::primary,
                                                          QString::fromStdString(TwoHostNetwork::address(Host::b)), 0);
        const quint16 port = pair.primary->waitForPort();
        EXPECT_NE(port, 0) << pair.primary->errorOutput().toStdString();
        pair.backup = std::make_unique<ClockPeerProcess>(
            commandOn(Host::b), SyncRole::backup, QString::fromStdString(TwoHostNetwork::address(Host::a)), port);
        return pair;
    }

    ClockPeerReadings healthyReadings(const char* phase) {
        ClockPair pair = startPair();
        const bool healthy =
            pair.backup->waitForReadings([](const ClockPeerReadings& r) { return r.healthy; }, kHealthySeconds);
        EXPECT_TRUE(healthy) << phase << ": " << pair.backup->errorOutput().toStdString();
        const ClockPeerReadings readings = pair.backup->latest();
        std::cout << phase << ": offset " << readings.offsetNs << " ns, rtt " << readings.rttNs << " ns\n";
        return readings;
    }

    std::unique_ptr<TwoHostNetwork> network_;
};

TEST_F(ClockPeersTwoHosts, TwoHostsWithOneClockMeasureNoOffset) {
    const ClockPeerReadings even = healthyReadings("no delay");
    EXPECT_LT(std::abs(even.offsetNs), 2 * kMs);
}

TEST_F(ClockPeersTwoHosts, AOneWayDelayMovesTheOffsetByHalfOfIt) {
    if (const std::string reason = netemUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    // Only the probes wait: the Primary stamps them 4 ms late and seems 2 ms ahead.
    expectDelay(Host::b, 4);
    const ClockPeerReadings uneven = healthyReadings("probes 4 ms late");
    EXPECT_LT(std::abs(uneven.offsetNs - 2 * kMs), 1 * kMs);
    EXPECT_GE(uneven.rttNs, 4 * kMs);
}

TEST_F(ClockPeersTwoHosts, ARoundTripOfTenMillisecondsIsNeverHealthy) {
    if (const std::string reason = netemUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    expectDelay(Host::a, 6);
    expectDelay(Host::b, 6);
    ClockPair pair = startPair();
    ASSERT_TRUE(pair.backup->waitForReadings([](const ClockPeerReadings& r) { return r.sampleCount >= 3; },
                                             kHealthySeconds + 4))
        << pair.backup->errorOutput().toStdString();
    for (const ClockPeerReadings& readings : pair.backup->published()) {
        EXPECT_FALSE(readings.healthy) << "rtt " << readings.rttNs;
        if (readings.sampleCount > 0) {
            EXPECT_GE(readings.rttNs, 12 * kMs);
        }
    }
    std::cout << "6 ms each way: offset " << pair.backup->latest().offsetNs << " ns, rtt "
              << pair.backup->latest().rttNs << " ns\n";
}

TEST_F(ClockPeersTwoHosts, ARoundTripOfFiftyMillisecondsGivesNoSample) {
    if (const std::string reason = netemUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    expectDelay(Host::a, 30);
    expectDelay(Host::b, 30);
    ClockPair pair = startPair();
    // Two bursts' time: the first begins 0.3 s after the start and each takes about a second.
    ASSERT_TRUE(pair.backup->keepReadingFor(10)) << pair.backup->errorOutput().toStdString();
    for (const ClockPeerReadings& readings : pair.backup->published()) EXPECT_EQ(readings.sampleCount, 0);
}

}  // namespace
}  // namespace orvelo

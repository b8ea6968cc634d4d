#pragma once

// One running side of the clock channel in a process of its own (orvelo_sync_clock_peer),
// read through the lines it prints: the Primary's bound port and every published change.

#include "sync/model/SyncRole.h"

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvelo::test {

// How long a Backup may take to become healthy: two bursts four seconds apart, and room for a
// loaded machine.
inline constexpr int kHealthySeconds = 30;

struct ClockPeerReadings {
    std::int64_t offsetNs = 0;
    std::int64_t rttNs = 0;
    bool healthy = false;
    int sampleCount = 0;
};

class ClockPeerProcess {
public:
    // Runs the program, after the command prefix (such as entering a namespace), keyed with
    // the secret both sides share. Listen port 0: the system chooses.
    ClockPeerProcess(const QStringList& commandPrefix, SyncRole role, const QString& peerHost, quint16 peerPort);
    // Closes its standard input, which ends it; kills it if it lingers.
    ~ClockPeerProcess();
    ClockPeerProcess(const ClockPeerProcess&) = delete;
    ClockPeerProcess& operator=(const ClockPeerProcess&) = delete;

    // The Primary's bound port, 0 when none came within the patience.
    quint16 waitForPort();
    // Reads lines until the condition holds on the latest readings, or the time runs out.
    bool waitForReadings(const std::function<bool(const ClockPeerReadings&)>& condition, int seconds);
    // Reads whatever came within the time; false when the program ended.
    bool keepReadingFor(int seconds);

    const ClockPeerReadings& latest() const { return published_.back(); }
    // Every published change so far, oldest first (an all-zero entry stands for the start).
    const std::vector<ClockPeerReadings>& published() const { return published_; }
    // Its standard error so far, for failure messages.
    QString errorOutput();

private:
    bool waitFor(const std::function<bool()>& condition, int seconds);
    void readLines();

    QProcess process_;
    quint16 port_ = 0;
    std::vector<ClockPeerReadings> published_{ClockPeerReadings{}};
    QByteArray errors_;
};

}  // namespace orvelo::test

/*
 * Runs one side of the clock channel as a child process and gathers what it prints. Output is read
 * only while a caller waits: the waiting methods share one loop that sorts lines into a port or a
 * published reading, then tests the caller's condition. Wait for a Primary's port before giving it
 * to a Backup.
 */
#include "ClockPeerProcess.h"

#include "Patience.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvelo::test {
namespace {

const QString kSecretHex = QStringLiteral("6f70ee7f42090c790829d337fd4f02e5f5a1f4b15f6f069f4260f07d25b5ee64");

}  // namespace

// The prefix, if given, becomes the program and the peer's path one of its arguments. start()
// takes the list by reference, so it sees it after takeFirst() has removed the program.
ClockPeerProcess::ClockPeerProcess(const QStringList& commandPrefix, SyncRole role, const QString& peerHost,
                                   quint16 peerPort) {
    QStringList command = commandPrefix;
    command << QStringLiteral(ORVELO_SYNC_CLOCK_PEER) << rawValue(role) << kSecretHex << peerHost
            << QString::number(peerPort) << QStringLiteral("0");
    process_.start(command.takeFirst(), command);
    process_.waitForStarted(kPatienceMs);
}

ClockPeerProcess::~ClockPeerProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    // The peer quits when its input closes; kill() is for one that has not ended after five
    // seconds.
    process_.closeWriteChannel();
    if (process_.waitForFinished(5000)) return;
    process_.kill();
    process_.waitForFinished(5000);
}

// Returns 0 if no port was printed in time.
quint16 ClockPeerProcess::waitForPort() {
    waitFor([this] { return port_ != 0; }, kPatienceMs / 1000);
    return port_;
}

bool ClockPeerProcess::waitForReadings(const std::function<bool(const ClockPeerReadings&)>& condition, int seconds) {
    return waitFor([&] { return condition(latest()); }, seconds);
}

// The condition is never met, so this reads for the whole time unless the process ends.
bool ClockPeerProcess::keepReadingFor(int seconds) {
    waitFor([] { return false; }, seconds);
    return process_.state() != QProcess::NotRunning;
}

QString ClockPeerProcess::errorOutput() {
    errors_ += process_.readAllStandardError();
    return QString::fromUtf8(errors_);
}

bool ClockPeerProcess::waitFor(const std::function<bool()>& condition, int seconds) {
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (true) {
        // Reading and testing come before the exit checks, so output left by a finished process
        // still counts.
        readLines();
        if (condition()) return true;
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(50);
    }
}

void ClockPeerProcess::readLines() {
    errors_ += process_.readAllStandardError();
    // Takes whole lines only; a partial one stays buffered for the next call.
    while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            port_ = line.mid(5).toUShort();
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        published_.push_back({object.value("offsetNs").toInteger(), object.value("rttNs").toInteger(),
                              object.value("healthy").toBool(), object.value("sampleCount").toInt()});
    }
}

}  // namespace orvelo::test

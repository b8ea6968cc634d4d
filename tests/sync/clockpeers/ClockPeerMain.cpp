// One side of the clock channel as its own process, for tests that put the two machines in
// different namespaces: the Primary answers, the Backup measures.
//
// Arguments: primary|backup <secret hex> <peer host> <peer port> <listen port>
// Standard output: "PORT <n>" once the Primary's port is bound, then one JSON line per
// published change ({"offsetNs", "rttNs", "healthy", "sampleCount"}). It ends when its
// standard input closes.

#include "sync/SyncClock.h"
#include "sync/model/SyncRole.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <unistd.h>
#include <cstdio>

namespace orvelo {
namespace {

void printLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray readingsLine(const SyncClock& clock) {
    const QJsonObject readings{{"offsetNs", qint64(clock.offsetNs())},
                               {"rttNs", qint64(clock.rttNs())},
                               {"healthy", clock.healthy()},
                               {"sampleCount", clock.sampleCount()}};
    return QJsonDocument(readings).toJson(QJsonDocument::Compact);
}

}  // namespace
}  // namespace orvelo

int main(int argc, char* argv[]) {
    using namespace orvelo;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const std::optional<SyncRole> role = syncRoleFromRawValue(arguments.value(1));
    const QByteArray secret = QByteArray::fromHex(arguments.value(2).toLatin1());
    bool portsRead = false;
    const quint16 peerPort = arguments.value(4).toUShort(&portsRead);
    const quint16 listenPort = portsRead ? arguments.value(5).toUShort(&portsRead) : 0;
    if (arguments.size() != 6 || !role || secret.isEmpty() || !portsRead) {
        std::fputs("usage: orvelo_sync_clock_peer primary|backup <secret hex> <peer host> <peer port> <listen port>\n",
                   stderr);
        return 2;
    }

    SyncClock clock;
    // Called on the clock's thread when the Primary's listener is ready; printed from the main
    // thread so that lines never interleave.
    const auto announcePort = [&clock] {
        QMetaObject::invokeMethod(qApp, [&clock] { printLine("PORT " + QByteArray::number(clock.boundPort())); });
    };
    clock.setServices({announcePort, [](const QString&) { return std::optional<QHostAddress>(); }, listenPort});
    clock.setLinkSecret(secret);
    QObject::connect(&clock, &SyncClock::changed, [&clock] { printLine(readingsLine(clock)); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });

    clock.start(*role, arguments.value(3), peerPort, QString());
    return app.exec();
}

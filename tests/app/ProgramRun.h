#pragma once

// The real program, started by a test on the offscreen platform with its own home and
// configuration folders, its standard error read as it goes.
#include "Patience.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orvelo::test {

class ProgramRun {
public:
    explicit ProgramRun(const QTemporaryDir& home, int instance) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", home.path());  // private (0700), as the platform expects
        environment.insert("ZK_SYNC_INSTANCE", QString::number(instance));
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~ProgramRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kPatienceMs);
        }
    }
    void start(const QStringList& arguments) { process.start(QStringLiteral(ORVELO_EXECUTABLE), arguments); }
    // Reads standard error until a line with the text appears or the time is up.
    bool waitForLine(const QString& text, int timeoutMs = kPatienceMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            output += QString::fromUtf8(process.readAllStandardError());
            if (output.contains(text)) return true;
            process.waitForReadyRead(100);
        }
        return false;
    }
    QProcess process;
    QString output;
};

}  // namespace orvelo::test

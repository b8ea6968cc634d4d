/*
 * Starts the harness program as a child process and talks to it over its pipes. Commands go out as
 * text lines, and the JSON lines that come back are sorted into the latest state, the log lines
 * and the question codes. Nothing is read in the background: the stored values change only while
 * one of the wait methods runs, since each of them ends in waitFor, which calls readLines.
 */
#include "HarnessProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

namespace orvelo::test {

HarnessProcess::HarnessProcess(const QString& name, const QProcessEnvironment& environment,
                               const QStringList& commandPrefix) {
    process_.setProcessEnvironment(environment);
    // Only standard error is passed through to the test's own; standard output stays a pipe for
    // readLines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = commandPrefix;
    command << QStringLiteral(ORVELO_SYNC_HARNESS) << name;
    // The first word is the program: the harness itself, or the prefix's first word when there is
    // one. The list is passed by reference, so start sees it without that word whichever argument
    // is evaluated first.
    process_.start(command.takeFirst(), command);
    process_.waitForStarted(10000);
}

HarnessProcess::~HarnessProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    send(QStringLiteral("quit"));
    if (!process_.waitForFinished(5000)) kill();
}

void HarnessProcess::send(const QString& command) {
    process_.write((command + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(2000);
}

void HarnessProcess::kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

// Takes whole lines only; a partial one stays in the process's buffer for the next call. A line
// that is not a JSON object yields an empty event and is dropped.
void HarnessProcess::readLines() {
    while (process_.canReadLine()) {
        const QJsonObject line = QJsonDocument::fromJson(process_.readLine()).object();
        const QString event = line.value(QStringLiteral("event")).toString();
        if (event == QStringLiteral("state"))
            state_ = line;
        else if (event == QStringLiteral("log"))
            logLines_ << line.value(QStringLiteral("line")).toString();
        else if (event == QStringLiteral("ask"))
            questions_ << line.value(QStringLiteral("code")).toString();
    }
}

// The condition is tested before the deadline, so something already received passes at once, and
// output that came with the process's exit is still read and tested.
bool HarnessProcess::waitFor(const std::function<bool()>& condition, int seconds) {
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (true) {
        readLines();
        if (condition()) return true;
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(50);
    }
}

bool HarnessProcess::waitForState(const std::function<bool(const QJsonObject&)>& condition, int seconds) {
    return waitFor([&] { return condition(state_); }, seconds);
}

bool HarnessProcess::waitForLinkState(const QString& linkState, int seconds) {
    return waitForState([&](const QJsonObject& state) { return state.value("linkState").toString() == linkState; },
                        seconds);
}

bool HarnessProcess::waitForLog(const QString& text, int seconds) {
    return waitFor(
        [&] {
            return std::any_of(logLines_.begin(), logLines_.end(),
                               [&](const QString& line) { return line.contains(text); });
        },
        seconds);
}

QString HarnessProcess::waitForQuestion(int seconds) {
    const qsizetype before = questions_.size();
    if (!waitFor([&] { return questions_.size() > before; }, seconds)) return {};
    return questions_.last();
}

QProcessEnvironment harnessEnvironment(const QString& home, int instance, const QString& systemBus) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Removed, not just left unset, because the copied system environment may already hold it.
    if (instance >= 2)
        environment.insert(QStringLiteral("ZK_SYNC_INSTANCE"), QString::number(instance));
    else
        environment.remove(QStringLiteral("ZK_SYNC_INSTANCE"));
    // Without a bus given, the address names a path inside the test's home, so the harness does
    // not reach the machine's real system bus.
    environment.insert(
        QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
        systemBus.isEmpty() ? QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus") : systemBus);
    return environment;
}

}  // namespace orvelo::test

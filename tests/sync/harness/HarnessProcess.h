#pragma once

// One running copy of the sync harness, driven by command lines and read through the JSON
// lines it writes: its latest published state, the questions its operator is asked and its
// log lines.

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

namespace orvelo::test {

class HarnessProcess {
public:
    // Runs the harness, or the command prefix before it (such as entering a network namespace).
    HarnessProcess(const QString& name, const QProcessEnvironment& environment, const QStringList& commandPrefix = {});
    ~HarnessProcess();

    void send(const QString& command);
    // Ends the process at once, as a crash or a pulled plug would.
    void kill();

    // Reads lines until the condition holds on the latest state, or the patience runs out.
    bool waitForState(const std::function<bool(const QJsonObject&)>& condition, int seconds = 20);
    bool waitForLinkState(const QString& linkState, int seconds = 20);
    // Waits for a log line that contains the text.
    bool waitForLog(const QString& text, int seconds = 20);
    // Waits for the operator's question; returns its code, empty when none came.
    QString waitForQuestion(int seconds = 20);

    const QJsonObject& state() const { return state_; }
    const QStringList& logLines() const { return logLines_; }

private:
    bool waitFor(const std::function<bool()>& condition, int seconds);
    void readLines();

    QProcess process_;
    QJsonObject state_;
    QStringList logLines_;
    QStringList questions_;
};

// The environment of a harness on this machine: its own home (so its own settings and
// pairing file), an instance number, and a system bus address (an empty one: no discovery
// service at all).
QProcessEnvironment harnessEnvironment(const QString& home, int instance, const QString& systemBus);

}  // namespace orvelo::test

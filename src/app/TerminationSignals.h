#pragma once

// SIGTERM, SIGINT and SIGHUP end the application the way a desktop logout does: the quit
// check asks the operator about unsaved work, the output stays up until the answer, and the
// devices are released on the ordinary way out. A signal handler may do almost nothing, so
// it only writes the signal's number into a pipe that the main thread's loop watches.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace orvelo {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // From now on each of the three signals runs quitRequest on this (the main) thread. One
    // object at a time catches them; it gives the previous handlers back as it goes.
    explicit TerminationSignals(std::function<void()> quitRequest, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made: the signals then keep their default action.
    bool isCatching() const { return notifier_ != nullptr; }

private:
    void readSignals();

    std::function<void()> quitRequest_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    // A signal that comes while the quit question is open does not ask a second time.
    bool asking_ = false;
};

}  // namespace orvelo

/*
 * Turns termination signals into a quit request made from the event loop. The handler writes each
 * signal's number as one byte into a pipe; a socket notifier on the reading end wakes
 * readSignals(), which drains the pipe, logs what came and calls quitRequest_. The writing end
 * sits in a process-wide atomic because a signal handler receives no object pointer.
 */
#include "app/TerminationSignals.h"

#include "log/Log.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace orvelo {
namespace {

struct CaughtSignal {
    int number;
    const char* name;
};
// The header's previous_ saves one action per entry here, matched by index, so a longer list needs
// a larger array there too.
constexpr CaughtSignal kCaught[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The pipe's writing end, read by the handler: a lock-free atomic is safe there.
std::atomic<int> wakeDescriptor{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void writeSignalNumber(int number) {
    // write() may change errno while the interrupted code is about to read it, so the handler puts
    // the old value back.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    const int descriptor = wakeDescriptor.load(std::memory_order_relaxed);
    // A full pipe already holds a signal that the main thread has yet to read.
    if (descriptor >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

std::string signalName(int number) {
    for (const CaughtSignal& caught : kCaught)
        if (caught.number == number) return caught.name;
    return "signal " + std::to_string(number);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> quitRequest, QObject* parent)
    : QObject(parent), quitRequest_(std::move(quitRequest)) {
    // With both ends non-blocking, the handler cannot stall on a full pipe and the read loop stops
    // once the pipe is empty.
    if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        log::error("APP-LIFECYCLE", std::string("cannot watch for termination signals (") + std::strerror(errno) +
                                        "); SIGTERM, SIGINT and SIGHUP end the application without the quit check");
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    // The descriptor is published before the handlers are installed, so the first signal caught
    // already has a pipe to go to.
    wakeDescriptor.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < std::size(kCaught); ++index)
        ::sigaction(kCaught[index].number, &action, &previous_[index]);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    // The old handlers return before the pipe closes; otherwise a late signal could write to a
    // closed or reused descriptor.
    for (std::size_t index = 0; index < std::size(kCaught); ++index)
        ::sigaction(kCaught[index].number, &previous_[index], nullptr);
    wakeDescriptor.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::readSignals() {
    // Every signal waiting is read; several at once make one quit request.
    int arrived = 0;
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) {
        arrived = byte;
        if (asking_)
            log::line("APP-LIFECYCLE",
                      signalName(arrived) + " received while the quit question is open — answer it to quit or stay");
        else
            log::line("APP-LIFECYCLE", signalName(arrived) + " received — quitting as at a logout");
    }
    if (arrived == 0 || asking_) return;
    // quitRequest_ may run a nested event loop that re-enters this method; the inner call drains
    // and logs, then returns above.
    asking_ = true;
    quitRequest_();
    asking_ = false;
}

}  // namespace orvelo

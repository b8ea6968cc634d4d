#include "CrashBacktrace.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace orvelo::test {

namespace {

void printBacktraceAndDie(int signal) {
    // Only what is safe in a signal handler: backtrace's first call may allocate, which is
    // why it is made once up front.
    void* frames[64];
    const int count = backtrace(frames, 64);
    constexpr char heading[] = "---- crash: stack of the thread it happened on ----\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, heading, sizeof heading - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

void printBacktraceOnCrash() {
    void* warmUp[1];
    backtrace(warmUp, 1);
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        struct sigaction action {};
        action.sa_handler = printBacktraceAndDie;
        sigemptyset(&action.sa_mask);
        // Leaves the sanitizers' own reports of a fault in place.
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_DFL) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace orvelo::test

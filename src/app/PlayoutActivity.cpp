/*
 * Sets the calling thread's timer slack once per run and remembers that it was asked for.
 */
#include "app/PlayoutActivity.h"

#include "log/Log.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orvelo {
namespace {
// Zero would not do here: the kernel takes it as a request for the default slack.
constexpr unsigned long kTimerSlackNanoseconds = 1;
}

PlayoutActivity& PlayoutActivity::shared() {
    static PlayoutActivity activity;
    return activity;
}

void PlayoutActivity::begin() {
    if (held_) return;
    // Set before the request, so a refusal is logged once, not retried, and still counts as held.
    held_ = true;
    if (prctl(PR_SET_TIMERSLACK, kTimerSlackNanoseconds, 0, 0, 0) != 0)
        log::warning("POWER", std::string("timer slack stays at the default: ") + std::strerror(errno));
}

}  // namespace orvelo

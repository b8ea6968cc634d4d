#include "devices/aja/ProcessLiveness.h"

#include <cerrno>
#include <csignal>

namespace orvelo::devices::aja {

bool isProcessRunning(int32_t processId) {
    if (processId <= 0) return false;
    // The null signal only checks; EPERM means the process exists under another user.
    return kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

}  // namespace orvelo::devices::aja

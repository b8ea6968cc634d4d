/*
 * Guards one process-wide flag with a mutex so that threads can share it; once raised, it stays
 * raised.
 */
#include "app/AppTermination.h"

#include <mutex>

namespace orvelo {
namespace {
std::mutex terminationMutex;
bool terminating = false;
}  // namespace

void AppTermination::setFlag() {
    std::lock_guard lock(terminationMutex);
    terminating = true;
}

bool AppTermination::flag() {
    std::lock_guard lock(terminationMutex);
    return terminating;
}

}  // namespace orvelo

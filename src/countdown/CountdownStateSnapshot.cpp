#include "countdown/CountdownStateSnapshot.h"

namespace orvelo {

void CountdownStateSnapshot::store(const CountdownState& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

CountdownState CountdownStateSnapshot::load() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace orvelo

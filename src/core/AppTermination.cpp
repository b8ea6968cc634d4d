/*
 * Keeps one mutex-guarded boolean that threads may raise or read, and that a Scope lowers when
 * destroyed.
 */
#include "core/AppTermination.h"

#include <mutex>

namespace orvelo::AppTermination {
namespace {

struct SharedFlag {
    std::mutex lock;
    bool value = false;
};

// Initialisation of a local static is thread-safe, so the first callers may race and still share
// one flag.
SharedFlag& sharedFlag() {
    static SharedFlag* shared = new SharedFlag;  // never destroyed: read by loads running at exit
    return *shared;
}

}  // namespace

bool flag() {
    SharedFlag& shared = sharedFlag();
    std::lock_guard guard(shared.lock);
    return shared.value;
}

void raiseFlag() {
    SharedFlag& shared = sharedFlag();
    std::lock_guard guard(shared.lock);
    shared.value = true;
}

Scope::~Scope() {
    SharedFlag& shared = sharedFlag();
    std::lock_guard guard(shared.lock);
    shared.value = false;
}

}  // namespace orvelo::AppTermination

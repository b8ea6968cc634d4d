/*
 * Keeps settings as 64-bit integers in a mutex-guarded map, and holds the process-wide pointer to
 * the store in use under a second mutex. Callers take their own copy of that pointer through
 * engineSettings and then call the store, so the pointer's lock is never held during a read or
 * write.
 */
#include "engine/base/EngineSettings.h"

namespace orvelo::engine {

std::optional<bool> InMemoryEngineSettings::readBool(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // Any non-zero integer reads as true: a stored 7 gives true here and 7 from readInteger.
    return found->second != 0;
}

std::optional<int64_t> InMemoryEngineSettings::readInteger(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void InMemoryEngineSettings::writeBool(std::string_view key, bool value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = value ? 1 : 0;
}

void InMemoryEngineSettings::writeInteger(std::string_view key, int64_t value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = value;
}

void InMemoryEngineSettings::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

namespace {

std::mutex gInstalledMutex;

std::shared_ptr<EngineSettings>& installed() {
    // Built on first use, so a call during another file's static initialisation still finds a
    // store.
    static std::shared_ptr<EngineSettings> settings = std::make_shared<InMemoryEngineSettings>();
    return settings;
}

}  // namespace

std::shared_ptr<EngineSettings> engineSettings() {
    std::lock_guard lock(gInstalledMutex);
    return installed();
}

void installEngineSettings(std::shared_ptr<EngineSettings> settings) {
    std::lock_guard lock(gInstalledMutex);
    installed() = settings ? std::move(settings) : std::make_shared<InMemoryEngineSettings>();
}

}  // namespace orvelo::engine

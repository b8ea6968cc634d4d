/*
 * Keeps the last reported screen list behind a mutex; an install replaces it whole, and readers
 * get a copy they can walk without the lock.
 */
#include "engine/output/display/OutputScreens.h"

#include <mutex>

namespace orvelo::engine {

namespace {

std::mutex screensMutex;
std::vector<OutputScreen> screens;

}  // namespace

void installOutputScreens(std::vector<OutputScreen> list) {
    std::lock_guard lock(screensMutex);
    screens = std::move(list);
}

std::vector<OutputScreen> installedOutputScreens() {
    std::lock_guard lock(screensMutex);
    return screens;
}

}  // namespace orvelo::engine

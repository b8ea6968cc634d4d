/*
 * Builds one simulated card per configuration entry and hands out shared pointers to them, so
 * callers share a card's state. fromEnvironment keeps drivers in a static map keyed by the file's
 * path.
 */
#include "devices/aja/SimulatedAjaDriver.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "log/Log.h"

namespace orvelo::devices::aja {

SimulatedAjaDriver::SimulatedAjaDriver(const SimulatedCardsConfig& config) {
    for (const SimulatedCardConfig& card : config.cards) cards_.push_back(std::make_shared<SimulatedAjaCard>(card));
}

std::shared_ptr<AjaCard> SimulatedAjaDriver::openCard(unsigned index) {
    unsigned found = 0;
    for (const auto& card : cards_) {
        if (!card->isPluggedIn()) continue;
        // With the first of three cards unplugged, index 0 gives the second card and index 1 the
        // third.
        if (found++ == index) return card;
    }
    return nullptr;
}

std::shared_ptr<SimulatedAjaCard> SimulatedAjaDriver::card(size_t configIndex) const {
    return configIndex < cards_.size() ? cards_[configIndex] : nullptr;
}

void SimulatedAjaDriver::setFrameNumberReader(FrameNumberReader reader) {
    for (const auto& card : cards_) card->setFrameNumberReader(reader);
}

std::shared_ptr<SimulatedAjaDriver> SimulatedAjaDriver::fromEnvironment() {
    const char* path = std::getenv(kSimulatedCardsVariable);
    if (!path || !*path) return nullptr;
    // One driver per file for the life of the process, as a loaded driver keeps its cards.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<SimulatedAjaDriver>> drivers;
    std::lock_guard lock(mutex);
    // A path seen for the first time gets an empty pointer here, which marks it as not loaded yet.
    // The lock stays held through loading, so two first callers cannot load it twice.
    auto& driver = drivers[path];
    if (!driver) {
        SimulatedCardsConfigResult loaded = loadSimulatedCardsConfig(path);
        if (!loaded.config) {
            log::error("AJA-SIM", log::format("no simulated AJA cards: %s (fix the file %s names)",
                                              loaded.error.c_str(), kSimulatedCardsVariable));
        }
        // A failed load is stored too, so the file is not read again.
        driver = std::make_shared<SimulatedAjaDriver>(loaded.config.value_or(SimulatedCardsConfig{}));
    }
    return driver;
}

}  // namespace orvelo::devices::aja

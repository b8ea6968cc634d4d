#include "sync/SyncDrift.h"

namespace orvelo {

SyncDrift& SyncDrift::shared() {
    static SyncDrift* instance = new SyncDrift;
    return *instance;
}

void SyncDrift::install(SyncDriftServices services) { services_ = std::move(services); }

void SyncDrift::startBeacons() {}

void SyncDrift::stopBeacons() {}

void SyncDrift::evaluate(const DriftBeacon&) {}

}  // namespace orvelo

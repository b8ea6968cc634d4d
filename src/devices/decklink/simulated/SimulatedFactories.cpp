// The factories the simulated library exports under the versioned names of API 10.11, and
// the count of live objects a test reads to see that everything obtained was released.

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedDeckLinkDevice.h"

using namespace orvelo::devices::decklink::simulated;

extern "C" {

__attribute__((visibility("default"))) IDeckLinkIterator* CreateDeckLinkIteratorInstance_0003() {
    return new SimulatedDeckLinkIterator(loadSimulatedDeckLinkConfig().devices);
}

__attribute__((visibility("default"))) IDeckLinkAPIInformation* CreateDeckLinkAPIInformationInstance_0001() {
    const SimulatedDeckLinkConfig config = loadSimulatedDeckLinkConfig();
    if (!config.apiVersion) return nullptr;
    SimulatedProperties information;
    information.strings[BMDDeckLinkAPIVersion] = *config.apiVersion;
    information.ints[BMDDeckLinkAPIVersion] = simulatedVersionNumber(*config.apiVersion);
    return new SimulatedApiInformation(IID_IDeckLinkAPIInformation, std::move(information));
}

__attribute__((visibility("default"))) long OrveloSimulatedDeckLinkLiveObjects() {
    return liveSimulatedObjects().load();
}

}  // extern "C"

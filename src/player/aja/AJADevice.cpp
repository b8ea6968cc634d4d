/*
 * Hashes an AJADevice over the same fields its equality compares, so equal values hash alike.
 */
#include "player/aja/AJADevice.h"

namespace orvelo::player {

size_t qHash(const AJADevice& device, size_t seed) {
    seed = qHashMulti(seed, device.id, device.name, device.description, device.serialNumber, device.deviceID,
                      device.indexNumber, device.isConnected, device.isReady);
    // The first result is the seed here, chaining both calls into one hash.
    return qHashMulti(seed, device.sdiInputs, device.sdiOutputs, device.hdmiInputs, device.hdmiOutputs,
                      device.analogInputs, device.analogOutputs, device.embeddedAudioInputChannels,
                      device.embeddedAudioOutputChannels);
}

}  // namespace orvelo::player

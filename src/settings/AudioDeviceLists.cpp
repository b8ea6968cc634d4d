/*
 * Holds one process-wide pointer to the installed device lists and returns an empty implementation
 * while none is set, so callers need no null check.
 */
#include "settings/AudioDeviceLists.h"

#include <atomic>

namespace orvelo {
namespace {

class NoAudioDevices final : public AudioDeviceLists {
public:
    QList<AudioDevice> outputDevices() const override { return {}; }
    QList<AudioDevice> inputDevices() const override { return {}; }
    QList<double> availableSampleRates(const QString&) const override { return {}; }
};

// Atomic, so installing and reading may happen on different threads; installed lists must outlive
// their use.
std::atomic<const AudioDeviceLists*> installedLists{nullptr};

}  // namespace

const AudioDeviceLists& AudioDeviceLists::installed() {
    static const NoAudioDevices none;
    const AudioDeviceLists* lists = installedLists.load();
    return lists ? *lists : none;
}

void AudioDeviceLists::install(const AudioDeviceLists* lists) { installedLists.store(lists); }

}  // namespace orvelo

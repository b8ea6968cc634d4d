#pragma once

// Drift enforcement: the Primary's playhead beacons once a second, and the Backup's
// correction when its own playhead strays from the Primary's.

namespace orvelo {

class SyncDrift {
public:
    static SyncDrift& shared() {
        static SyncDrift instance;
        return instance;
    }

    // Not built yet: sends no beacons.
    void startBeacons() {}
    // Not built yet: does nothing.
    void stopBeacons() {}
};

}  // namespace orvelo

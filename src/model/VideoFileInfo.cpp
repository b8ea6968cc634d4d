#include "model/VideoFileInfo.h"

#include <mutex>
#include <utility>

namespace orvelo {
namespace {

// A hook installed once at start-up and read from any thread.
template <typename Hook>
struct Installed {
    std::mutex mutex;
    Hook hook;

    void set(Hook replacement) {
        const std::lock_guard lock(mutex);
        hook = std::move(replacement);
    }
    // A reading runs on its own copy: a file that does not answer keeps it for seconds.
    Hook copy() {
        const std::lock_guard lock(mutex);
        return hook;
    }
};

Installed<MetadataProbe>& installedProbe() {
    static Installed<MetadataProbe> installed;
    return installed;
}

Installed<StillImageCheck>& installedStillCheck() {
    static Installed<StillImageCheck> installed;
    return installed;
}

}  // namespace

void setMetadataProbe(MetadataProbe probe) { installedProbe().set(std::move(probe)); }

VideoFileInfo probeMetadata(const QString& path) {
    const MetadataProbe probe = installedProbe().copy();
    // Without a probe nothing can be read, exactly as for a file the engine cannot open.
    return probe ? probe(path) : VideoFileInfo{};
}

void setStillImageCheck(StillImageCheck check) { installedStillCheck().set(std::move(check)); }

std::optional<StillImageHeader> checkStillImage(const QString& path) {
    const StillImageCheck check = installedStillCheck().copy();
    if (!check) return std::nullopt;
    return check(path);
}

}  // namespace orvelo

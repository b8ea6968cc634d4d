#include "model/VideoFileInfo.h"

#include <mutex>
#include <utility>

namespace orvelo {
namespace {

struct InstalledProbe {
    std::mutex mutex;
    MetadataProbe probe;
};

InstalledProbe& installed() {
    static InstalledProbe installed;
    return installed;
}

}  // namespace

void setMetadataProbe(MetadataProbe probe) {
    const std::lock_guard lock(installed().mutex);
    installed().probe = std::move(probe);
}

VideoFileInfo probeMetadata(const QString& path) {
    // A reading runs on its own copy: a file that does not answer keeps it for seconds.
    MetadataProbe probe;
    {
        const std::lock_guard lock(installed().mutex);
        probe = installed().probe;
    }
    // Without a probe nothing can be read, exactly as for a file the engine cannot open.
    return probe ? probe(path) : VideoFileInfo{};
}

}  // namespace orvelo

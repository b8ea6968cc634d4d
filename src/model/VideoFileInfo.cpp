#include "model/VideoFileInfo.h"

#include <utility>

namespace orvelo {
namespace {

MetadataProbe& installedProbe() {
    static MetadataProbe probe;
    return probe;
}

}  // namespace

void setMetadataProbe(MetadataProbe probe) { installedProbe() = std::move(probe); }

VideoFileInfo probeMetadata(const QString& path) {
    const MetadataProbe& probe = installedProbe();
    // Without a probe nothing can be read, exactly as for a file the engine cannot open.
    return probe ? probe(path) : VideoFileInfo{};
}

}  // namespace orvelo

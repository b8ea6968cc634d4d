#include "tools/transcode/TranscodePipeline.h"

namespace orvelo {

std::optional<QString> transcodeMovie(const TranscodeRequest&, const std::atomic<bool>&, const TranscodeProgress&) {
    return QStringLiteral("not built yet");
}

}  // namespace orvelo

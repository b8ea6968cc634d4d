/*
 * Turns a row's probed frame rate into one that is finite and within 1 to 1000.
 */
#include "mainwindow/transport/ClipFrameRate.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "model/PlaylistItem.h"

namespace orvelo {

double usableFrameRate(const PlaylistItem& row) {
    const double rate = row.fileInfo.frameRate;
    // NaN must be caught here, since std::max(NaN, 1.0) would return NaN. A rate of 0 passes and
    // becomes 1 below.
    if (!std::isfinite(rate) || rate > kHighestFrameRate) {
        log::warning("TRANSPORT",
                     log::format("Frame rate %g of %s is not usable; using %g fps until the clip is probed "
                                 "again (relocate or reload the clip)",
                                 rate, row.filename.toUtf8().constData(), kFallbackFrameRate));
        return kFallbackFrameRate;
    }
    return std::max(rate, 1.0);
}

}  // namespace orvelo

#pragma once

// The per-view display refresh that drives the preview: one call per refresh on the
// source's own thread, with the refresh's time stamp.

#include <cstdint>
#include <functional>

namespace orvelo {

struct RefreshTimestamp {
    int64_t videoTime = 0;           // in units of videoTimeScale; 0 means none
    int64_t videoTimeScale = 0;      // units per second
    int64_t videoRefreshPeriod = 0;  // in units of videoTimeScale
    double actualRefreshPeriod = 0;  // seconds as measured by the source; 0 when unknown
};

class PreviewRefreshSource {
public:
    using Handler = std::function<void(const RefreshTimestamp&)>;

    virtual ~PreviewRefreshSource() = default;
    // Starts the refreshes; false when none can be made.
    virtual bool start(Handler handler) = 0;
    // Returns once no call is running and none will follow.
    virtual void stop() = 0;
};

}  // namespace orvelo

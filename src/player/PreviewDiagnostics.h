#pragma once

// The preview's once-a-second statistics line, written when BRENNASCOPE_PREVDIAG is set.

#include <functional>

#include "player/PreviewPacerCore.h"

namespace orvelo {

class PreviewDiagnostics {
public:
    PreviewDiagnostics();

    // True when BRENNASCOPE_PREVDIAG was set as this preview was made.
    bool on() const { return on_; }

    void noteOneShot() { ++oneShots_; }
    void noteRender(double seconds);

    // A line is due after a second of refreshes or 30 one-shot frames. When due, logs
    // it (if anything was shown or arrived), clears this object's counts and returns
    // true so the caller clears the pacer's statistics too.
    bool logIfDue(const PreviewPacerStats& stats, double displayPeriod,
                  const std::function<double()>& takeDrawableWaitMax);

private:
    bool on_;
    int oneShots_ = 0;
    double renderMax_ = 0;
};

}  // namespace orvelo

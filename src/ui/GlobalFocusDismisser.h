#pragma once

// Ends text editing in any window when the operator clicks outside every text control:
// the text control loses the focus and keeps what was typed. Installed once at start-up
// and kept for the whole run.

namespace orvelo {

class ClickMonitor;

class GlobalFocusDismisser {
public:
    // A second call while installed does nothing.
    static void install();
    static const ClickMonitor* monitor();
};

}  // namespace orvelo

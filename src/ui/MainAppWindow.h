#pragma once

// Finds the operator's main window among the application's windows, for the code that keeps
// it visible (off covered displays) and waits for it before a display takeover.

class QWidget;

namespace orvelo {

// The first titled top-level window whose title begins with "ORVELO" and is not a Settings
// window; else the first titled top-level window with an empty title; else none. Dialogs,
// tool windows, popups and frameless windows are never the main window. Main thread.
QWidget* mainAppWindow();

}  // namespace orvelo

#pragma once

// Carries the main window's quit confirmation to the application delegate, and turns the
// main window's close button into a quit request.

#include <QObject>

#include <functional>

namespace orvelo {

class TerminationGate : public QObject {
    Q_OBJECT
public:
    static TerminationGate& shared();

    // Installed by the main window: true lets the application quit.
    std::function<bool()> confirmQuit;
    // Installed by the application delegate: runs its quit check. Without a delegate
    // the application just quits.
    std::function<void()> requestTermination;

    // Asks the application to terminate, through the delegate's quit check.
    void closeButtonPressed();
};

}  // namespace orvelo

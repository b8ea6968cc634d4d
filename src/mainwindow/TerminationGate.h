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
    // Installed by the application delegate: runs its quit check, and ends the application
    // when it allows; true when the application is ending. Without a delegate the
    // application just quits.
    std::function<bool()> requestTermination;
    // Set by the delegate while the application ends after its quit check allowed it: the
    // windows that close on the way out close without asking again.
    bool terminating = false;

    // Asks the application to terminate, through the delegate's quit check; true when the
    // application is ending.
    bool closeButtonPressed();
};

}  // namespace orvelo

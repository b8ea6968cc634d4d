/*
 * Turns a close request into the installed quit check, or quits outright when none has been
 * installed.
 */
#include "mainwindow/TerminationGate.h"

#include <QCoreApplication>

namespace orvelo {

TerminationGate& TerminationGate::shared() {
    static TerminationGate gate;
    return gate;
}

bool TerminationGate::closeButtonPressed() {
    if (requestTermination) return requestTermination();
    QCoreApplication::quit();
    return true;
}

}  // namespace orvelo

#include "mainwindow/TerminationGate.h"

#include <QCoreApplication>

namespace orvelo {

TerminationGate& TerminationGate::shared() {
    static TerminationGate gate;
    return gate;
}

void TerminationGate::closeButtonPressed() {
    if (requestTermination)
        requestTermination();
    else
        QCoreApplication::quit();
}

}  // namespace orvelo

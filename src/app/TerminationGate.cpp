/*
 * One process-wide object, made on first use, passes close-button presses to
 * AppDelegate::terminate().
 */
#include "app/TerminationGate.h"

#include "app/AppDelegate.h"

namespace orvelo {

TerminationGate& TerminationGate::shared() {
    static TerminationGate gate;
    return gate;
}

void TerminationGate::closeButtonPressed() {
    AppDelegate::terminate();
}

}  // namespace orvelo

#pragma once

// The whole answer, head and body, that the countdown page server writes for a route.

#include "countdown/CountdownHttpHead.h"
#include "countdown/CountdownState.h"

#include <QByteArray>

namespace orvelo {

// Every answer closes its connection and carries the page's Content-Security-Policy and
// "X-Content-Type-Options: nosniff"; the state's answer is never cached.
QByteArray countdownResponse(CountdownRoute route, const CountdownState& state);

}  // namespace orvelo

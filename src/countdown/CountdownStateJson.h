#pragma once

// The countdown page's "/state" answer: one compact JSON object of the state's sixteen
// shown fields, colours as CSS texts.

#include "countdown/CountdownState.h"

#include <QByteArray>

namespace orvelo {

QByteArray countdownStateJson(const CountdownState& state);

}  // namespace orvelo

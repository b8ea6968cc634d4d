/*
 * Turns a command into one piece of log text and screens its number before use. The screening
 * builds its warning from the same text, so a dropped command reads in the log as it does
 * elsewhere.
 */
#include "mainwindow/control/OSCCommandText.h"

#include "log/Log.h"
#include "remote/osc/OSCCommand.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

QString oscCommandText(const OSCCommand& command) {
    const std::string_view name = OSCCommand::nameOf(command.kind());
    QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
    switch (OSCCommand::payloadOf(command.kind())) {
    case OSCCommand::Payload::none: return text;
    case OSCCommand::Payload::optionalFlag:
        // An absent flag leaves the bare name, which tells it apart from an explicit (true) or
        // (false).
        if (!command.flag()) return text;
        return text + (*command.flag() ? QStringLiteral("(true)") : QStringLiteral("(false)"));
    case OSCCommand::Payload::text: return text + QLatin1Char('(') + command.text() + QLatin1Char(')');
    case OSCCommand::Payload::integer:
        return text + QLatin1Char('(') + QString::number(command.integer()) + QLatin1Char(')');
    case OSCCommand::Payload::number:
        return text + QLatin1Char('(') + QString::number(command.number()) + QLatin1Char(')');
    }
    return text;
}

std::optional<double> acceptedOSCNumber(const OSCCommand& command) {
    const double value = command.number();
    if (!std::isfinite(value)) {
        log::warning("OSC-RX", oscCommandText(command).toStdString() + " dropped: its value is not a finite number");
        return std::nullopt;
    }
    // Only finite values get this far, so the clamp has a defined result: 5e12 becomes 1e9 and
    // -5e12 becomes -1e9.
    return std::clamp(value, -kLargestOSCNumber, kLargestOSCNumber);
}

}  // namespace orvelo

/*
 * Describes a relayed command for the log and sorts out the ones that move the playhead. The
 * payload type declared for the command's kind, not its content, decides which value is read.
 */
#include "sync/mirror/RelayCommands.h"

#include "log/Log.h"
#include "remote/osc/OSCCommand.h"

namespace orvelo {

std::string relayCommandText(const OSCCommand& command) {
    std::string text(OSCCommand::nameOf(command.kind()));
    switch (OSCCommand::payloadOf(command.kind())) {
    case OSCCommand::Payload::none: return text;
    case OSCCommand::Payload::optionalFlag:
        // A flag that was not sent leaves the bare name, which keeps it apart from an explicit
        // "(false)".
        if (!command.flag()) return text;
        return text + (*command.flag() ? "(true)" : "(false)");
    case OSCCommand::Payload::text: return text + "(\"" + log::outsideText(command.text().toStdString()) + "\")";
    case OSCCommand::Payload::integer: return text + log::format("(%lld)", static_cast<long long>(command.integer()));
    // %g keeps six significant digits: 12.5 prints as "12.5", 1234567 as "1.23457e+06".
    case OSCCommand::Payload::number: return text + log::format("(%g)", command.number());
    }
    return text;
}

bool isSeekLike(const OSCCommand& command) {
    switch (command.kind()) {
    case OSCCommand::Case::jumpToStart:
    case OSCCommand::Case::jumpToEnd:
    case OSCCommand::Case::jumpToLast:
    case OSCCommand::Case::jump:
    case OSCCommand::Case::gotoSeconds:
    case OSCCommand::Case::gotoPercent:
    case OSCCommand::Case::jumpToMark: return true;
    // A kind not listed above counts as no seek, so a new seeking command has to be added to the
    // list.
    default: return false;
    }
}

}  // namespace orvelo

/*
 * Puts one datagram through packet decoding, log text shortening and command matching, and checks
 * properties of the results, since arbitrary input has no expected answer. Each command that
 * matches a prefix goes on to exerciseCommand for the relay round trip. The single-message decoder
 * is then tried again from several offsets. A broken property ends the process in require.
 */
#include "OSCFuzzInput.h"

#include "remote/osc/OSCCommand.h"
#include "remote/osc/OSCDecode.h"
#include "remote/osc/OSCLogText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Calls abort itself instead of using assert, so the checks also run in builds that define NDEBUG.
void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "OSC fuzz property broken: %s\n", property);
        std::abort();
    }
}

void exerciseCommand(const OSCCommand& command) {
    if (OSCCommand::payloadOf(command.kind()) == OSCCommand::Payload::number) {
        require(std::isfinite(command.number()), "a command's number is finite");
    }
    QString error;
    const std::optional<OSCCommand> relayed = OSCCommand::fromJson(command.toJson(), error);
    // A refused relay form leaves relayed empty, which compares unequal to the command and so
    // fails here too.
    require(relayed == command, "a command survives its relay form");
}

}  // namespace

void exerciseOSCInput(std::span<const std::byte> datagram) {
    const std::vector<OSCMessage> messages = OSCDecode::packet(datagram);
    require(messages.size() <= datagram.size() / 2, "every message takes at least a slash and a NUL");
    for (const OSCMessage& message : messages) {
        require(message.address.startsWith(u'/'), "an address begins with a slash");
        const QString args = message.argsDisplay();
        require(oscLogText(args, 256).size() <= 256, "log text stays within its bound");
        require(oscLogText(message.address, 16).size() <= 16, "log text stays within its bound");
        for (const QString& prefix : {QStringLiteral("orvelo"), QString(), QStringLiteral(" /Show/A ")}) {
            if (const std::optional<OSCCommand> command = OSCCommand::from(message, prefix)) {
                exerciseCommand(*command);
            }
        }
    }
    // A message read from any position must leave the position moving forward.
    for (std::size_t start = 0; start < datagram.size() && start < 64; start += 4) {
        // The decoder advances its argument, so each start gets its own copy.
        std::size_t position = start;
        if (OSCDecode::message(datagram, position)) {
            require(position > start, "a decoded message moves the read position");
        }
    }
}

#pragma once

#include <QString>

#include <utility>

// What the window made of one remote command: taken (carried out, or handed to the mirror to
// carry out), or refused with the reason, which the incoming log shows beside the message.
struct OSCCommandOutcome {
    // Empty when the command was taken.
    QString refusal;

    static OSCCommandOutcome taken() { return {}; }
    static OSCCommandOutcome refused(QString reason) { return {std::move(reason)}; }
};

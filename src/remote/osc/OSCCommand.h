#pragma once

#include "remote/osc/OSCMessage.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

// One remote-control command: what the OSC receiver produces, the main window executes and
// the Primary relays to its Backup. The cases' order is part of the type: the sync side tells
// transport commands apart by it, and the address table follows it.
class OSCCommand {
public:
    enum class Case {
        play,
        pause,
        playpause,
        ff,
        rewind,
        jumpToStart,
        jumpToEnd,
        markIn,
        markOut,
        clearTrim,
        loop,
        autonext,
        selectNext,
        selectPrev,
        load,
        clipNext,
        clipPrev,
        loadName,
        loadIndex,
        jumpToLast,
        jump,
        gotoSeconds,
        gotoPercent,
        jumpToMark,
        muteAll,
        volumeAdjust,
    };
    static constexpr int kCaseCount = 26;

    // What a case carries: nothing, an optional on/off (absent = toggle), a row's name, a
    // 1-based number, or a number of seconds, percent or decibels.
    enum class Payload { none, optionalFlag, text, integer, number };
    static Payload payloadOf(Case c);
    // The case's name as written in code ("jumpToStart"); the JSON form's member name.
    static std::string_view nameOf(Case c);

    // Each builder takes the cases of its payload only; another case is a programming error.
    static OSCCommand plain(Case c);
    static OSCCommand withFlag(Case c, std::optional<bool> flag);
    static OSCCommand withText(Case c, QString text);
    static OSCCommand withInteger(Case c, std::int64_t value);
    static OSCCommand withNumber(Case c, double value);

    Case kind() const { return kind_; }
    // Each accessor answers for the cases of its payload; for the others it gives the empty value.
    std::optional<bool> flag() const;
    QString text() const;
    std::int64_t integer() const;
    double number() const;

    // The command of one received message, or none when it does not match the table under
    // the given address prefix (blank for flat addresses).
    static std::optional<OSCCommand> from(const OSCMessage& message, const QString& prefix);

    // The relay form: an object with one member named after the case.
    QJsonObject toJson() const;
    // Reads the relay form; on failure gives none and sets `error` to what was wrong.
    static std::optional<OSCCommand> fromJson(const QJsonObject& object, QString& error);

    bool operator==(const OSCCommand&) const = default;

private:
    using Value = std::variant<std::monostate, std::optional<bool>, QString, std::int64_t, double>;
    // Builds the payload in place (moving a whole variant trips GCC's uninitialised-use check).
    template <typename Alternative>
    OSCCommand(Case kind, Alternative&& payload) : kind_(kind), value_(std::forward<Alternative>(payload)) {}

    Case kind_;
    Value value_;
};

/*
 * Turns OSC messages and JSON objects into commands, and commands back into JSON, from one table
 * of cases. from strips the prefix, finds the row by address and lets commandFor read the first
 * argument; fromJson finds the row by name and lets payloadFromJson check the body. Both end in
 * the factory for the row's payload, which settles the type held in value_. The readers and toJson
 * depend on that match between kind and type.
 */
#include "remote/osc/OSCCommand.h"

#include <QJsonValue>

#include <array>
#include <cassert>
#include <cmath>

namespace {

using Case = OSCCommand::Case;
using Payload = OSCCommand::Payload;

// The fixed facts of one command. The name is also its JSON key, matched with its capitals; the
// address is compared with lower-cased text, so a capital in it would never match.
struct CaseRow {
    Case kind;
    std::string_view name;
    QLatin1StringView address;  // the remainder after the prefix, lower-case
    Payload payload;
};

// In the cases' declaration order, so that a case's row is found by its index.
constexpr std::array<CaseRow, OSCCommand::kCaseCount> kCases{{
    {Case::play, "play", QLatin1StringView("/play"), Payload::none},
    {Case::pause, "pause", QLatin1StringView("/pause"), Payload::none},
    {Case::playpause, "playpause", QLatin1StringView("/playpause"), Payload::none},
    {Case::ff, "ff", QLatin1StringView("/ff"), Payload::none},
    {Case::rewind, "rewind", QLatin1StringView("/rewind"), Payload::none},
    {Case::jumpToStart, "jumpToStart", QLatin1StringView("/jumptostart"), Payload::none},
    {Case::jumpToEnd, "jumpToEnd", QLatin1StringView("/jumptoend"), Payload::none},
    {Case::markIn, "markIn", QLatin1StringView("/markin"), Payload::none},
    {Case::markOut, "markOut", QLatin1StringView("/markout"), Payload::none},
    {Case::clearTrim, "clearTrim", QLatin1StringView("/cleartrim"), Payload::none},
    {Case::loop, "loop", QLatin1StringView("/loop"), Payload::optionalFlag},
    {Case::autonext, "autonext", QLatin1StringView("/autonext"), Payload::optionalFlag},
    {Case::selectNext, "selectNext", QLatin1StringView("/select/next"), Payload::none},
    {Case::selectPrev, "selectPrev", QLatin1StringView("/select/prev"), Payload::none},
    {Case::load, "load", QLatin1StringView("/load"), Payload::none},
    {Case::clipNext, "clipNext", QLatin1StringView("/clip/next"), Payload::none},
    {Case::clipPrev, "clipPrev", QLatin1StringView("/clip/prev"), Payload::none},
    {Case::loadName, "loadName", QLatin1StringView("/load/name"), Payload::text},
    {Case::loadIndex, "loadIndex", QLatin1StringView("/load/index"), Payload::integer},
    {Case::jumpToLast, "jumpToLast", QLatin1StringView("/jumptolast"), Payload::number},
    {Case::jump, "jump", QLatin1StringView("/jump"), Payload::number},
    {Case::gotoSeconds, "gotoSeconds", QLatin1StringView("/goto/seconds"), Payload::number},
    {Case::gotoPercent, "gotoPercent", QLatin1StringView("/goto/percent"), Payload::number},
    {Case::jumpToMark, "jumpToMark", QLatin1StringView("/jumptomark"), Payload::integer},
    {Case::muteAll, "muteAll", QLatin1StringView("/muteall"), Payload::optionalFlag},
    {Case::volumeAdjust, "volumeAdjust", QLatin1StringView("/volume/adjust"), Payload::number},
}};

// Checked at compile time, because rowOf indexes the table by enum value: a row out of step would
// give a case another's name and payload. A row left out fails too, as the array's last place then
// holds a zeroed kind.
constexpr bool casesInDeclarationOrder() {
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        if (static_cast<std::size_t>(kCases[i].kind) != i) {
            return false;
        }
    }
    return true;
}
static_assert(casesInDeclarationOrder());

// There is no range check, so c must be a declared case.
const CaseRow& rowOf(Case c) { return kCases[static_cast<std::size_t>(c)]; }

// Text of blanks alone moves begin up to end and gives an empty string. Line breaks and other
// white space are kept.
QString trimBlanksAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// The remainder of the lower-cased address after the prefix, or none when the prefix does not
// lead it. Views only: the receiver runs this for every message of a datagram.
std::optional<QStringView> remainderAfterPrefix(const QString& lowered, const QString& prefix) {
    const QString normalised = trimBlanksAndTabs(prefix).toLower();
    if (normalised.isEmpty()) {
        return QStringView(lowered);
    }
    // The prefix reads as if it began with "/" when it does not.
    QStringView rest(lowered);
    if (!normalised.startsWith(u'/')) {
        if (!rest.startsWith(u'/')) {
            return std::nullopt;
        }
        // With the prefix "show", "/show/play" becomes "show/play" here, so both sides start
        // alike.
        rest = rest.mid(1);
    }
    // A slash must follow the prefix: with "/show", "/show/play" leaves "/play", while
    // "/showtime/play" and a bare "/show" give none. The size test comes first so that the
    // character after the prefix exists to be read.
    if (rest.size() <= normalised.size() || !rest.startsWith(normalised) || rest[normalised.size()] != u'/') {
        return std::nullopt;
    }
    // The view points into lowered, which the caller must keep alive while using it.
    return rest.mid(normalised.size());
}

// Looks at the first argument only and ignores the rest. The row's payload decides whether a
// missing or unsuitable argument is refused, and a refusal looks to the caller like an unknown
// address.
std::optional<OSCCommand> commandFor(const CaseRow& row, const std::vector<OSCArg>& args) {
    const OSCArg* first = args.empty() ? nullptr : &args.front();
    const std::optional<double> number = first ? first->asNumber() : std::nullopt;
    switch (row.payload) {
    case Payload::none:
        // A numeric 0 holds the command back, while no argument or any other number lets it
        // through. A button that sends 1 when pressed and 0 when released thus acts once.
        if (number && *number == 0.0) {
            return std::nullopt;
        }
        return OSCCommand::plain(row.kind);
    case Payload::optionalFlag:
        // 0 gives false and any other number true; without a number the flag stays empty, which is
        // distinct from false.
        return OSCCommand::withFlag(row.kind, number ? std::optional<bool>(*number != 0.0) : std::nullopt);
    case Payload::text: {
        const QString* text = first ? first->get<QString>() : nullptr;
        // Empty text is refused, but text of blanks alone passes.
        if (!text || text->isEmpty()) {
            return std::nullopt;
        }
        return OSCCommand::withText(row.kind, *text);
    }
    case Payload::integer: {
        const std::optional<std::int64_t> value = first ? first->asInt() : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        return OSCCommand::withInteger(row.kind, *value);
    }
    case Payload::number:
        // A seek or gain change by a non-finite amount has no meaning; it is left unmatched.
        if (!number || !std::isfinite(*number)) {
            return std::nullopt;
        }
        return OSCCommand::withNumber(row.kind, *number);
    }
    return std::nullopt;
}

const QString kPayloadKey = QStringLiteral("_0");

// Builds the payload the row calls for, or puts the reason for refusing it in error. Success
// leaves error as it was, so callers must test the result and not the text.
std::optional<OSCCommand> payloadFromJson(const CaseRow& row, const QJsonObject& body, QString& error) {
    const QJsonValue value = body.value(kPayloadKey);
    const QString where = QStringLiteral("\"%1\" of \"%2\"").arg(kPayloadKey, QLatin1StringView(row.name));
    switch (row.payload) {
    case Payload::none: return OSCCommand::plain(row.kind);
    case Payload::optionalFlag:
        // A missing key and an explicit null both mean no flag; toJson writes the first form.
        if (value.isUndefined() || value.isNull()) {
            return OSCCommand::withFlag(row.kind, std::nullopt);
        }
        if (!value.isBool()) {
            error = QStringLiteral("Expected a boolean for %1.").arg(where);
            return std::nullopt;
        }
        return OSCCommand::withFlag(row.kind, value.toBool());
    case Payload::text:
        // Unlike an OSC argument, a JSON text may be empty.
        if (!value.isString()) {
            error = QStringLiteral("Expected a string for %1.").arg(where);
            return std::nullopt;
        }
        return OSCCommand::withText(row.kind, value.toString());
    case Payload::integer: {
        // toInteger falls back to its default for anything but a whole number in range, so two
        // different defaults agree only on a real integer.
        const qint64 value0 = value.toInteger(0);
        // 7 gives 7 with either default and is accepted; 2.5 gives 0 and then 1 and is refused.
        if (!value.isDouble() || value0 != value.toInteger(1)) {
            error = QStringLiteral("Expected an integer for %1.").arg(where);
            return std::nullopt;
        }
        return OSCCommand::withInteger(row.kind, value0);
    }
    case Payload::number:
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            error = QStringLiteral("Expected a finite number for %1.").arg(where);
            return std::nullopt;
        }
        return OSCCommand::withNumber(row.kind, value.toDouble());
    }
    return std::nullopt;
}

}  // namespace

OSCCommand::Payload OSCCommand::payloadOf(Case c) { return rowOf(c).payload; }

std::string_view OSCCommand::nameOf(Case c) { return rowOf(c).name; }

// Each factory pairs a kind with the value type its payload needs. The assert is gone when NDEBUG
// is defined, so callers must pick the factory by payloadOf.
OSCCommand OSCCommand::plain(Case c) {
    assert(payloadOf(c) == Payload::none);
    return OSCCommand(c, std::monostate{});
}

OSCCommand OSCCommand::withFlag(Case c, std::optional<bool> flag) {
    assert(payloadOf(c) == Payload::optionalFlag);
    return OSCCommand(c, flag);
}

OSCCommand OSCCommand::withText(Case c, QString text) {
    assert(payloadOf(c) == Payload::text);
    return OSCCommand(c, std::move(text));
}

OSCCommand OSCCommand::withInteger(Case c, std::int64_t value) {
    assert(payloadOf(c) == Payload::integer);
    return OSCCommand(c, value);
}

OSCCommand OSCCommand::withNumber(Case c, double value) {
    assert(payloadOf(c) == Payload::number);
    return OSCCommand(c, value);
}

// Empty for a kind that takes no flag as well as for a flag not given; payloadOf tells the two
// apart.
std::optional<bool> OSCCommand::flag() const {
    const auto* flag = std::get_if<std::optional<bool>>(&value_);
    return flag ? *flag : std::nullopt;
}

// A kind with another payload gives empty text, just as integer and number fall back to 0, so a
// caller that must tell this from a real value checks payloadOf first.
QString OSCCommand::text() const {
    const auto* text = std::get_if<QString>(&value_);
    return text ? *text : QString();
}

std::int64_t OSCCommand::integer() const {
    const auto* value = std::get_if<std::int64_t>(&value_);
    return value ? *value : 0;
}

double OSCCommand::number() const {
    const auto* value = std::get_if<double>(&value_);
    return value ? *value : 0.0;
}

// Address and prefix are both lower-cased, so capitals in either make no difference. The lowered
// copy has to outlive the search, since the remainder is a view into it.
std::optional<OSCCommand> OSCCommand::from(const OSCMessage& message, const QString& prefix) {
    const QString lowered = message.address.toLower();
    const std::optional<QStringView> remainder = remainderAfterPrefix(lowered, prefix);
    if (!remainder) {
        return std::nullopt;
    }
    for (const CaseRow& row : kCases) {
        // The whole remainder must be equal, so "/jump" cannot catch "/jumptolast", whatever the
        // order of the rows. An argument refused by commandFor ends the search.
        if (*remainder == row.address) {
            return commandFor(row, message.args);
        }
    }
    return std::nullopt;
}

// Writes one member named after the case, holding an object with the payload under "_0": loadIndex
// with 3 becomes {"loadIndex": {"_0": 3}}. A case without payload, or with its flag not given,
// gets an empty object. fromJson reads the same shape.
QJsonObject OSCCommand::toJson() const {
    QJsonObject body;
    switch (payloadOf(kind_)) {
    case Payload::none: break;
    case Payload::optionalFlag:
        if (flag()) {
            body.insert(kPayloadKey, *flag());
        }
        break;
    case Payload::text: body.insert(kPayloadKey, text()); break;
    case Payload::integer: body.insert(kPayloadKey, static_cast<qint64>(integer())); break;
    case Payload::number: body.insert(kPayloadKey, number()); break;
    }
    return QJsonObject{{QLatin1StringView(nameOf(kind_)), body}};
}

std::optional<OSCCommand> OSCCommand::fromJson(const QJsonObject& object, QString& error) {
    const CaseRow* found = nullptr;
    int caseMembers = 0;
    for (const CaseRow& row : kCases) {
        if (object.contains(QLatin1StringView(row.name))) {
            found = &row;
            ++caseMembers;
        }
    }
    // Only known case names are counted, so other members are passed over; none, or two at once,
    // is an error.
    if (caseMembers != 1) {
        error = QStringLiteral("Invalid number of keys found, expected one.");
        return std::nullopt;
    }
    const QJsonValue body = object.value(QLatin1StringView(found->name));
    // Even a case without payload needs an object: {"play": {}} is accepted and {"play": true} is
    // not.
    if (!body.isObject()) {
        error = QStringLiteral("Expected an object for \"%1\".").arg(QLatin1StringView(found->name));
        return std::nullopt;
    }
    return payloadFromJson(*found, body.toObject(), error);
}

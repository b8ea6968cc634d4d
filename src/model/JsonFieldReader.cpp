/*
 * Turns the members of one JSON object into typed values. A read first fetches its member through
 * member(), which gives the same empty answer for an absent member and a null one, then checks the
 * type; texts also pass withinLimit(). Problems go to fail(), which writes into the error string
 * the caller supplied, so several readers given the same string share one first error. A failed
 * required read still returns a value (0, false, an empty text or container), so callers must look
 * at the error before they use what they read.
 */
#include "model/JsonFieldReader.h"

#include <QRegularExpression>

namespace orvelo {

// An integral number passes isDouble() too, as JSON has one number type.
std::optional<std::int64_t> exactJsonInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // toInteger answers its default for anything that is not an integral 64-bit number.
    const qint64 first = value.toInteger(0);
    // Two different defaults expose a number that does not fit: 2.5 answers 0 and then 1, so it is
    // refused, while a real 0 answers 0 both times.
    return first == value.toInteger(1) ? std::optional<std::int64_t>(first) : std::nullopt;
}

// QUuid::fromString also takes other spellings, such as one in braces, so the shape is checked
// first.
std::optional<QUuid> uuidFromCanonicalText(const QString& text) {
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch()) return std::nullopt;
    return QUuid::fromString(text);
}

void JsonFieldReader::fail(const char* key, const char* problem) {
    // The first problem stays, since a later one is often only its consequence. Without an error
    // string nothing is recorded and failed() stays false.
    if (!error_ || !error_->isEmpty()) return;
    *error_ = QStringLiteral("%1: “%2” %3").arg(where_, QString::fromLatin1(key), QString::fromLatin1(problem));
}

std::optional<QJsonValue> JsonFieldReader::member(const char* key, bool required) {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        if (required) fail(key, "is missing");
        return std::nullopt;
    }
    return value;
}

std::optional<QString> JsonFieldReader::withinLimit(const char* key, QString text, TextKind kind) {
    // UTF-8 never takes fewer bytes than UTF-16 takes code units, so a long text is
    // refused before it is converted.
    const qsizetype limit = kind == TextKind::path   ? kMaxPathBytes
                            : kind == TextKind::name ? kMaxNameCharacters
                                                     : kMaxOtherTextCharacters;
    // The byte count matters for paths alone: 2000 characters of three bytes each pass the first
    // test but make 6000 bytes, over the 4096 allowed.
    const bool tooLong = text.size() > limit || (kind == TextKind::path && text.toUtf8().size() > limit);
    if (!tooLong) return text;
    // A refusal is not a failure: the error string is left as it is, and without a list the text
    // is dropped with no trace.
    if (refused_) {
        refused_->append(
            QStringLiteral("%1 “%2” (%3 characters)").arg(where_, QString::fromLatin1(key)).arg(text.size()));
    }
    return std::nullopt;
}

QString JsonFieldReader::requiredString(const char* key, TextKind kind) {
    const auto value = member(key, true);
    if (!value) return {};
    if (!value->isString()) {
        fail(key, "is not a text");
        return {};
    }
    return withinLimit(key, value->toString(), kind).value_or(QString());
}

std::int64_t JsonFieldReader::requiredInteger(const char* key) {
    // This call reports a missing member; the type is checked by optionalInteger(), which by
    // itself would let the absence pass.
    if (!member(key, true)) return 0;
    return optionalInteger(key).value_or(0);
}

double JsonFieldReader::requiredNumber(const char* key) {
    const auto value = member(key, true);
    if (value && !value->isDouble()) fail(key, "is not a number");
    return value ? value->toDouble() : 0.0;
}

bool JsonFieldReader::requiredBool(const char* key) {
    const auto value = member(key, true);
    if (value && !value->isBool()) fail(key, "is not true or false");
    return value && value->toBool();
}

QUuid JsonFieldReader::requiredUuid(const char* key) {
    const QString text = requiredString(key);
    // Also true when an earlier read failed. A text refused for its length does not stop here: it
    // arrives empty and then fails as no UUID.
    if (failed()) return {};
    const auto uuid = uuidFromCanonicalText(text);
    if (!uuid) fail(key, "is not a UUID");
    return uuid.value_or(QUuid());
}

QJsonObject JsonFieldReader::requiredObject(const char* key) {
    const auto value = member(key, true);
    // toObject() answers an empty object for any other type.
    if (value && !value->isObject()) fail(key, "is not an object");
    return value ? value->toObject() : QJsonObject();
}

QJsonArray JsonFieldReader::requiredArray(const char* key) {
    const auto value = member(key, true);
    if (value && !value->isArray()) fail(key, "is not a list");
    return value ? value->toArray() : QJsonArray();
}

std::optional<QString> JsonFieldReader::optionalString(const char* key, TextKind kind) {
    const auto value = member(key, false);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        fail(key, "is not a text");
        return std::nullopt;
    }
    // Nothing comes back for an absent, null, mistyped or overlong text alike; only the mistyped
    // one sets the error.
    return withinLimit(key, value->toString(), kind);
}

std::optional<std::int64_t> JsonFieldReader::optionalInteger(const char* key) {
    const auto value = member(key, false);
    if (!value) return std::nullopt;
    const auto integer = exactJsonInteger(*value);
    if (!integer) fail(key, "is not a whole number");
    return integer;
}

std::optional<double> JsonFieldReader::optionalNumber(const char* key) {
    const auto value = member(key, false);
    if (!value) return std::nullopt;
    if (!value->isDouble()) {
        fail(key, "is not a number");
        return std::nullopt;
    }
    return value->toDouble();
}

bool JsonFieldReader::optionalFlag(const char* key) {
    const auto value = member(key, false);
    if (!value) return false;
    if (!value->isBool()) fail(key, "is not true or false");
    return value->toBool();
}

std::optional<QJsonArray> JsonFieldReader::optionalArray(const char* key) {
    const auto value = member(key, false);
    if (!value) return std::nullopt;
    if (!value->isArray()) {
        fail(key, "is not a list");
        return std::nullopt;
    }
    // An empty list is still a value here, distinct from an absent one.
    return value->toArray();
}

}  // namespace orvelo

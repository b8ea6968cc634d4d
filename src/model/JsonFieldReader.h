#pragma once

// Reads the members of one JSON object by the document rules: a required member must be
// present, not null and of its type; an optional member may be absent or null, but when
// present it must be of its type. The first failure is kept, with where it happened, and
// every later read answers a default so that callers can read straight through.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvelo {

class JsonFieldReader {
public:
    JsonFieldReader(const QJsonObject& object, QString where, QString* firstError)
        : object_(object), where_(std::move(where)), error_(firstError) {}

    QString requiredString(const char* key);
    std::int64_t requiredInteger(const char* key);
    double requiredNumber(const char* key);
    bool requiredBool(const char* key);
    QUuid requiredUuid(const char* key);
    QJsonObject requiredObject(const char* key);
    QJsonArray requiredArray(const char* key);

    std::optional<QString> optionalString(const char* key);
    std::optional<std::int64_t> optionalInteger(const char* key);
    std::optional<double> optionalNumber(const char* key);
    // A present false reads like an absent member.
    bool optionalFlag(const char* key);
    std::optional<QJsonArray> optionalArray(const char* key);

    bool failed() const { return error_ && !error_->isEmpty(); }

private:
    // The member, or nothing when absent or null; a missing required member fails.
    std::optional<QJsonValue> member(const char* key, bool required);
    void fail(const char* key, const char* problem);

    const QJsonObject object_;
    const QString where_;
    QString* error_;
};

// A JSON number that is a whole number within 64 bits.
std::optional<std::int64_t> exactJsonInteger(const QJsonValue& value);
// Canonical UUID text, either case: 8-4-4-4-12 hexadecimal digits.
std::optional<QUuid> uuidFromCanonicalText(const QString& text);

}  // namespace orvelo

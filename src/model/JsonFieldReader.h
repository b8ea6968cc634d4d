#pragma once

// Reads the members of one JSON object by the document rules: a required member must be
// present, not null and of its type; an optional member may be absent or null, but when
// present it must be of its type. The first failure is kept, with where it happened, and
// every later read answers a default so that callers can read straight through.
//
// A text longer than any real value of its kind (a hostile or damaged document) is
// refused: it reads as absent (a required one as empty), and its place goes on the list
// of refused members for the caller to report.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace orvelo {

// What a text member holds, which sets the longest value it may have.
enum class TextKind {
    path,   // a file path: at most kMaxPathBytes bytes of UTF-8
    name,   // a name shown to the operator: at most kMaxNameCharacters characters
    other,  // anything else: at most kMaxOtherTextCharacters characters
};
inline constexpr qsizetype kMaxPathBytes = 4096;
inline constexpr qsizetype kMaxNameCharacters = 4096;
inline constexpr qsizetype kMaxOtherTextCharacters = 65536;

class JsonFieldReader {
public:
    JsonFieldReader(const QJsonObject& object, QString where, QString* firstError, QStringList* refused = nullptr)
        : object_(object), where_(std::move(where)), error_(firstError), refused_(refused) {}

    QString requiredString(const char* key, TextKind kind = TextKind::other);
    std::int64_t requiredInteger(const char* key);
    double requiredNumber(const char* key);
    bool requiredBool(const char* key);
    QUuid requiredUuid(const char* key);
    QJsonObject requiredObject(const char* key);
    QJsonArray requiredArray(const char* key);

    std::optional<QString> optionalString(const char* key, TextKind kind = TextKind::other);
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
    // The text, or nothing (noted as refused) when it is longer than its kind allows.
    std::optional<QString> withinLimit(const char* key, QString text, TextKind kind);

    const QJsonObject object_;
    const QString where_;
    QString* error_;
    QStringList* refused_;
};

// A JSON number that is a whole number within 64 bits.
std::optional<std::int64_t> exactJsonInteger(const QJsonValue& value);
// Canonical UUID text, either case: 8-4-4-4-12 hexadecimal digits.
std::optional<QUuid> uuidFromCanonicalText(const QString& text);

}  // namespace orvelo

/*
 * Turns a typed value into a one-key JSON object and back. encode() picks the tag from the
 * variant's exact type, and decode() checks that the payload has the JSON kind belonging to its
 * tag, so a mismatch gives nothing instead of a converted guess. Lists pass through the same pair
 * element by element, which lets them nest. No state is kept between calls.
 */
#include "core/UserDefaultsCoding.h"

#include "core/StrictInteger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace orvelo::defaults_coding {
namespace {

QJsonValue encodeDouble(double value) {
    // JSON has no infinities or NaN; keep them as text so nothing is lost.
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

std::optional<double> decodeDouble(const QJsonValue& json) {
    // A whole real such as 2.0 still counts as a double here, so the "d" tag alone keeps it apart
    // from an integer.
    if (json.isDouble()) return json.toDouble();
    const QString text = json.toString();
    if (text == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

}  // namespace

QJsonValue encode(const QVariant& value) {
    QJsonObject tagged;
    switch (value.typeId()) {
    case QMetaType::Bool: tagged.insert(QStringLiteral("b"), value.toBool()); break;
    case QMetaType::LongLong: tagged.insert(QStringLiteral("i"), QString::number(value.toLongLong())); break;
    case QMetaType::Double: tagged.insert(QStringLiteral("d"), encodeDouble(value.toDouble())); break;
    case QMetaType::QString: tagged.insert(QStringLiteral("s"), value.toString()); break;
    case QMetaType::QByteArray:
        tagged.insert(QStringLiteral("x"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QVariantList: {
        QJsonArray elements;
        for (const QVariant& element : value.toList()) elements.append(encode(element));
        tagged.insert(QStringLiteral("a"), elements);
        break;
    }
    // Types match exactly: a variant holding a plain int ends here too, not under "i".
    default: return QJsonValue::Undefined;
    }
    return tagged;
}

std::optional<QVariant> decode(const QJsonValue& json) {
    const QJsonObject tagged = json.toObject();
    // Anything but an object arrives as an empty one and stops here, before begin() is
    // dereferenced.
    if (tagged.size() != 1) return std::nullopt;
    const QString tag = tagged.begin().key();
    const QJsonValue payload = tagged.begin().value();
    if (tag == QLatin1String("b") && payload.isBool()) return QVariant(payload.toBool());
    // A bare number is refused: 9007199254740993 read as a double would already have become
    // 9007199254740992.
    if (tag == QLatin1String("i") && payload.isString()) {
        // The cast makes the variant a LongLong, the one integer type encode() takes.
        if (auto number = parseStrictInteger(payload.toString())) return QVariant(qlonglong(*number));
        return std::nullopt;
    }
    if (tag == QLatin1String("d")) {
        if (auto number = decodeDouble(payload)) return QVariant(*number);
        return std::nullopt;
    }
    if (tag == QLatin1String("s") && payload.isString()) return QVariant(payload.toString());
    if (tag == QLatin1String("x") && payload.isString()) {
        // Without the abort option Qt skips invalid characters, and damaged text would pass as
        // different bytes.
        auto bytes =
            QByteArray::fromBase64Encoding(payload.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) return std::nullopt;
        return QVariant(*bytes);
    }
    if (tag == QLatin1String("a") && payload.isArray()) {
        QVariantList elements;
        for (const QJsonValue& element : payload.toArray()) {
            auto decoded = decode(element);
            // One bad element refuses the whole list; dropping it would shift the positions of
            // those after it.
            if (!decoded) return std::nullopt;
            elements.append(*decoded);
        }
        return QVariant(elements);
    }
    return std::nullopt;
}

}  // namespace orvelo::defaults_coding

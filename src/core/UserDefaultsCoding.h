#pragma once

// How one stored value is written in the settings file: a one-key object whose key names
// the type, so that types survive the round trip ({"b":true}, {"i":"42"}, {"d":1.5},
// {"s":"text"}, {"a":[…]}, {"x":"<base64>"}). Integers travel as decimal text because a
// JSON number is a double and loses 64-bit values past 2^53.

#include <QJsonValue>
#include <QVariant>

#include <optional>

namespace orvelo::defaults_coding {

QJsonValue encode(const QVariant& value);
std::optional<QVariant> decode(const QJsonValue& json);

}  // namespace orvelo::defaults_coding

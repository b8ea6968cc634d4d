#pragma once

// The JSON text of the status feed, written the way control-surface programs already read
// it: keys in ascending order, no whitespace, "/" escaped as "\/", everything else beyond
// quotes, backslashes and control characters left as UTF-8. Qt's own writer differs on the
// slash and the key order, hence this small writer.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace orvelo {

using StatusJsonValue = std::variant<QString, std::int64_t, double>;
using StatusJsonMembers = std::vector<std::pair<QString, StatusJsonValue>>;

// An object of the members, sorted by key. A number that is not finite has no JSON form:
// the result is then empty.
QString statusJsonObject(const StatusJsonMembers& members);
// An array of strings, in the given order.
QString statusJsonStringArray(const QStringList& strings);

}  // namespace orvelo

#pragma once

// Row identities are written as canonical upper-case UUID text without braces.

#include <QString>
#include <QUuid>

namespace orvelo {

inline QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
inline QString newUuidText() { return uuidText(QUuid::createUuid()); }

}  // namespace orvelo

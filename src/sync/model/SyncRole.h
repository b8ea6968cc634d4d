#pragma once

#include <QString>

#include <optional>

namespace orvelo {

// A Mac's role in a pair. Written as its text, "primary" or "backup".
enum class SyncRole { primary, backup };

QString rawValue(SyncRole role);
// Exactly "primary" or "backup": no other spelling, no change of case.
std::optional<SyncRole> syncRoleFromRawValue(QStringView text);

}  // namespace orvelo

/*
 * Converts a role to its text and back; text that matches neither role gives none, not a default
 * role.
 */
#include "sync/model/SyncRole.h"

namespace orvelo {

QString rawValue(SyncRole role) {
    return role == SyncRole::backup ? QStringLiteral("backup") : QStringLiteral("primary");
}

std::optional<SyncRole> syncRoleFromRawValue(QStringView text) {
    if (text == u"primary") return SyncRole::primary;
    if (text == u"backup") return SyncRole::backup;
    return std::nullopt;
}

}  // namespace orvelo

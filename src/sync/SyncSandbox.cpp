#include "sync/SyncSandbox.h"

#include "core/StrictInteger.h"

#include <QString>
#include <QtGlobal>

#include <limits>

namespace orvelo {

int SyncSandbox::instance() {
    static const int number = instanceFromEnvironmentValue(
        qEnvironmentVariableIsSet("ZK_SYNC_INSTANCE") ? std::optional(qgetenv("ZK_SYNC_INSTANCE")) : std::nullopt);
    return number;
}

int SyncSandbox::instanceFromEnvironmentValue(const std::optional<QByteArray>& value) {
    if (!value) return 1;
    const auto number = parseStrictInteger(QString::fromUtf8(*value));
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) return 1;
    return int(*number);
}

}  // namespace orvelo

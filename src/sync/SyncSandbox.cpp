/*
 * Takes this copy's instance number from an environment variable and forms the suffix that sets a
 * companion copy's names apart.
 */
#include "sync/SyncSandbox.h"

#include "core/StrictInteger.h"

#include <QtGlobal>

namespace orvelo {

namespace {
constexpr const char* kVariable = "ZK_SYNC_INSTANCE";
}

qint64 SyncSandbox::instance() {
    // A function-local static: computed once, and the first computation is guarded.
    static const qint64 number = instanceFromEnvironmentValue(
        qEnvironmentVariableIsSet(kVariable) ? std::optional(qgetenv(kVariable)) : std::nullopt);
    return number;
}

qint64 SyncSandbox::instanceFromEnvironmentValue(const std::optional<QByteArray>& value) {
    if (!value || value->isEmpty()) return 1;
    // "2x" does not parse and becomes 1; "-3" parses and stays -3, which suffixFor turns into an
    // empty suffix.
    return parseStrictInteger(QString::fromLatin1(*value)).value_or(1);
}

QString SyncSandbox::suffixFor(qint64 instance) {
    return isCompanion(instance) ? QStringLiteral(" (%1)").arg(instance) : QString();
}

}  // namespace orvelo

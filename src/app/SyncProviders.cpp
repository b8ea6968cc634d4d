#include "app/SyncProviders.h"

#include "app/EngineHooks.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"

#include <array>

namespace orvelo {
namespace {
constexpr int kGenlockTextSize = 64;
}

QString localOutputKind(const QString& outputStableId) {
    if (outputStableId.startsWith(QLatin1String("display:"))) return QStringLiteral("display");
    if (outputStableId.startsWith(QLatin1String("bmd"))) return QStringLiteral("bmd");
    if (outputStableId.isEmpty()) return QStringLiteral("none");
    return QStringLiteral("aja");
}

QString localGenlock(int status, const QString& referenceText) {
    if (status == 1)
        return referenceText.isEmpty() ? QStringLiteral("locked") : QStringLiteral("locked:") + referenceText;
    if (status == 0) return QStringLiteral("unlocked");
    return QStringLiteral("n/a");
}

void installSyncProviders(SyncEngine& engine, const AppSettings& settings, const EngineHooks& hooks) {
    engine.setLocalOutputKindProvider([&settings] { return localOutputKind(settings.selectedOutputStableID.value()); });
    engine.setLocalGenlockProvider([&settings, &hooks] {
        std::array<char, kGenlockTextSize> buffer{};
        const int status =
            hooks.genlockStatus(settings.selectedOutputStableID.value(), buffer.data(), kGenlockTextSize);
        buffer.back() = '\0';  // whatever the engine wrote, the text ends inside the buffer
        return localGenlock(status, QString::fromUtf8(buffer.data()));
    });
}

}  // namespace orvelo

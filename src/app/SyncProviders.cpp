/*
 * Answers the link's questions about output kind, genlock and Backup delay without letting its
 * thread touch the settings. SyncProviderCopies refreshes its values when a setting changes, and
 * the installed providers read them under the same mutex. Two plain functions turn the stored
 * identifier and the engine's genlock answer into the words sent to the peer.
 */
#include "app/SyncProviders.h"

#include "app/EngineHooks.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"

#include <array>
#include <mutex>

namespace orvelo {
namespace {
// Counts the closing zero, so at most 63 bytes of reference text survive.
constexpr int kGenlockTextSize = 64;
}

// Anything non-empty that matches neither prefix counts as "aja": "display:2" gives "display", but
// "Display:2" gives "aja".
QString localOutputKind(const QString& outputStableId) {
    if (outputStableId.startsWith(QLatin1String("display:"))) return QStringLiteral("display");
    if (outputStableId.startsWith(QLatin1String("bmd"))) return QStringLiteral("bmd");
    if (outputStableId.isEmpty()) return QStringLiteral("none");
    return QStringLiteral("aja");
}

// The text counts only for status 1: 1 with "REF" gives "locked:REF", 0 with "REF" gives
// "unlocked", and values such as -1 or 2 give "n/a".
QString localGenlock(int status, const QString& referenceText) {
    if (status == 1)
        return referenceText.isEmpty() ? QStringLiteral("locked") : QStringLiteral("locked:") + referenceText;
    if (status == 0) return QStringLiteral("unlocked");
    return QStringLiteral("n/a");
}

namespace {

// Copies of the settings the providers read, kept current on the main thread: the link reads
// them on its own thread, never the settings themselves.
class SyncProviderCopies : public QObject {
public:
    SyncProviderCopies(const AppSettings& settings, QObject* parent) : QObject(parent) {
        const auto copy = [this, &settings] {
            std::lock_guard lock(mutex_);
            selectedOutput_ = settings.selectedOutputStableID.value();
            backupDelaySec_ = settings.syncBackupDelaySec.value();
        };
        // Fills the copies before any provider can read them; otherwise the first answers would be
        // "none" and a delay of 0.
        copy();
        connect(&settings.selectedOutputStableID, &SettingBase::changed, this, copy);
        connect(&settings.syncBackupDelaySec, &SettingBase::changed, this, copy);
    }

    QString selectedOutput() const {
        std::lock_guard lock(mutex_);
        return selectedOutput_;
    }
    double backupDelaySec() const {
        std::lock_guard lock(mutex_);
        return backupDelaySec_;
    }

private:
    mutable std::mutex mutex_;
    QString selectedOutput_;
    double backupDelaySec_ = 0;
};

}  // namespace

void installSyncProviders(SyncEngine& engine, const AppSettings& settings, const EngineHooks& hooks) {
    // The engine owns the copies, so the raw pointer in the providers stays valid while the engine
    // exists. The hooks are captured by reference and must outlive the provider too.
    const auto* copies = new SyncProviderCopies(settings, &engine);
    engine.setLocalOutputKindProvider([copies] { return localOutputKind(copies->selectedOutput()); });
    engine.setLocalGenlockProvider([copies, &hooks] {
        std::array<char, kGenlockTextSize> buffer{};
        // selectedOutput() has released the mutex before the hook runs, so a slow hook cannot
        // block a settings change. The buffer starts zeroed: status 1 with nothing written gives
        // plain "locked".
        const int status = hooks.genlockStatus(copies->selectedOutput(), buffer.data(), kGenlockTextSize);
        buffer.back() = '\0';  // whatever the engine wrote, the text ends inside the buffer
        return localGenlock(status, QString::fromUtf8(buffer.data()));
    });
    engine.providers().setBackupDelaySec([copies] { return copies->backupDelaySec(); });
}

}  // namespace orvelo

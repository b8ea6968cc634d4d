/*
 * Works out one locked state from the settings, engine and mirror whenever one of them reports a
 * change, and passes it on to the controls' dimming. The lock is a child of the controls and is
 * deleted with them; the other three are held by reference and must outlive it.
 */
#include "syncui/MirrorLock.h"

#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "ui/ViewDimming.h"

#include <QWidget>

namespace orvelo {
namespace {

constexpr const char* kAsker = "mirror lock";

}  // namespace

bool mirrorLocked(bool syncEnabled, const std::optional<SyncPairing>& pairing, SyncLinkState linkState,
                  bool localControl) {
    // The pairing is tested before its role is read, since an empty one must not be dereferenced.
    return syncEnabled && pairing.has_value() && pairing->role == SyncRole::backup &&
           linkState == SyncLinkState::connected && !localControl;
}

MirrorLock::MirrorLock(QWidget* controls, AppSettings& settings, SyncEngine& engine, SyncMirror& mirror)
    : QObject(controls), controls_(controls), settings_(settings), engine_(engine), mirror_(mirror) {
    connect(&settings_.syncEnabled, &SettingBase::changed, this, &MirrorLock::refresh);
    connect(&engine_, &SyncEngine::pairingChanged, this, &MirrorLock::refresh);
    connect(&engine_, &SyncEngine::linkStateChanged, this, &MirrorLock::refresh);
    connect(&mirror_, &SyncMirror::localControlChanged, this, &MirrorLock::refresh);
    // The signals report only later changes, so the starting state is read here.
    refresh();
}

void MirrorLock::refresh() {
    locked_ =
        mirrorLocked(settings_.syncEnabled.value(), engine_.pairing(), engine_.linkState(), mirror_.localControl());
    setDimmed(controls_, kAsker, locked_, kMirrorLockOpacity);
}

}  // namespace orvelo

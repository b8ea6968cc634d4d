#pragma once

// While this machine is the Backup of a connected pairing and follows its Primary, the
// controls the lock wraps take no input and are drawn at 0.75 opacity, so that the operator
// cannot drive a Backup that mirrors the Primary. Taking local control or losing the link
// lifts it. It composes with any other dim of the same controls (ui/ViewDimming).

#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncPairing.h"

#include <QObject>

#include <optional>

class QWidget;

namespace orvelo {

class AppSettings;
class SyncEngine;
class SyncMirror;

inline constexpr double kMirrorLockOpacity = 0.75;

// Sync on, paired, as the Backup, link connected and no local control, tested in that order.
bool mirrorLocked(bool syncEnabled, const std::optional<SyncPairing>& pairing, SyncLinkState linkState,
                  bool localControl);

class MirrorLock final : public QObject {
    Q_OBJECT
public:
    // Wraps the controls and follows the five inputs until the controls go.
    MirrorLock(QWidget* controls, AppSettings& settings, SyncEngine& engine, SyncMirror& mirror);

    bool locked() const { return locked_; }

private:
    void refresh();

    QWidget* controls_;
    AppSettings& settings_;
    SyncEngine& engine_;
    SyncMirror& mirror_;
    bool locked_ = false;
};

}  // namespace orvelo

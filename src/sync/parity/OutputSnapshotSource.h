#pragma once

// This machine's output snapshot for the link's thread. Settings and screens change on the
// main thread, so the heartbeat never reads them: this object, living on the main thread,
// makes the snapshot again on every change and keeps a copy that any thread may take.

#include "sync/parity/OutputParity.h"

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace orvelo {

class AppSettings;

class OutputSnapshotSource final : public QObject {
    Q_OBJECT
public:
    using ScreenList = std::function<std::vector<OutputParity::LocalDisplay>()>;

    // Reads the screens once now and again on each refreshScreens(); settings are followed
    // through their change notifications.
    OutputSnapshotSource(const AppSettings& settings, ScreenList screens, QObject* parent = nullptr);

    // Main thread: a screen came, went or changed its size or role.
    void refreshScreens();

    // Any thread: what OutputParity::localSnapshot gave on the main thread at the last change.
    SyncMessage::OutputSettingsSnapshot snapshot(const QString& kind) const;

private:
    void remake();

    const AppSettings& settings_;
    const ScreenList screens_;
    std::vector<OutputParity::LocalDisplay> currentScreens_;
    mutable std::mutex mutex_;
    SyncMessage::OutputSettingsSnapshot displaySnapshot_;  // made for kind "display"
};

}  // namespace orvelo

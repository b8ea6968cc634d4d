#pragma once

// The rows of the Backup page's "Primary / Backup" section: the switch of the link, the
// network interface it uses, and a warning while the system keeps the link from finding
// peers. Every change of the switch or the interface reconfigures the link.

#include "sync/SyncEngine.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;

namespace orvelo {

class AppSettings;
class WarningLabel;

class BackupHeaderSection final : public QWidget {
    Q_OBJECT
public:
    BackupHeaderSection(AppSettings& settings, SyncEngine& engine, QWidget* parent = nullptr);

    // The interfaces the picker offers, read as the page appeared.
    void showInterfaces(const QList<SyncEngine::Interface>& interfaces);

private:
    void redraw();

    AppSettings& settings_;
    SyncEngine& engine_;
    QList<SyncEngine::Interface> interfaces_;
    QComboBox* picker_;
    WarningLabel* blocked_;
    WarningLabel* pairingFile_;
};

// Puts the link in the stored configuration; the link ignores a configuration it already runs.
void reconfigureSyncLink(SyncEngine& engine, const AppSettings& settings);

}  // namespace orvelo

#pragma once

// The "Project settings" section of the Backup page while this machine is paired. On the
// Backup: whether the Primary's settings have arrived, the settings kept local here, each
// with the means to hand it back to the Primary, those that did not take, and the means to
// hand all of them back. On the Primary: the same state as the Backup's heartbeats report
// it. It keeps nothing of its own: it is redrawn from the published state whenever that
// changes, and its only changes are to the Backup's kept-local settings.

#include "settings/SettingValue.h"
#include "sync/model/SyncPairing.h"
#include "syncui/BackupPageServices.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvelo {

class StatusDot;

class BackupSettingsSyncSection final : public QWidget {
    Q_OBJECT
public:
    // The rows only; the page puts them under the section's header, with the explanation.
    BackupSettingsSyncSection(const BackupPageServices& services, const SyncPairing& pairing,
                              QWidget* parent = nullptr);

    // Shows the published state now; also run on every change the section observes.
    void redraw();

private:
    void buildRows();
    void observe();
    void showKeptLocal(const QStringList& labels);
    void showAttention(const QStringList& messages);
    QWidget* keptLocalRow(const QString& label, QWidget* parent);

    // Hands the settings not in `kept` back to the Primary's last values.
    void keepOnly(SettingValueMap kept);
    void usePrimarys(const QString& key);
    void resetAll();

    const BackupPageServices services_;
    const SyncRole role_;

    QVBoxLayout* layout_ = nullptr;
    StatusDot* statusDot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* keptLocalLine_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    // The rows of the lists as last drawn; made anew when a list changes.
    QWidget* keptLocalRows_ = nullptr;
    QWidget* attentionRows_ = nullptr;
    QStringList drawnKeptLocal_;
    QStringList drawnAttention_;
};

// The whole section for the page's paired layout: header, rows and explanation.
QWidget* makeSettingsSyncSection(const BackupPageServices& services, const SyncPairing& pairing, QWidget* parent);

}  // namespace orvelo

#pragma once

// The Backup page's "Link health" section while the link is connected: on the Backup the
// clock's offset, round trip and skew, the playhead's drift and a warning when the Primary
// plays another clip; on both machines the pair's expected timing and, during a copy, the
// media copy's progress. Read-only; redrawn from the published state whenever that changes.

#include "sync/model/SyncPairing.h"
#include "syncui/BackupPageServices.h"
#include "ui/Tone.h"

#include <QWidget>

class QFormLayout;
class QLabel;

namespace orvelo {

class WarningLabel;

class BackupHealthSection final : public QWidget {
    Q_OBJECT
public:
    // The rows only; the page puts them under the section's header.
    BackupHealthSection(const BackupPageServices& services, SyncPairing pairing, QWidget* parent = nullptr);

    void redraw();

private:
    QLabel* valueLabel(const QString& name, const QString& label);
    void observe();
    void paint(QLabel& label, Tone tone) const;

    const BackupPageServices services_;
    const SyncPairing pairing_;
    QFormLayout* form_ = nullptr;
    QLabel* offset_ = nullptr;
    QLabel* rtt_ = nullptr;
    QLabel* skew_ = nullptr;
    QLabel* drift_ = nullptr;
    WarningLabel* diverged_ = nullptr;
    QLabel* timing_ = nullptr;
    QLabel* media_ = nullptr;
};

}  // namespace orvelo

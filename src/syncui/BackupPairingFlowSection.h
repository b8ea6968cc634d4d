#pragma once

// The last rows of the Backup page while sync is on: the code to compare while a pairing
// this machine began waits for the other operator, and the link's latest failure.

#include <QWidget>

class QLabel;

namespace orvelo {

class SyncEngine;
class WarningLabel;

class BackupPairingFlowSection final : public QWidget {
    Q_OBJECT
public:
    explicit BackupPairingFlowSection(SyncEngine& engine, QWidget* parent = nullptr);

private:
    void redraw();

    SyncEngine& engine_;
    QWidget* codeRow_;
    QLabel* code_;
    WarningLabel* error_;
};

}  // namespace orvelo

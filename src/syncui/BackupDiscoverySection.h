#pragma once

// The rows of the Backup page's "Found on network" section: the machines the link finds,
// each with the button that pairs this machine with it as its Backup.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orvelo {

class ConfirmationPresenter;
class SyncEngine;

class BackupDiscoverySection final : public QWidget {
    Q_OBJECT
public:
    BackupDiscoverySection(SyncEngine& engine, ConfirmationPresenter& confirmations, QWidget* parent = nullptr);

private:
    void redraw();

    SyncEngine& engine_;
    ConfirmationPresenter& confirmations_;
    QLabel* searching_;
    QVBoxLayout* candidates_;
};

}  // namespace orvelo

#pragma once

// The rows of the Backup page's "Connect by IP" section, for networks where discovery
// finds nothing: this machine's own address to read off, and the other machine's address
// and port to pair with. The typed address and port are the page's to keep while it shows.

#include "sync/SyncEngine.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelo {

class AppSettings;
class ConfirmationPresenter;

class BackupManualConnectSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHostFieldWidth = 140;
    static constexpr int kPortFieldWidth = 64;

    BackupManualConnectSection(AppSettings& settings, SyncEngine& engine, ConfirmationPresenter& confirmations,
                               QWidget* parent = nullptr);

    // The interfaces whose addresses "This machine" lists, read as the page appeared.
    void showInterfaces(const QList<SyncEngine::Interface>& interfaces);

private:
    void redraw();
    void connectToTyped();

    AppSettings& settings_;
    SyncEngine& engine_;
    ConfirmationPresenter& confirmations_;
    QList<SyncEngine::Interface> interfaces_;
    QLabel* localAddress_;
    QLineEdit* host_;
    QLineEdit* port_;
    QPushButton* connect_;
};

}  // namespace orvelo

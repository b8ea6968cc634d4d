#pragma once

// The "Pairing" section of the Backup page while this machine is paired: who is who, the
// link, the peer's build with what an older build lacks, the peer's output compared with
// this machine's and the means to match them, on the Primary the backup's show folder with
// its media check and copy, and the button that ends the pairing. It keeps nothing of its
// own: it is redrawn from the published state whenever that changes.

#include "sync/model/SyncPairing.h"
#include "syncui/BackupPageServices.h"
#include "ui/Tone.h"

#include <QWidget>

#include <optional>

class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orvelo {

class MiddleElidedLabel;
class StatusDot;

class BackupPairingSection final : public QWidget {
    Q_OBJECT
public:
    // The rows only; the page puts them under the section's "Pairing" header. The page
    // makes a new section when the pairing record changes.
    BackupPairingSection(const BackupPageServices& services, SyncPairing pairing, QWidget* parent = nullptr);

    // Shows the published state now; also run on every change the section observes.
    void redraw();

private:
    void buildRows();
    void buildPeerRows();
    void buildFolderRows();
    void buildMediaRows();
    void observe();
    void showPeer(bool peerShown);
    void showFolder();
    void showMedia(bool folderChosen);
    void paint(QLabel& label, Tone tone) const;

    void matchOutputSettings();
    void chooseRemoteFolder();
    void clearRemoteFolder();
    void replaceAll();
    void unpair();

    const BackupPageServices services_;
    const SyncPairing pairing_;
    // The peer's output as last drawn: what the Backup's match applies.
    std::optional<SyncMessage::OutputSettingsSnapshot> drawnPeerOutput_;

    QFormLayout* form_ = nullptr;
    QLabel* role_ = nullptr;
    StatusDot* linkDot_ = nullptr;
    QLabel* linkText_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QLabel* peerBuild_ = nullptr;
    QLabel* webWarning_ = nullptr;
    QLabel* seekWarning_ = nullptr;
    QLabel* loopWarning_ = nullptr;
    QWidget* peerOutputRow_ = nullptr;
    QLabel* peerOutputLine_ = nullptr;
    QLabel* peerOutputDetail_ = nullptr;
    QWidget* parityRow_ = nullptr;
    QLabel* parityText_ = nullptr;
    QPushButton* matchButton_ = nullptr;
    QWidget* folderRow_ = nullptr;
    MiddleElidedLabel* folderPath_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QLabel* folderHelp_ = nullptr;
    QLabel* ownMachineWarning_ = nullptr;
    QLabel* reportText_ = nullptr;
    QWidget* scanRow_ = nullptr;
    QLabel* scanText_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* copyMissingButton_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    QWidget* copyRow_ = nullptr;
    QLabel* copyCount_ = nullptr;
    QProgressBar* copyBar_ = nullptr;
    MiddleElidedLabel* copyFile_ = nullptr;
};

}  // namespace orvelo

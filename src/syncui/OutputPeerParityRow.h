#pragma once

// The Output page's row under "Output to" on a paired, connected machine: the peer's output
// settings where they differ from this machine's, and "Match output settings" where the
// difference can be matched. Empty (hidden) otherwise. It keeps nothing of its own: it is
// redrawn from the link's published state and the local settings whenever they change.

#include "sync/model/SyncMessage.h"
#include "sync/model/SyncRole.h"
#include "sync/parity/OutputParity.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace orvelo {

class AppSettings;
class SyncEngine;

class OutputPeerParityRow final : public QWidget {
    Q_OBJECT
public:
    OutputPeerParityRow(SyncEngine& engine, AppSettings& settings, OutputParity::ApplyServices parity,
                        QWidget* parent = nullptr);

    // Shows the published state now; also run on every change the row observes.
    void redraw();

private:
    void matchOutputSettings();

    SyncEngine& engine_;
    AppSettings& settings_;
    const OutputParity::ApplyServices parity_;
    // The role and peer output as last drawn: what a click acts on.
    std::optional<SyncRole> drawnRole_;
    std::optional<SyncMessage::OutputSettingsSnapshot> drawnPeerOutput_;

    QLabel* peerLine_ = nullptr;
    QLabel* differs_ = nullptr;
    QPushButton* matchButton_ = nullptr;
};

}  // namespace orvelo

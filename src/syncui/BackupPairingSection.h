#pragma once

// The "Pairing" section of the Backup page while this machine is paired: who is who, the
// link, the peer's build with what an older build lacks, the peer's output compared with
// this machine's and the means to match them, on the Primary the backup's show folder with
// its media check and copy, and the button that ends the pairing. It keeps nothing of its
// own: it is redrawn from the published state whenever that changes.

#include "sync/model/SyncPairing.h"
#include "syncui/BackupPageServices.h"

#include <QWidget>

namespace orvelo {

class BackupPairingSection final : public QWidget {
    Q_OBJECT
public:
    // The rows only; the page puts them under the section's "Pairing" header. The page
    // makes a new section when the pairing record changes.
    BackupPairingSection(const BackupPageServices& services, SyncPairing pairing, QWidget* parent = nullptr);

    // Shows the published state now; also run on every change the section observes.
    void redraw();
};

}  // namespace orvelo

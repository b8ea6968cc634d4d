#include "syncui/BackupPairingSection.h"

namespace orvelo {

BackupPairingSection::BackupPairingSection(const BackupPageServices&, SyncPairing, QWidget* parent) : QWidget(parent) {}

void BackupPairingSection::redraw() {}

}  // namespace orvelo

#pragma once

// The Backup page's "Media" section, shown on the Backup: where the show media lives on
// this machine, chosen with a folder chooser or cleared, and how clips are found while
// none is set.

#include "syncui/BackupPageServices.h"

#include <QWidget>

class QPushButton;

namespace orvelo {

class MiddleElidedLabel;

class BackupMediaSection final : public QWidget {
    Q_OBJECT
public:
    // The rows only; the page puts them under the section's header.
    explicit BackupMediaSection(const BackupPageServices& services, QWidget* parent = nullptr);

    void redraw();
    // Asks the operator for the folder; a chosen one is stored as it is.
    void chooseShowFolder();

private:
    const BackupPageServices services_;
    MiddleElidedLabel* path_ = nullptr;
    QPushButton* clear_ = nullptr;
};

}  // namespace orvelo

#pragma once

// One machine's "Pairing" section over that machine's real services, with sync on and its
// main screen listed.

#include "BackupPageMachine.h"
#include "syncui/BackupPairingSection.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>
#include <vector>

namespace orvelo::test {

class PairingWorld : public BackupPageMachine {
public:
    // Paired in this role; the link's state is the test's.
    explicit PairingWorld(SyncRole role);
    // Over a started, paired link.
    explicit PairingWorld(SyncEngine& startedLink);

    // Builds the section for the engine's pairing (again, as the page does on a new record).
    void build();

    // A row's widget by name, and whether the section shows it.
    template <typename Widget = QWidget>
    Widget* find(const QString& name) const {
        return section->findChild<Widget*>(name);
    }
    bool shows(const QString& name) const;
    QString text(const QString& name) const;
    // Clicks the named button; false when it is hidden or disabled.
    bool click(const QString& name) const;
    // Keeps the section's picture at both interface scales, in the application's dark look,
    // under ORVELO_SCREENSHOT_DIR when it is set.
    void screenshot(const QString& name);

    std::unique_ptr<BackupPairingSection> section;
};

}  // namespace orvelo::test

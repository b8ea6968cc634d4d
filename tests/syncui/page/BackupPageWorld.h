#pragma once

// One machine's whole Backup page, as the Settings window shows it, over that machine's
// real services.

#include "BackupPageMachine.h"
#include "syncui/BackupSettingsPanel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace orvelo::test {

class BackupPageWorld : public BackupPageMachine {
public:
    // The link's state is the test's to set.
    explicit BackupPageWorld(SyncRole role);
    // Over a started link.
    explicit BackupPageWorld(SyncEngine& startedLink);

    // Makes the page and shows it, as the Settings window does when its tab is chosen.
    BackupSettingsPanel& open();
    // The page goes and a new one appears, as when the operator comes back to the tab.
    BackupSettingsPanel& reopen();

    // Clicks "Enable Primary/Backup sync" as the operator does, on its box.
    void switchSync();
    // The shown sections' headers, top to bottom; a section without one as "—".
    QStringList sectionHeaders() const;
    // A shown button by its text; null when none is shown.
    QAbstractButton* button(const QString& text) const;
    QLineEdit* field(const QString& name) const;
    // The text of the shown labelled row's content, or of a named label.
    QString text(const QString& name) const;
    // Keeps the page's picture at both interface scales under ORVELO_SCREENSHOT_DIR.
    void screenshot(const QString& name);

    std::unique_ptr<BackupSettingsPanel> page;
};

}  // namespace orvelo::test

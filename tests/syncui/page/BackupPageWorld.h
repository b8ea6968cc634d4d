#pragma once

// One machine's Backup page over a real link, mirror and media work: either a started
// link of a test machine or one whose published state the test sets. The interfaces, the
// folder chooser and the confirmations are the test's.

#include "AnsweringConfirmations.h"
#include "MediaSide.h"

#include "../../settingsui/AnsweringChooser.h"
#include "core/ThreadHandOff.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "syncui/BackupSettingsPanel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace orvelo::test {

class BackupPageWorld {
public:
    // The link's state is the test's to set.
    explicit BackupPageWorld(SyncRole role);
    // Over a started link.
    explicit BackupPageWorld(SyncEngine& startedLink);

    BackupPageServices services();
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

    MediaSide side;
    SyncClock clock;
    SyncDrift drift;
    SettingsNavigation navigation;
    AnsweringChooser chooser;
    AnsweringConfirmations confirmations;
    QList<SyncEngine::Interface> interfaces;
    ThreadHandOff mainThread;
    // Where the page shows the setup guide; none by default.
    std::function<void()> showSetupGuide;
    std::unique_ptr<BackupSettingsPanel> page;
};

}  // namespace orvelo::test

#pragma once

// One machine's "Pairing" section over its real mirror, media work and settings: the link's
// published state set by the test (or a started, paired link), a folder chooser and a
// confirmation the test answers in the operator's place, and local outputs the test lists.

#include "AnsweringConfirmations.h"
#include "MediaSide.h"
#include "core/ThreadHandOff.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "syncui/BackupPairingSection.h"

#include "../../settingsui/AnsweringChooser.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <memory>
#include <vector>

namespace orvelo::test {

class PairingWorld {
public:
    // Paired in this role; the link's state is the test's.
    explicit PairingWorld(SyncRole role);
    // Over a started, paired link.
    explicit PairingWorld(SyncEngine& startedLink);

    BackupPageServices services();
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

    MediaSide side;
    AppSettings& settings;
    SyncEngine& engine;
    SyncClock clock;
    SyncDrift drift;
    SettingsNavigation navigation;
    ThreadHandOff mainThread;
    AnsweringChooser chooser;
    AnsweringConfirmations confirmations;
    std::vector<OutputParity::LocalDisplay> screens{
        {.id = 1, .name = QStringLiteral("eDP-1"), .pixels = QStringLiteral("1920x1080"), .isPrimary = true}};
    std::vector<OutputParity::ListedOutput> devices;
    QString home;
    std::unique_ptr<BackupPairingSection> section;
};

}  // namespace orvelo::test

#pragma once

// One machine's firing, "Media" and "Link health" sections over its real settings, mirror,
// media work, clock and drift: the link's published state set by the test (or a started,
// paired link), and a folder chooser the test answers in the operator's place.

#include "AnsweringConfirmations.h"
#include "MediaSide.h"
#include "core/ThreadHandOff.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "syncui/BackupPageServices.h"

#include "../../settingsui/AnsweringChooser.h"

#include <QLabel>

#include <memory>

namespace orvelo::test {

class HealthWorld {
public:
    // Paired in this role; the link's state is the test's.
    explicit HealthWorld(SyncRole role);
    // Over a started, paired link.
    explicit HealthWorld(SyncEngine& startedLink);

    BackupPageServices services();
    // Shows the view as the page does, replacing the one shown before.
    template <typename View, typename... Args>
    View& show(Args&&... args) {
        auto* made = new View(services(), std::forward<Args>(args)...);
        place(made);
        return *made;
    }

    template <typename Widget = QWidget>
    Widget* find(const QString& name) const {
        return view->findChild<Widget*>(name);
    }
    bool shows(const QString& name) const;
    QString text(const QString& name) const;
    // Keeps the view's picture at both interface scales under ORVELO_SCREENSHOT_DIR.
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
    std::unique_ptr<QWidget> view;

private:
    void place(QWidget* made);
};

}  // namespace orvelo::test

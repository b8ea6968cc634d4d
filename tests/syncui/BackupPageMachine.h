#pragma once

// One machine's Backup page services over its real settings, link, mirror, media work,
// clock and drift: the link's published state set by the test, or a started link. The
// local outputs, interfaces, home folder, folder choices and confirmations are the test's.

#include "AnsweringConfirmations.h"
#include "MediaSide.h"

#include "../settingsui/AnsweringChooser.h"
#include "core/ThreadHandOff.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "syncui/BackupPageServices.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace orvelo::test {

class BackupPageMachine {
public:
    // The link's state is the test's to set.
    explicit BackupPageMachine(SyncRole role);
    // Over a started link.
    explicit BackupPageMachine(SyncEngine& startedLink);

    BackupPageServices services();

    MediaSide side;
    AppSettings& settings;
    SyncEngine& engine;
    SyncClock clock;
    SyncDrift drift;
    SettingsNavigation navigation;
    ThreadHandOff mainThread;
    AnsweringChooser chooser;
    AnsweringConfirmations confirmations;
    // What matching output settings finds on this machine; nothing by default.
    std::vector<OutputParity::LocalDisplay> screens;
    std::vector<OutputParity::ListedOutput> devices;
    QList<SyncEngine::Interface> interfaces;
    QString home;
};

// Whether a view shows its named child, and the text of a named label in it (empty when
// there is none).
bool showsChild(const QWidget& view, const QString& name);
QString childText(const QWidget& view, const QString& name);

}  // namespace orvelo::test

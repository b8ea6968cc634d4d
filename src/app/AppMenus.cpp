/*
 * Fills the menu bar once, at construction, and keeps two parts of it in step with stored state
 * afterwards. Most items either emit a signal of the notifier or call one of the functions in
 * MenuCommands. The Open Recent submenu is rebuilt when the recent projects store reports a
 * change, and the Review Mode tick and its stored flag follow each other in both directions. The
 * notifier and both stores are held by reference, so they must outlive the menus.
 */
#include "app/AppMenus.h"

#include "app/AppNotifier.h"
#include "app/RecentProjectsStore.h"
#include "core/UserDefaults.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace orvelo {
namespace {

// The signal is a pointer to a member of AppNotifier and is emitted without arguments, so
// openRecentProject, which needs a URL, cannot go through here.
template <typename Signal>
QAction* addPostingItem(QMenu* menu, const QString& title, AppNotifier& notifier, Signal signal,
                        const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(title);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, &notifier, [&notifier, signal] { emit(notifier.*signal)(); });
    return action;
}

QAction* addCommandItem(QMenu* menu, const QString& title, const std::function<void()>& command,
                        const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(title);
    action->setShortcut(shortcut);
    // Holds its own copy of the function: replacing a member of commands_ later does not change
    // the item, and an empty function throws std::bad_function_call when the item is triggered.
    QObject::connect(action, &QAction::triggered, menu, [command] { command(); });
    return action;
}

}  // namespace

const QString& AppMenus::reviewModeKey() {
    static const QString key = QStringLiteral("appSettings.reviewMode");
    return key;
}

AppMenus::AppMenus(QMenuBar& menuBar, AppNotifier& notifier, RecentProjectsStore& recentProjects, UserDefaults& store,
                   MenuCommands commands)
    : QObject(&menuBar), notifier_(notifier), recentProjects_(recentProjects), store_(store),
      commands_(std::move(commands)) {
    // The order of these calls is the order of the menus in the bar. commands_ has to be filled by
    // now, as the items copy their functions from it.
    buildApplicationMenu(menuBar);
    buildFileMenu(menuBar);
    buildEditMenu(menuBar);
    buildToolsMenu(menuBar);
    buildAudioMenu(menuBar);
    buildHelpMenu(menuBar);
}

void AppMenus::buildApplicationMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("ORVELO"));
    addCommandItem(menu, QStringLiteral("About ORVELO"), commands_.showAbout);
    menu->addSeparator();
    addCommandItem(menu, QStringLiteral("Check for Updates…"), commands_.checkForUpdates);
    menu->addSeparator();
    addCommandItem(menu, QStringLiteral("Settings…"), commands_.showSettings, QKeySequence(QStringLiteral("Ctrl+,")));
    menu->addSeparator();
    QAction* quit =
        addCommandItem(menu, QStringLiteral("Quit ORVELO"), commands_.quit, QKeySequence(QStringLiteral("Ctrl+Q")));
    // The application quits from any of its windows, the Settings window too.
    quit->setShortcutContext(Qt::ApplicationShortcut);
}

void AppMenus::buildFileMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("File"));
    addPostingItem(menu, QStringLiteral("New Project"), notifier_, &AppNotifier::newProject,
                   QKeySequence(QStringLiteral("Ctrl+N")));
    addPostingItem(menu, QStringLiteral("Open Project..."), notifier_, &AppNotifier::openProject,
                   QKeySequence(QStringLiteral("Ctrl+O")));
    openRecent_ = menu->addMenu(QStringLiteral("Open Recent"));
    menu->addSeparator();
    addPostingItem(menu, QStringLiteral("Save Project"), notifier_, &AppNotifier::saveProject,
                   QKeySequence(QStringLiteral("Ctrl+S")));
    addPostingItem(menu, QStringLiteral("Save Project As..."), notifier_, &AppNotifier::saveProjectAs,
                   QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    menu->addSeparator();
    addPostingItem(menu, QStringLiteral("Add Files…"), notifier_, &AppNotifier::orveloAddFiles);

    connect(&recentProjects_, &RecentProjectsStore::urlsChanged, this, &AppMenus::rebuildOpenRecent);
    // The signal reports only later changes, so the list already in the store is shown here.
    // openRecent_ must exist by now.
    rebuildOpenRecent();
}

void AppMenus::buildEditMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("Edit"));
    addPostingItem(menu, QStringLiteral("Duplicate Clip"), notifier_, &AppNotifier::orveloDuplicateSelectedClip,
                   QKeySequence(QStringLiteral("Ctrl+D")));
}

void AppMenus::buildToolsMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("Tools"));
    reviewMode_ = menu->addAction(QStringLiteral("Review Mode"));
    reviewMode_->setCheckable(true);
    reviewMode_->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // Set before toggled is connected, so that loading the stored value does not write it back.
    reviewMode_->setChecked(store_.boolValue(reviewModeKey()));
    connect(reviewMode_, &QAction::toggled, this, [this](bool on) {
        // The comparison stops an echo: when another component writes true, keyWritten ticks the
        // item, toggled(true) runs, and the store already holds true, so nothing is written again.
        if (store_.boolValue(reviewModeKey()) != on) store_.setBool(reviewModeKey(), on);
    });
    // The main window and the paired machine's settings may write the key too.
    connect(&store_, &UserDefaults::keyWritten, this, [this](const QString& key) {
        if (key == reviewModeKey()) reviewMode_->setChecked(store_.boolValue(reviewModeKey()));
    });
    menu->addSeparator();
    addPostingItem(menu, QStringLiteral("Transcode…"), notifier_, &AppNotifier::openTranscode);
    addCommandItem(menu, QStringLiteral("System Stats…"), commands_.showSystemStats);
    addCommandItem(menu, QStringLiteral("Incoming Timecode…"), commands_.showIncomingTimecode);
}

void AppMenus::buildAudioMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("Audio"));
    addPostingItem(menu, QStringLiteral("Mute All Channels (⇧M)"), notifier_, &AppNotifier::muteAllChannels);
}

void AppMenus::buildHelpMenu(QMenuBar& menuBar) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("Help"));
    addCommandItem(menu, QStringLiteral("ORVELO Guide"), commands_.showGuide, QKeySequence(QStringLiteral("Ctrl+?")));
}

void AppMenus::rebuildOpenRecent() {
    // Not clear(): "Clear Menu" itself is among the items, still inside its own signal.
    for (QAction* item : openRecent_->actions()) {
        // actions() returned a copy of the list, so removing items while looping is allowed.
        // deleteLater() puts off the deletion until control is back in the event loop.
        openRecent_->removeAction(item);
        item->deleteLater();
    }
    const QList<QUrl>& urls = recentProjects_.urls();
    for (const QUrl& url : urls) {
        // Shows the file name alone; the lambda keeps the full URL, by value, since the store's
        // list can change before the click.
        QAction* item = openRecent_->addAction(QFileInfo(url.toLocalFile()).fileName());
        connect(item, &QAction::triggered, &notifier_, [this, url] { emit notifier_.openRecentProject(url); });
    }
    if (!urls.isEmpty()) {
        openRecent_->addSeparator();
        QAction* clear = openRecent_->addAction(QStringLiteral("Clear Menu"));
        connect(clear, &QAction::triggered, this, [this] {
            // Emptied first so that save() works on the empty list.
            recentProjects_.setUrls({});
            recentProjects_.save();
        });
    }
    // menuAction() is the submenu's own entry in the File menu, which is disabled while there is
    // nothing to open.
    openRecent_->menuAction()->setEnabled(!urls.isEmpty());
}

}  // namespace orvelo

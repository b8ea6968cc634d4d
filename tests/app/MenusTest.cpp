// The main window and its menus: every item's title, shortcut and what it posts or does.
#include "app/AppMenus.h"
#include "app/BrennascopeApp.h"
#include "core/UserDefaults.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "settingsui/CountdownSettingsPanel.h"
#include "settingsui/DeviceInfoPanel.h"
#include "settingsui/HelpPanel.h"
#include "settingsui/SettingsSidebarRow.h"
#include "settingsui/SettingsView.h"
#include "ui/InterfaceScaling.h"

#include "ManualTime.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace orvelo {
namespace {

// Matches the exact text of a top-level entry that carries a submenu, and returns nullptr when
// there is none. The tests hand the result straight to titlesOf or itemTitled, which both
// dereference it, so the title asked for must exist in the bar.
QMenu* menuTitled(QMenuBar* bar, const QString& title) {
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// The first action with exactly this text wins. Dots matter: "Open Project..." ends in three full
// stops, while "Transcode…" ends in the single ellipsis character, and one never matches the
// other.
QAction* itemTitled(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title) return action;
    return nullptr;
}

// Separators become a dash entry, so a single list comparison checks the grouping of a menu as
// well as its order and wording.
QStringList titlesOf(QMenu* menu) {
    QStringList titles;
    for (QAction* action : menu->actions()) titles.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return titles;
}

class MenusTest : public ::testing::Test {
protected:
    // The window is built here but not shown. A test that types keys or needs the main window on
    // screen calls showMainWindow itself.
    MenusTest() { app.buildMainWindow(); }

    QMenuBar* bar() const { return app.mainWindow()->menuBar(); }
    QMenu* menu(const char* title) const { return menuTitled(bar(), QString::fromUtf8(title)); }

    test::ManualTime time;
    test::TestAppServices services;
    // Declared last because it is constructed from services. Members are destroyed in reverse
    // order, so the application goes first, while the notifier, the stores and the manual time it
    // was given still exist.
    BrennascopeApp app{services.services()};
};

TEST_F(MenusTest, TheMainWindowIsOrveloAt1280By900) {
    MainWindow* window = app.mainWindow();
    EXPECT_EQ(window->windowTitle(), "ORVELO");
    EXPECT_EQ(window->size(), QSize(1280, 900));
}

TEST_F(MenusTest, MenusComeInOrderWithTheirItems) {
    QStringList menus;
    for (QAction* action : bar()->actions()) menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{"ORVELO", "File", "Edit", "Tools", "Audio", "Help"}));

    EXPECT_EQ(titlesOf(menu("ORVELO")),
              (QStringList{"About ORVELO", "—", "Check for Updates…", "—", "Settings…", "—", "Quit ORVELO"}));
    EXPECT_EQ(titlesOf(menu("File")), (QStringList{"New Project", "Open Project...", "Open Recent", "—", "Save Project",
                                                   "Save Project As...", "—", "Add Files…"}));
    EXPECT_EQ(titlesOf(menu("Edit")), QStringList{"Duplicate Clip"});
    EXPECT_EQ(titlesOf(menu("Tools")),
              (QStringList{"Review Mode", "—", "Transcode…", "System Stats…", "Incoming Timecode…"}));
    EXPECT_EQ(titlesOf(menu("Audio")), QStringList{"Mute All Channels (⇧M)"});
    EXPECT_EQ(titlesOf(menu("Help")), QStringList{"ORVELO Guide"});
}

TEST_F(MenusTest, PostingItemsHaveTheirShortcutsAndPostTheirNotificationOnce) {
    using Signal = void (AppNotifier::*)();
    // An empty shortcut is an expectation too: it becomes an empty QKeySequence, so the action
    // must carry none. "Mute All Channels (⇧M)" is such a case, since the key stands in its title
    // but not in its shortcut.
    const struct {
        const char* menu;
        const char* title;
        const char* shortcut;
        // A pointer to member lets one loop spy on a different signal for each row. The type fits
        // signals without arguments, which is why openRecentProject, which carries a URL, is
        // tested separately.
        Signal signal;
    } cases[] = {
        {"File", "New Project", "Ctrl+N", &AppNotifier::newProject},
        {"File", "Open Project...", "Ctrl+O", &AppNotifier::openProject},
        {"File", "Save Project", "Ctrl+S", &AppNotifier::saveProject},
        {"File", "Save Project As...", "Ctrl+Shift+S", &AppNotifier::saveProjectAs},
        {"File", "Add Files…", "", &AppNotifier::orveloAddFiles},
        {"Edit", "Duplicate Clip", "Ctrl+D", &AppNotifier::orveloDuplicateSelectedClip},
        {"Audio", "Mute All Channels (⇧M)", "", &AppNotifier::muteAllChannels},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.title);
        QAction* action = itemTitled(menu(item.menu), QString::fromUtf8(item.title));
        // Ends the whole test at the first missing item, since the lines below would dereference
        // null; the SCOPED_TRACE above puts the item's title in the failure message.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(item.shortcut)));
        // A new spy for each row, created just before the trigger, counts that trigger alone and
        // nothing posted by earlier rows.
        QSignalSpy posted(&services.notifier, item.signal);
        action->trigger();
        EXPECT_EQ(posted.count(), 1);
    }
    // Add Files opened the real, free-standing file panel: left up, it would outlive the case,
    // and a later case's always-on-top windows would give way to it as to any question.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(window); panel != nullptr && panel->isVisible()) panel->reject();
}

TEST_F(MenusTest, TranscodeOpensTheTranscodeWindow) {
    app.showMainWindow();
    QAction* transcode = itemTitled(menu("Tools"), QStringLiteral("Transcode…"));
    ASSERT_NE(transcode, nullptr);
    EXPECT_TRUE(transcode->isEnabled());
    QSignalSpy posted(&services.notifier, &AppNotifier::openTranscode);
    transcode->trigger();
    EXPECT_EQ(posted.count(), 1);
    // There is no wait between the trigger and this look at the windows, so the notification has
    // to open the Transcode window before trigger() returns.
    const auto windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowTitle() == QStringLiteral("Transcode to ProRes");
    }));
}

TEST_F(MenusTest, ShortcutsTypedInTheMainWindowPostTheirNotification) {
    app.showMainWindow();
    // Qt matches window shortcuts only in the active window, so a key sent before activation would
    // post nothing and the counts below would stay at 0.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
    QSignalSpy save(&services.notifier, &AppNotifier::saveProject);
    QSignalSpy saveAs(&services.notifier, &AppNotifier::saveProjectAs);

    QTest::keyClick(app.mainWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(saveAs.count(), 0);
    // The counts are cumulative. Ctrl+S leaves save at 1 and saveAs at 0; Ctrl+Shift+S must then
    // move saveAs to 1 and leave save at 1, which shows that the longer chord does not also fire
    // the shorter one.
    QTest::keyClick(app.mainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(saveAs.count(), 1);
}

TEST_F(MenusTest, CtrlQQuitsFromTheSettingsWindowToo) {
    int quits = 0;
    // A counter takes the place of the real quit, which must not run inside the test process. It
    // has to be set before the key is pressed.
    app.appDelegate().quitApplication = [&] { ++quits; };
    app.showMainWindow();
    app.showSettingsWindow();
    QWidget* settings = app.settingsWindow();
    // The main window is showing as well, so the settings window is activated explicitly: Ctrl+Q
    // must work while the settings window has the focus.
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

TEST_F(MenusTest, ReviewModeTogglesTheStoredFlagAndShowsIt) {
    QAction* reviewMode = itemTitled(menu("Tools"), QStringLiteral("Review Mode"));
    ASSERT_NE(reviewMode, nullptr);
    EXPECT_EQ(reviewMode->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_FALSE(app.reviewMode());
    EXPECT_FALSE(reviewMode->isChecked());

    reviewMode->trigger();
    // Switching on is checked in the store itself and switching off through app.reviewMode(), so
    // the two triggers together cover both ways of reading the flag.
    EXPECT_TRUE(services.fixture.store().boolValue(AppMenus::reviewModeKey()));
    EXPECT_TRUE(reviewMode->isChecked());
    reviewMode->trigger();
    EXPECT_FALSE(app.reviewMode());

    // Written elsewhere (the main window, a project): the toggle follows.
    services.fixture.store().setBool(AppMenus::reviewModeKey(), true);
    // The second trigger left the item unchecked, so it can be checked here only if it follows the
    // write to the store; no action was triggered in between.
    EXPECT_TRUE(reviewMode->isChecked());
}

TEST_F(MenusTest, OpenRecentListsProjectsNewestFirstAndClearMenuEmptiesItAndTheStore) {
    QMenu* openRecent = app.menus()->openRecentMenu();
    EXPECT_FALSE(openRecent->menuAction()->isEnabled());
    EXPECT_TRUE(openRecent->actions().isEmpty());

    RecentProjectsStore& recent = *services.recentProjects;
    recent.add(QUrl::fromLocalFile(QStringLiteral("/shows/a/Show.orvelo")));
    recent.add(QUrl::fromLocalFile(QStringLiteral("/shows/b/Show.orvelo")));
    EXPECT_TRUE(openRecent->menuAction()->isEnabled());
    // Entries show the file name without its folder, so two projects called Show.orvelo look alike
    // here, and only the URL posted on a click tells them apart.
    EXPECT_EQ(titlesOf(openRecent), (QStringList{"Show.orvelo", "Show.orvelo", "—", "Clear Menu"}));

    QSignalSpy opened(&services.notifier, &AppNotifier::openRecentProject);
    // Newest first puts /shows/b, added last, at index 0 and /shows/a at index 1, so triggering
    // index 1 must post the URL in /shows/a.
    openRecent->actions().at(1)->trigger();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toUrl(), QUrl::fromLocalFile(QStringLiteral("/shows/a/Show.orvelo")));

    itemTitled(openRecent, QStringLiteral("Clear Menu"))->trigger();
    // Clearing removes the separator and the Clear Menu item along with the projects. The submenu
    // ends as it began, empty and disabled.
    EXPECT_TRUE(openRecent->actions().isEmpty());
    EXPECT_FALSE(openRecent->menuAction()->isEnabled());
    EXPECT_EQ(services.fixture.store().arrayValue(RecentProjectsStore::key()), QVariantList{});
}

TEST_F(MenusTest, TheGuideOpensSettingsOnHelpEvenWhenSettingsShowsAnotherTab) {
    QAction* guide = itemTitled(menu("Help"), QStringLiteral("ORVELO Guide"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->shortcut(), QKeySequence(QStringLiteral("Ctrl+?")));

    itemTitled(menu("ORVELO"), QStringLiteral("Settings…"))->trigger();
    SettingsView* settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    // Moves to a tab other than Help first, so the guide has to switch the page of a window that
    // is already open.
    settings->select(SettingsTab::audio);

    guide->trigger();
    // The same pointer means the open window was reused rather than a second one created.
    EXPECT_EQ(app.settingsWindow(), settings);
    EXPECT_EQ(settings->selection(), SettingsTab::help);
    auto* help = qobject_cast<HelpPanel*>(settings->page());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !services.settingsNavigation.requestedHelpSubTab().has_value(); }))
        << "the Help panel takes the request as it appears";
    EXPECT_EQ(help->subTab(), HelpSubTab::guide);
    // Requests are used up when served. One left behind would still be waiting after the Help page
    // had already appeared.
    EXPECT_FALSE(services.settingsNavigation.requestedTab().has_value());
    EXPECT_FALSE(services.settingsNavigation.requestedHelpSubTab().has_value());
}

TEST_F(MenusTest, TheSettingsWindowFollowsTheInterfaceScale) {
    app.showSettingsWindow();
    const QList<SettingsSidebarRow*> tabs = app.settingsWindow()->findChildren<SettingsSidebarRow*>();
    ASSERT_EQ(tabs.size(), 9);
    EXPECT_EQ(tabs[7]->text(), "API");
    const double atOne = designPointSize(tabs[0]->font());
    services.settings.uiFontScale.set(UIFontScale::x1_25);
    // 16.25 is 13 × 1.25. The font is read from the same row object before and after, so an open
    // window must restyle itself without being rebuilt.
    EXPECT_DOUBLE_EQ(designPointSize(tabs[0]->font()), 16.25);
    services.settings.uiFontScale.set(UIFontScale::x1);
    // Going back to x1 must give the starting size exactly, so that repeated scale changes do not
    // add up.
    EXPECT_DOUBLE_EQ(designPointSize(tabs[0]->font()), atOne);
}

TEST_F(MenusTest, ToolsWindowsOpenOnceAndComeToTheFront) {
    itemTitled(menu("Tools"), QStringLiteral("Incoming Timecode…"))->trigger();
    itemTitled(menu("Tools"), QStringLiteral("System Stats…"))->trigger();
    QStringList titles;
    // topLevelWidgets covers the whole process, not just this application object, so a window of
    // the same title left visible by another test would raise these counts.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) titles.append(window->windowTitle());
    EXPECT_EQ(titles.count(QStringLiteral("Incoming Timecode")), 1);
    EXPECT_EQ(titles.count(QStringLiteral("System Stats")), 1);

    itemTitled(menu("Tools"), QStringLiteral("System Stats…"))->trigger();
    titles.clear();
    // Unlike the first count, this one includes hidden windows, so a second System Stats window
    // would be found even if it had been created without being shown.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == QLatin1String("System Stats")) titles.append(window->windowTitle());
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(MenusTest, TheMainWindowCannotBeMadeSmallerThanItsScaledContent) {
    ContentView* content = app.mainWindow()->contentView();
    EXPECT_EQ(content->minimumSize(), QSize(1150, 520));
    services.settings.uiFontScale.set(UIFontScale::x1_25);
    // The minimum width grows by 144, from 1150 to 1294, where scaling the whole width would give
    // 1437.5; the minimum height stays at 520. The limit must change as soon as the setting does.
    EXPECT_EQ(content->minimumSize(), QSize(1294, 520));
    // 1000 × 400 is below the minimum in both directions. The checks measure the content rather
    // than the window, because the content's minimum is the rule being kept.
    app.mainWindow()->resize(1000, 400);
    EXPECT_GE(content->width(), 1294);
    EXPECT_GE(content->height(), 520);
}

// The Device tab scans with the player's own services and asks before it takes a playing
// clip off air: with nothing playing, Re-engage goes straight to the rescan.
TEST_F(MenusTest, TheDeviceTabShowsTheOutputsThePlayerLists) {
    app.showSettingsWindow();
    SettingsView* settings = app.settingsWindow();
    settings->select(SettingsTab::device);
    auto* page = qobject_cast<DeviceInfoPanel*>(settings->page());
    ASSERT_NE(page, nullptr);
    // The scan and the driver reading finish through the event loop, and both are needed: the next
    // line dereferences driverStatus, which is empty until a reading has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->scan().isScanning() && page->driverStatus(); }));
    EXPECT_EQ(page->driverStatus()->status, DeckLinkDriverReading::Status::notInstalled);
    // One card for each output scanned. The comparison holds for an empty list as well, so the
    // test needs no output device.
    EXPECT_EQ(page->cards().size(), page->scan().outputs().size());
    page->reEngage();
    // Checked without returning to the event loop: reEngage must start the scan itself, and a
    // question put up first would leave isScanning false here.
    EXPECT_TRUE(page->scan().isScanning());
    // Lets the rescan finish before the fixture is torn down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->scan().isScanning(); }));
}

TEST_F(MenusTest, TheCountdownTabShowsTheCountdownPageWhosePreviewIsTheApplications) {
    app.showSettingsWindow();
    SettingsView* settings = app.settingsWindow();
    settings->select(SettingsTab::countdown);
    auto* page = settings->findChild<CountdownSettingsPanel*>();
    ASSERT_NE(page, nullptr);
    QPushButton* showPreview = nullptr;
    // The button is found by its visible text, so the label is part of what the test fixes; should
    // several match, the last one is used.
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Show Preview…")) showPreview = button;
    ASSERT_NE(showPreview, nullptr);
    showPreview->click();
    // Counts across the whole process, so a preview window made by the page in addition to the
    // application's would give 2.
    int previews = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Countdown Preview")) ++previews;
    EXPECT_EQ(previews, 1);
}

}  // namespace
}  // namespace orvelo

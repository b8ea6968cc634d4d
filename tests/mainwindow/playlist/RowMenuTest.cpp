// The row menus from the one menu model: entries, order, enablement and check marks for
// folder, clip, attached-audio, audio, web and still rows; what the entries do (flag
// exclusion through the list's edit path, the real trigger sheet, the row's name field, the web
// sheet's edit target, reset, what reaches the desktop); the drawn QMenu; and the delete
// and clear confirmations as real window-modal dialogs answered offscreen.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "RecordingWebPageSheet.h"
#include "ScriptedLTCInput.h"
#include "StandInDesktops.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/PlaylistConfirmations.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowContextMenu.h"
#include "mainwindow/playlist/RowMenuModel.h"
#include "mainwindow/playlist/WebPageEditModifier.h"
#include "remote/LTCReceiver.h"
#include "remote/TriggerTCEditModifier.h"
#include "remote/TriggerTCEditorView.h"
#include "settings/AppSettings.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

// One line per entry: text, then "-" when disabled, "[x]"/"[ ]" for check marks, "!" destructive.
QStringList describe(const std::vector<RowMenuEntry>& menu) {
    QStringList lines;
    for (const RowMenuEntry& entry : menu) {
        if (entry.isSeparator()) {
            lines << "---";
            continue;
        }
        QString line = entry.text;
        if (entry.checked) line += *entry.checked ? " [x]" : " [ ]";
        if (!entry.enabled) line += " -";
        if (entry.destructive) line += " !";
        lines << line;
    }
    return lines;
}

const RowMenuEntry& entryNamed(const std::vector<RowMenuEntry>& menu, const QString& text) {
    const auto found =
        std::find_if(menu.begin(), menu.end(), [&](const RowMenuEntry& entry) { return entry.text == text; });
    EXPECT_NE(found, menu.end()) << text.toStdString();
    return *found;
}

class RowMenus : public testing::Test {
protected:
    RowMenus() {
        actions.isPaired = [this] { return paired; };
        actions.copyToBackup = [this](const QString& id, const QUrl& url) { copies << id + " " + url.fileName(); };
        actions.showTranscode = [this](const QUuid& id) { transcodes << id; };
        actions.reloadWebPage = [this](const QUuid& id) { reloads << id; };
        actions.webPageSheet = &webPageSheet;
        PlaylistColumnServices services = world.services();
        services.transport.webRenderTargetIDs = [this] { return liveWebRows; };
        model = std::make_unique<RowMenuModel>(services, list, desktop, actions);
    }

    std::vector<RowMenuEntry> menuFor(int index) const {
        return model->rowContextMenu(index, world.playlist.items()[index]);
    }

    test::ColumnWorld world;
    PlaylistListController list{world.services()};
    test::RecordingDesktop desktop;
    test::RecordingWebPageSheet webPageSheet;
    RowMenuActions actions;
    bool paired = false;
    QStringList copies;
    QList<QUuid> transcodes;
    QList<QUuid> reloads;
    QList<QUuid> liveWebRows;
    std::unique_ptr<RowMenuModel> model;
};

TEST_F(RowMenus, EachKindOfRowGetsItsEntriesInOrder) {
    PlaylistItem folder = world.folder("F");
    PlaylistItem shut = world.folder("G", true);
    PlaylistItem clip = world.clip("A.mov");
    clip.autoplayNext = true;
    clip.triggerTC = QStringLiteral("10:00:00:00");
    PlaylistItem still = world.clip("S.png", test::ColumnWorld::movieInfo(1, 0));
    PlaylistItem attached = world.clip("S.wav", test::ColumnWorld::audioInfo(2, 48000, 5));
    attached.audioLinkedToPrev = true;
    PlaylistItem looseStill = world.clip("T.png", test::ColumnWorld::movieInfo(1, 0));
    PlaylistItem audio = world.clip("T.wav", test::ColumnWorld::audioInfo(2, 48000, 5));
    PlaylistItem offline = world.clip("Gone.mov", test::ColumnWorld::movieInfo(), false);
    world.playlist.setItems({folder, shut, clip, still, attached, looseStill, audio, offline});
    world.world.settings.tcControlEnabled.set(true);

    EXPECT_EQ(describe(menuFor(0)), QStringList({"Rename…", "Duplicate", "Delete !", "---", "Collapse"}));
    EXPECT_EQ(describe(menuFor(1)), QStringList({"Rename…", "Duplicate", "Delete !", "---", "Expand"}));
    const QStringList flags{"Loop [ ]", "Auto-Next [x]", "Jump-to-First [ ]", "---"};
    EXPECT_EQ(describe(menuFor(2)), QStringList({"Rename…", "Show in File Manager", "Copy file to Backup -", "---"}) +
                                        flags +
                                        QStringList({"Trigger Timecode (10:00:00:00)…", "---", "Delete !", "Duplicate",
                                                     "Reset", "---", "Transcode…"}));
    EXPECT_EQ(describe(menuFor(4)),
              QStringList({"Rename…", "Show in File Manager", "Copy file to Backup -", "---", "Detach from Image Above",
                           "---", "Delete !", "Duplicate", "Reset", "---", "Transcode… -"}));
    const QStringList audioMenu = describe(menuFor(6));
    EXPECT_EQ(audioMenu.mid(3, 3), QStringList({"---", "Attach to Image Above", "---"}));
    EXPECT_EQ(audioMenu.last(), "Transcode… -");
    EXPECT_EQ(describe(menuFor(5)).mid(3, 2), QStringList({"---", "Loop [ ]"})) << "a still: one divider";
    EXPECT_EQ(describe(menuFor(5)).last(), "Transcode… -");
    const QStringList offlineMenu = describe(menuFor(7));
    EXPECT_EQ(offlineMenu.mid(1, 2), QStringList({"Show in File Manager -", "Copy file to Backup -"}));
    EXPECT_EQ(offlineMenu.last(), "Transcode… -");

    world.world.settings.tcControlEnabled.set(false);
    EXPECT_TRUE(describe(menuFor(3)).contains("Set Trigger Timecode… -"));
}

TEST_F(RowMenus, BackupCopyNeedsAPairingAShowFolderAndTheFile) {
    PlaylistItem clip = world.clip("A.mov");
    world.playlist.setItems({clip});
    struct Case {
        bool paired;
        QString folder;
        bool enabled;
    };
    for (const Case& c : {Case{false, "/shows", false}, Case{true, "", false}, Case{true, "/shows", true}}) {
        paired = c.paired;
        world.world.settings.syncRemoteShowFolderPath.set(c.folder);
        EXPECT_EQ(entryNamed(menuFor(0), "Copy file to Backup").enabled, c.enabled) << c.paired;
    }
    entryNamed(menuFor(0), "Copy file to Backup").action();
    EXPECT_EQ(copies, QStringList({clip.id.toString(QUuid::WithoutBraces).toUpper() + " A.mov"}));
    entryNamed(menuFor(0), "Show in File Manager").action();
    EXPECT_EQ(desktop.calls, QStringList({"reveal " + clip.filePath()}));
    entryNamed(menuFor(0), "Transcode…").action();
    EXPECT_EQ(transcodes, QList<QUuid>({clip.id}));
}

TEST_F(RowMenus, PlayFlagsAreExclusiveAndGoThroughTheListsEditPath) {
    PlaylistItem clip = world.clip("A.mov");
    clip.isLooping = true;
    world.playlist.setItems({clip});
    struct Step {
        QString entry;
        bool loop, next, first;
        QString undo;
    };
    const Step steps[] = {
        {"Auto-Next", false, true, false, "Toggle Loop"},
        {"Loop", true, false, false, "Toggle Loop"},
        {"Jump-to-First", false, false, true, "Toggle Loop"},
        {"Jump-to-First", false, false, false, "Toggle Auto-First"},
    };
    for (const Step& s : steps) {
        entryNamed(menuFor(0), s.entry).action();
        const PlaylistItem& row = world.playlist.items()[0];
        EXPECT_EQ(row.isLooping, s.loop) << s.entry.toStdString();
        EXPECT_EQ(row.autoplayNext, s.next) << s.entry.toStdString();
        EXPECT_EQ(row.autoplayFirst, s.first) << s.entry.toStdString();
        EXPECT_EQ(world.undoStack.undoText(), s.undo) << s.entry.toStdString();
    }
    EXPECT_TRUE(world.project.hasUnsavedChanges());
}

// The entries as the window wires them: a column in a window, its editing parts, and the
// real trigger and web-page sheets over that window.
// A window with the column's editing parts and their real sheets.
struct EditingWindow {
    EditingWindow(test::ColumnWorld& world, DesktopServices& desktop, RowMenuActions actions)
        : sidebar(world.services(), picker, &window), ltc(world.world.settings, ltcInputs.factory()),
          editing(world.services(), sidebar, confirmations, triggerSheets, desktop, withWebSheet(actions)) {
        window.resize(500, 600);
        sidebar.resize(480, 580);
        window.show();
    }
    RowMenuActions withWebSheet(RowMenuActions actions) {
        actions.webPageSheet = &webPageSheets;
        return actions;
    }

    QWidget window;
    test::AnsweringPicker picker;
    PlaylistSidebar sidebar;
    DialogConfirmationPresenter confirmations{&window};
    ScriptedLTCInputs ltcInputs;
    LTCReceiver ltc;
    TriggerTCEditorDialogPresenter triggerSheets{&window, ltc};
    WebPageEditorDialogPresenter webPageSheets{&window};
    PlaylistEditing editing;
};

TEST_F(RowMenus, EntriesOpenTheSheetsRenameAndReset) {
    EditingWindow open(world, desktop, actions);
    QWidget& window = open.window;
    PlaylistSidebar& sidebar = open.sidebar;
    WebPageEditorDialogPresenter& webPageSheets = open.webPageSheets;
    PlaylistEditing& editing = open.editing;
    const auto windowMenuFor = [&](int index) {
        return editing.menus().rowContextMenu(index, world.playlist.items()[index]);
    };

    PlaylistItem clip = world.clip("A.mov");
    clip.displayName = QStringLiteral("Opener");
    clip.gainDB = -3;
    clip.triggerTC = QStringLiteral("01:00:00:00");
    world.playlist.setItems({world.folder("F"), clip});
    world.playlist.addWebPage(QStringLiteral("https://example.org/page"));
    world.playlist.addWebPage(QStringLiteral("https://example.net/x"), QStringLiteral("Scores"));
    world.world.settings.tcControlEnabled.set(true);

    entryNamed(windowMenuFor(1), "Trigger Timecode (01:00:00:00)…").action();
    QPointer<TriggerTCEditorView> sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TriggerTCEditorView* open : window.findChildren<TriggerTCEditorView*>())
            if (open->isVisible()) sheet = open;
        return !sheet.isNull();
    })) << "no trigger sheet opened";
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QStringList labels;
    for (QLabel* label : sheet->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("Opener")) << labels.join('|').toStdString();
    EXPECT_EQ(sheet->field()->text(), "01:00:00:00");
    ASSERT_TRUE(world.state.triggerEditTarget());
    EXPECT_EQ(world.state.triggerEditTarget()->itemID, clip.id);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_FALSE(world.state.triggerEditTarget());

    entryNamed(windowMenuFor(1), "Rename…").action();
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({1}));
    model->beginRenameFromMenu(9);
    EXPECT_EQ(world.state.inlineRenameID(), clip.id) << "a row that is gone: nothing";
    PlaylistItemView* row = sidebar.list()->rowView(1);
    ASSERT_NE(row, nullptr);
    QLineEdit* field = row->renameField();
    ASSERT_NE(field, nullptr) << "the row's name field opens";
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Opener");
    field->setText(QStringLiteral("Walk-in"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(world.playlist.items()[1].displayName, "Walk-in");
    EXPECT_EQ(world.undoStack.undoText(), "Rename Clip");

    entryNamed(windowMenuFor(2), "Edit URL…").action();
    ASSERT_TRUE(world.state.webPageEditTarget());
    EXPECT_EQ(world.state.webPageEditTarget()->urlString, "https://example.org/page");
    EXPECT_EQ(world.state.webPageEditTarget()->name, "") << "a name given by default is offered empty";
    QPointer<WebPageEditorView> webSheet = webPageSheets.openSheet();
    ASSERT_FALSE(webSheet.isNull());
    EXPECT_EQ(webSheet->urlField()->text(), "https://example.org/page");
    entryNamed(windowMenuFor(3), "Edit URL…").action();
    EXPECT_TRUE(webSheet.isNull() || !webSheet->isVisible()) << "one sheet at a time";
    EXPECT_EQ(world.state.webPageEditTarget()->name, "Scores");
    EXPECT_EQ(std::get<WebPageEditTarget::Edit>(world.state.webPageEditTarget()->mode).itemID,
              world.playlist.items()[3].id);
    webSheet = webPageSheets.openSheet();
    ASSERT_FALSE(webSheet.isNull());
    EXPECT_EQ(webSheet->nameField()->text(), "Scores");
    webSheet->nameField()->setText(QStringLiteral("Scoreboard"));
    webSheet->commitButton()->click();
    EXPECT_EQ(world.playlist.items()[3].displayName, "Scoreboard");
    EXPECT_EQ(world.undoStack.undoText(), "Edit Web Page");
    EXPECT_FALSE(world.state.webPageEditTarget()) << "the sheet closed and cleared its target";

    PlaylistItem web = world.playlist.items()[2];
    web.isLooping = false;
    world.playlist.updateItem(web);
    entryNamed(windowMenuFor(1), "Reset").action();
    const PlaylistItem& reset = world.playlist.items()[1];
    EXPECT_EQ(reset.displayName, "A");
    EXPECT_EQ(reset.gainDB, 0.0);
    EXPECT_FALSE(reset.triggerTC);
    EXPECT_EQ(world.undoStack.undoText(), "Reset Clip");
    entryNamed(windowMenuFor(2), "Reset").action();
    EXPECT_TRUE(world.playlist.items()[2].isLooping) << "a web row resets to looping";
}

TEST_F(RowMenus, EditingAPageBehindALoginNeverShowsItsPasswordAndKeepsIt) {
    EditingWindow open(world, desktop, actions);
    WebPageEditorDialogPresenter& webPageSheets = open.webPageSheets;
    PlaylistEditing& editing = open.editing;
    world.playlist.addWebPage(QStringLiteral("https://wall:S3cret@example.org/live"), QStringLiteral("Wall"));

    struct Case {
        const char* name;
        const char* typed;  // none: the address is left as it was offered
        const char* stored;
    };
    const Case cases[] = {
        {"only the name edited", nullptr, "https://wall:S3cret@example.org/live"},
        {"the path edited around the mask", "https://wall:***@example.org/replay",
         "https://wall:S3cret@example.org/replay"},
        {"a new password typed", "https://wall:N3w@example.org/replay", "https://wall:N3w@example.org/replay"},
        {"another user keeps the mask as typed", "https://guest:***@example.org/replay",
         "https://guest:***@example.org/replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entryNamed(editing.menus().rowContextMenu(0, world.playlist.items()[0]), "Edit URL…").action();
        QPointer<WebPageEditorView> sheet = webPageSheets.openSheet();
        ASSERT_FALSE(sheet.isNull());
        EXPECT_FALSE(sheet->urlField()->text().contains("S3cret")) << "the password is not on the screen";
        if (c.typed != nullptr) sheet->urlField()->setText(QString::fromUtf8(c.typed));
        sheet->commitButton()->click();
        EXPECT_EQ(world.playlist.items()[0].webURLString, QString::fromUtf8(c.stored));
        world.playlist.updateItem([&] {
            PlaylistItem row = world.playlist.items()[0];
            row.webURLString = QStringLiteral("https://wall:S3cret@example.org/live");
            return row;
        }());
    }
}

TEST_F(RowMenus, WebEntriesOpenOnlyWebAddressesAndReloadOnlyLiveRows) {
    const QString addresses[] = {"https://example.org/", "file:///etc/passwd", "", "javascript:alert(1)",
                                 "http://intranet.local/board"};
    for (int i = 0; i < 5; ++i) world.playlist.addWebPage(QStringLiteral("https://placeholder/"));
    QList<PlaylistItem> rows = world.playlist.items();
    for (int i = 0; i < rows.size(); ++i) rows[i].webURLString = addresses[i];
    world.playlist.setItems(rows);
    liveWebRows = {rows[0].id};

    for (int i = 0; i < rows.size(); ++i) {
        const auto menu = menuFor(i);
        EXPECT_EQ(entryNamed(menu, "Open in Browser").enabled, !addresses[i].isEmpty()) << i;
        EXPECT_EQ(entryNamed(menu, "Reload Page").enabled, i == 0) << i;
        entryNamed(menu, "Open in Browser").action();
    }
    EXPECT_EQ(desktop.calls, QStringList({"open https://example.org/", "open http://intranet.local/board"}));
    entryNamed(menuFor(0), "Reload Page").action();
    EXPECT_EQ(reloads, QList<QUuid>({rows[0].id}));
}

TEST_F(RowMenus, EntriesWhosePartsAreNotBuiltYetAreDisabledAndSaySo) {
    // The window's actions: only the pairing is there.
    RowMenuActions windowActions;
    windowActions.isPaired = [] { return true; };
    const RowMenuModel windowMenus(world.services(), list, desktop, windowActions);
    world.world.settings.syncRemoteShowFolderPath.set(QStringLiteral("/shows"));
    world.playlist.setItems({world.clip("A.mov")});
    world.playlist.addWebPage(QStringLiteral("https://example.org/"));
    liveWebRows = {world.playlist.items()[1].id};
    const auto clipMenu = windowMenus.rowContextMenu(0, world.playlist.items()[0]);
    const auto webMenu = windowMenus.rowContextMenu(1, world.playlist.items()[1]);
    struct Case {
        const std::vector<RowMenuEntry>* menu;
        QString entry;
    };
    for (const Case& c : {Case{&clipMenu, "Copy file to Backup"}, Case{&clipMenu, "Transcode…"},
                          Case{&webMenu, "Edit URL…"}, Case{&webMenu, "Reload Page"}}) {
        const RowMenuEntry& entry = entryNamed(*c.menu, c.entry);
        EXPECT_FALSE(entry.enabled) << c.entry.toStdString();
        EXPECT_EQ(entry.toolTip, "Not available yet.") << c.entry.toStdString();
    }
    for (const char* built : {"Rename…", "Show in File Manager", "Loop", "Set Trigger Timecode…", "Delete"})
        EXPECT_TRUE(entryNamed(clipMenu, QString::fromUtf8(built)).toolTip.isEmpty()) << built;
    EXPECT_TRUE(entryNamed(webMenu, "Open in Browser").enabled);
    EXPECT_TRUE(entryNamed(menuFor(0), "Copy file to Backup").toolTip.isEmpty()) << "a wired action is no stand-in";

    QWidget window;
    window.show();
    QMenu* drawn = buildRowContextMenu(clipMenu, &window);
    EXPECT_TRUE(drawn->toolTipsVisible());
    for (QAction* action : drawn->actions()) {
        if (action->text() != "Transcode…" && action->text() != "Copy file to Backup") continue;
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_EQ(action->toolTip(), "Not available yet.") << action->text().toStdString();
    }
    delete drawn;
}

TEST_F(RowMenus, TheDrawnMenuShowsTheEntriesAndRunsThem) {
    applyDarkAppearance(*qApp);
    PlaylistItem clip = world.clip("Opening Titles.mov");
    clip.isLooping = true;
    world.playlist.setItems({clip, world.clip("S.png", test::ColumnWorld::movieInfo(1, 0)),
                             world.clip("S.wav", test::ColumnWorld::audioInfo(2, 48000, 5))});
    QWidget window;
    window.resize(400, 500);
    window.show();
    QMenu* menu = buildRowContextMenu(menuFor(0), &window);
    menu->popup(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            texts << "---";
        } else {
            texts << action->text() + (action->isCheckable() ? (action->isChecked() ? " [x]" : " [ ]") : "") +
                         (action->isEnabled() ? "" : " -");
        }
    }
    EXPECT_EQ(texts.mid(0, 6), QStringList({"Rename…", "Show in File Manager", "Copy file to Backup -", "---",
                                            "Loop [x]", "Auto-Next [ ]"}));
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) menu->grab().save(folder + "/row-menu.png");

    QAction* duplicate = menu->actions().at(texts.indexOf("Duplicate"));
    duplicate->trigger();
    EXPECT_EQ(world.playlist.items().size(), 4);
    menu->close();
}

// The confirmations as real window-modal message boxes, answered by clicking their buttons.
class Confirmations : public testing::Test {
protected:
    Confirmations() {
        window.resize(500, 300);
        window.show();
    }
    QMessageBox& openBox() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter.openDialog() && presenter.openDialog()->isVisible(); }));
        return *presenter.openDialog();
    }
    void click(QMessageBox& box, const QString& text) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    test::ColumnWorld world;
    QWidget window;
    DialogConfirmationPresenter presenter{&window};
    PlaylistEditCommits commits{world.services()};
    PlaylistConfirmations confirmations{world.services(), commits, presenter};
};

TEST_F(Confirmations, DeleteAsksWithTheRowsTextsAndRemovesThatRowEvenAfterAnEdit) {
    PlaylistItem folder = world.folder("Act 1");
    PlaylistItem member = world.clip("M.mov");
    member.groupID = folder.id;
    world.playlist.setItems({world.clip("A.mov"), folder, member, world.clip("B.mov")});
    world.state.setPendingDeleteIndex(1);
    QMessageBox& box = openBox();
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    EXPECT_EQ(box.text(), "Remove this folder and the clips inside it?");
    EXPECT_EQ(box.informativeText(), "Act 1 — the 1 clip inside will be removed too.");
    const QString folderShot = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (!folderShot.isEmpty()) box.grab().save(folderShot + "/delete-confirmation.png");
    world.playlist.removeItem(0);  // an edit while the dialog is open
    click(box, "Remove Folder");
    EXPECT_FALSE(world.state.pendingDeleteIndex());
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(world.playlist.items()[0].displayName, "B");
    EXPECT_EQ(world.undoStack.undoText(), "Delete Folder");

    world.state.setPendingDeleteIndex(0);
    QMessageBox& clipBox = openBox();
    EXPECT_EQ(clipBox.text(), "Remove this clip from the playlist?");
    EXPECT_EQ(clipBox.informativeText(), "B");
    click(clipBox, "Cancel");
    EXPECT_FALSE(world.state.pendingDeleteIndex());
    EXPECT_EQ(world.playlist.items().size(), 1);
}

TEST_F(Confirmations, ClearAsksWithTheRowCountAndEmptiesOnlyWhenConfirmed) {
    world.playlist.setItems({world.clip("A.mov"), world.folder("F")});
    world.state.setShowingClearConfirmation(true);
    QMessageBox& box = openBox();
    EXPECT_EQ(box.text(), "Clear the entire playlist?");
    EXPECT_EQ(box.informativeText(), "2 clips will be removed and playback will stop.");
    click(box, "Cancel");
    EXPECT_FALSE(world.state.showingClearConfirmation());
    EXPECT_EQ(world.playlist.items().size(), 2);

    world.state.setShowingClearConfirmation(true);
    click(openBox(), "Clear Playlist");
    EXPECT_FALSE(world.state.showingClearConfirmation());
    EXPECT_TRUE(world.playlist.items().isEmpty());
    EXPECT_TRUE(world.project.hasUnsavedChanges());
}

}  // namespace

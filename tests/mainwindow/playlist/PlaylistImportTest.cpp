// Files made by ffmpeg entering the playlist through the picker, a drop on the column and
// a drop on a folder row: their order, the undo step, the selection and delayed load of a
// first import, the re-aimed follow-target preload, and the picker's errors.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "TestMedia.h"
#include "mainwindow/playlist/PlaylistImport.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "player/EngineMetadataProbe.h"

#include <gtest/gtest.h>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

// Feeds small generated files into a shown PlaylistSidebar and checks what the surrounding
// ColumnWorld records: rows, selection, undo text, unsaved changes and transport calls. Picker
// tests hand the URLs over through AnsweringPicker, while drop tests wrap them as MIME data and
// send Qt drag events directly to a widget, so neither needs an operator. The delayed load runs on
// the world's clock, which the tests advance by hand. The last test leaves the fixture and works a
// real QFileDialog through DialogFilePicker.
QUrl media(const engine::test::MediaRecipe& recipe) {
    const std::string path = engine::test::testMediaPath(recipe);
    // An empty path is reported with the file's name but does not stop the test.
    EXPECT_FALSE(path.empty()) << recipe.fileName;
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// The rate of 25 frames per second matters: the first picker test reads it back from the row to
// show that the file was probed.
QUrl movie() {
    return media({"import-2s.mov",
                  {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-c:v", "libx264", "-preset",
                   "veryfast", "-pix_fmt", "yuv420p"}});
}
QUrl still() { return media({"import-still.png", {"-f", "lavfi", "-i", "testsrc2=size=64x36", "-frames:v", "1"}}); }
QUrl sound() {
    return media({"import-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"}});
}

// Rows are compared by filename, which keeps the extension, so a clip reads "A.mov" and a folder
// reads by its title, "Act 1".
QStringList names(const PlaylistManager& playlist) {
    QStringList shown;
    for (const PlaylistItem& row : playlist.items()) shown << row.filename;
    return shown;
}

// Drag events hold a bare pointer to this data, so the caller must keep the result alive until the
// last event is sent. A temporary passed to dropOn() lives until the end of that statement, which
// is long enough.
std::unique_ptr<QMimeData> uriList(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// A drag that enters a widget and is dropped there; answers whether the drop was taken.
bool dropOn(QWidget& target, const QMimeData& data) {
    const QPoint middle = target.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // Qt delivers a drop only where the entering drag was accepted, so a refusal ends here as it
    // would with a real mouse.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

class ImportFixture : public testing::Test {
protected:
    // Runs once for each of the two suites named after this fixture, before their first sidebar is
    // built, so imported files are read by the engine's probe.
    static void SetUpTestSuite() { installEngineMetadataProbe(); }

    ImportFixture() {
        sidebar.resize(480, 700);
        sidebar.show();
    }

    test::ColumnWorld world;
    test::AnsweringPicker picker;
    PlaylistSidebar sidebar{world.services(), picker};
};

using PlaylistImportPicker = ImportFixture;
using PlaylistImportDrop = ImportFixture;

TEST_F(PlaylistImportPicker, FilesFillAnEmptyPlaylistInOrderSelectTheFirstAndLoadLater) {
    sidebar.addFilesButton()->click();
    ASSERT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.requests[0].message, "Add videos, images, or audio files to the playlist (Ctrl+A selects all)");
    for (const char* pattern : {"*.mov", "*.png", "*.wav", "*.psd"}) {
        EXPECT_TRUE(picker.requests[0].nameFilters.join(' ').contains(pattern)) << pattern;
    }

    // The order is chosen so that sorting would show: by name, import-2s.mov would come before
    // import-still.png.
    picker.answer(QList<QUrl>{still(), movie(), sound()});
    EXPECT_EQ(names(world.playlist), QStringList({still().fileName(), movie().fileName(), sound().fileName()}));
    EXPECT_EQ(world.playlist.items()[1].fileInfo.frameRate, 25.0) << "each file is probed";
    // Three files make one undo step with a plural text; the next test adds one file and expects
    // "Add Clip".
    EXPECT_EQ(world.undoStack.undoText(), "Add Clips");
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0}));
    EXPECT_EQ(world.playlist.currentIndex(), -1) << "selecting does not make the row current";
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_FALSE(sidebar.isShowingEmptyState());
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"}));

    // The load is due exactly 100 ms after the import: nothing new at 99 ms, then one load(false)
    // behind the earlier refresh.
    world.time.advance(99ms);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"}));
    world.time.advance(1ms);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "load(false)"}));
}

TEST_F(PlaylistImportPicker, AddingToAPlaylistWithRowsKeepsSelectionAndPlayer) {
    world.playlist.setItems({world.clip("A.mov")});
    // Row 0 is both selected and current, the state that the import has to leave alone.
    world.playlist.selectItem(0);
    world.playlist.setCurrentIndex(0);
    sidebar.import().presentAddFilesPanel();
    picker.answer(QList<QUrl>{sound()});
    EXPECT_EQ(names(world.playlist), QStringList({"A.mov", sound().fileName()}));
    EXPECT_EQ(world.undoStack.undoText(), "Add Clip");
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0}));
    // One second is ten times the delay of a first import, so a scheduled load would have shown by
    // now.
    world.time.advance(1s);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"})) << "what plays after the current row may have changed";
}

TEST_F(PlaylistImportPicker, CancellingChangesNothingAndAnErrorReachesThePlayer) {
    sidebar.import().presentAddFilesPanel();
    // An empty list is how a picker reports cancelling; the real dialog gives the same answer in
    // the last test.
    picker.answer(QList<QUrl>{});
    EXPECT_TRUE(world.playlist.items().isEmpty());
    EXPECT_FALSE(world.project.hasUnsavedChanges());

    sidebar.import().presentAddFilesPanel();
    picker.answer(FilePickerError{"The folder is not readable."});
    EXPECT_EQ(world.player.errorMessage(), QStringLiteral("File selection failed: The folder is not readable."));
    EXPECT_TRUE(world.playlist.items().isEmpty());
    EXPECT_TRUE(world.transportCalls.isEmpty());
}

TEST_F(PlaylistImportDrop, FilesDroppedOnTheColumnAreAppendedAndOtherItemsSkipped) {
    // A web address stands between two files to show that it neither stops the drop nor leaves a
    // row behind.
    const auto data = uriList({movie(), QUrl("https://example.com/page"), sound()});
    const QPoint middle = sidebar.rect().center();
    // Enter and leave are sent by hand because dropOn() would go straight on to the drop, and the
    // tint must also end when the drag merely moves away.
    QDragEnterEvent enter(middle, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sidebar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(world.state.dragOver()) << "the column is tinted while files hover";
    QDragLeaveEvent leave;
    QApplication::sendEvent(&sidebar, &leave);
    EXPECT_FALSE(world.state.dragOver());

    EXPECT_TRUE(dropOn(sidebar, *data));
    EXPECT_FALSE(world.state.dragOver());
    EXPECT_EQ(names(world.playlist), QStringList({movie().fileName(), sound().fileName()}));
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0}));
    // A drop into an empty column takes the same course as the picker: a refresh at once and the
    // load after 100 ms.
    world.time.advance(100ms);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "load(false)"}));
}

TEST_F(PlaylistImportDrop, ADropWithoutFilesIsTakenButAddsNothing) {
    world.playlist.setItems({world.clip("A.mov")});
    // Whether a drag is accepted depends on its carrying URLs, not on their being local files. So
    // this one is taken and adds nothing, while the plain text below is refused on entering.
    EXPECT_TRUE(dropOn(sidebar, *uriList({QUrl("https://example.com/page")})));
    EXPECT_EQ(world.playlist.items().size(), 1);
    EXPECT_FALSE(world.project.hasUnsavedChanges());

    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(dropOn(sidebar, text)) << "nothing to take";
}

TEST_F(PlaylistImportDrop, FilesDroppedOnAFolderRowBecomeItsLastMembers) {
    PlaylistItem full = world.folder("Act 1");
    PlaylistItem member = world.clip("B.mov");
    member.groupID = full.id;
    PlaylistItem empty = world.folder("Act 2");
    // The rows start as A.mov 0, Act 1 1, B.mov 2, Act 2 3 and C.mov 4.
    world.playlist.setItems({world.clip("A.mov"), full, member, empty, world.clip("C.mov")});
    world.playlist.setCurrentIndex(4);
    world.playlist.selectItem(4);
    // The id is kept because the index of this row will change.
    const QUuid currentId = world.playlist.items()[4].id;

    PlaylistItemView* fullRow = sidebar.list()->rowView(1);
    ASSERT_NE(fullRow, nullptr);
    // The files go in behind B.mov, the folder's last member, at 3 and 4. Act 2 thereby moves from
    // 3 to 5 and C.mov from 4 to 6, and the current index and the selection must follow.
    EXPECT_TRUE(dropOn(*fullRow, *uriList({sound(), movie()})));
    EXPECT_EQ(names(world.playlist),
              QStringList({"A.mov", "Act 1", "B.mov", sound().fileName(), movie().fileName(), "Act 2", "C.mov"}));
    EXPECT_EQ(world.playlist.items()[3].groupID, full.id);
    EXPECT_EQ(world.playlist.items()[4].groupID, full.id);
    EXPECT_EQ(world.playlist.items()[world.playlist.currentIndex()].id, currentId) << "the current row keeps its place";
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({6}));

    PlaylistItemView* emptyRow = sidebar.list()->rowView(5);
    ASSERT_NE(emptyRow, nullptr);
    // With no member to follow, the file lands directly below its folder, at 6.
    EXPECT_TRUE(dropOn(*emptyRow, *uriList({still()})));
    EXPECT_EQ(world.playlist.items()[6].filename, still().fileName());
    EXPECT_EQ(world.playlist.items()[6].groupID, empty.id);
    world.time.advance(1s);
    // Each of the two drops brings one refresh, and the playlist was not empty, so no load follows
    // even after a second.
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "refresh"})) << "no load, no selection";
    EXPECT_TRUE(world.project.hasUnsavedChanges());

    PlaylistItemView* clipRow = sidebar.list()->rowView(0);
    // Qt offers a drag to the nearest ancestor that accepts drops, which leaves files held over a
    // clip row to the column.
    EXPECT_FALSE(clipRow->acceptDrops()) << "other rows take no drops themselves";
}

TEST(PlaylistImportDialog, TheRealPickerIsAFreeStandingDialogAnsweringOnce) {
    DialogFilePicker picker;
    std::vector<FilePickerResult> answers;
    const auto openDialog = [&] {
        picker.pickFiles({PlaylistImport::kPickerMessage, PlaylistImport::importableNameFilters()},
                         [&](FilePickerResult result) { answers.push_back(std::move(result)); });
        QFileDialog* open = nullptr;
        // Without a parent the dialog can be found only among the top-level widgets, and the
        // visibility check passes over one that was already closed.
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(topLevel); dialog && dialog->isVisible()) open = dialog;
        }
        EXPECT_NE(open, nullptr);
        return open;
    };

    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), nullptr) << "free-standing: no window of the application is blocked";
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->windowTitle(), PlaylistImport::kPickerMessage);
    EXPECT_TRUE(answers.empty()) << "it returns at once";
    dialog->reject();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(std::get<QList<QUrl>>(answers[0]).isEmpty());
    // No event loop runs between the two dialogs, so pending deferred deletions are carried out by
    // hand before the second one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QUrl file = sound();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The folder is set first so that the dialog is already showing it when the file is selected.
    dialog->setDirectory(QFileInfo(file.toLocalFile()).absolutePath());
    dialog->selectFile(file.toLocalFile());
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // possible, and being virtual it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    // Exactly two answers for two dialogs: the first one did not answer again when it was deleted.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(std::get<QList<QUrl>>(answers[1]), QList<QUrl>{file});
}

}  // namespace

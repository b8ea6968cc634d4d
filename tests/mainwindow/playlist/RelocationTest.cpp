// Locating an offline row's file again: the dialog's texts and starting place, the row put
// in place of the old one by id (every show setting kept, its trims held to the new file,
// one undo step), and the cases that ask nothing or change nothing.

#include "ColumnWorld.h"
#include "SyncPairingOfRole.h"
#include "TestMedia.h"
#include "mainwindow/playlist/RelocationDialog.h"
#include "player/EngineMetadataProbe.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <optional>
#include <vector>

namespace orvelo {
namespace {

QFileDialog* visibleDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

class Relocation : public testing::Test {
protected:
    Relocation() {
        installEngineMetadataProbe();
        offline.displayName = QStringLiteral("Interview");
    }

    RelocationServices services(RelocationPresenter presenter) {
        return {world.playlist, world.project, syncEngine, mirror, std::move(presenter)};
    }
    // A presenter that keeps the request and the answer for the test to give.
    RelocationPresenter answering() {
        return [this](const RelocationRequest& request, std::function<void(std::optional<QString>)> done) {
            requests.push_back(request);
            pending = std::move(done);
        };
    }
    void answer(std::optional<QString> path) { std::exchange(pending, nullptr)(std::move(path)); }

    test::ColumnWorld world;
    SyncEngine syncEngine;
    SyncMirror mirror;
    PlaylistItem offline = world.clip(QStringLiteral("gone/interview.mov"), test::ColumnWorld::movieInfo(), false);
    QString found = QString::fromStdString(test::ColumnWorld::twoSecondMovie());
    std::vector<RelocationRequest> requests;
    std::function<void(std::optional<QString>)> pending;
    int continued = 0;
};

TEST_F(Relocation, TheDialogShowsTheRowsTextsAndOpensWhereTheFileWas) {
    QDir(world.files.path()).mkpath(QStringLiteral("gone"));
    world.playlist.setItems({offline});
    relocateClip(services(relocationDialog(nullptr)), 0, [this] { ++continued; });
    QFileDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Locate Interview"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Use This File"));
    EXPECT_EQ(dialog->findChild<QLabel*>("relocationMessage")->text(),
              QStringLiteral("Pick the file to re-grant access. The system may revoke read access after a drive "
                             "remount."));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(world.files.filePath("gone")).absolutePath());
    EXPECT_EQ(dialog->selectedFiles(), QStringList({world.files.filePath("gone/interview.mov")}));
    EXPECT_EQ(continued, 0) << "the dialog does not block";

    emit dialog->fileSelected(found);
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(world.playlist.items()[0].filePath(), found);
}

TEST_F(Relocation, AFolderThatIsGoneLeavesTheStartingPlaceToTheDialog) {
    world.playlist.setItems({offline});
    relocateClip(services(answering()), 0, nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Locate Interview"));
    EXPECT_TRUE(requests[0].startFolder.isEmpty());
    EXPECT_TRUE(requests[0].presetFileName.isEmpty());
}

TEST_F(Relocation, TheRowKeepsEveryShowSettingAndTakesOnlyTheChosenFileAsOneUndoStep) {
    const PlaylistItem folder = world.folder(QStringLiteral("Act 1"));
    offline.groupID = folder.id;
    offline.isLooping = false;
    offline.autoplayNext = false;
    offline.autoplayFirst = true;
    offline.inFrame = 5;
    offline.outFrame = 40;
    offline.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 12, QStringLiteral("cue")}};
    offline.triggerTC = QStringLiteral("01:00:00:00");
    offline.startInBlack = true;
    offline.gainDB = -6;
    offline.clipMuted = true;
    offline.transitionType = TransitionType::dipToColor;
    offline.transitionSeconds = 2.5;
    offline.transitionDirection = TransitionDirection::up;
    offline.transitionColorHex = QStringLiteral("FF8000");
    offline.ftbInSeconds = 0.5;
    offline.ftbOutSeconds = 1.5;
    const PlaylistItem after = world.clip(QStringLiteral("after.mov"));
    PlaylistItem member = world.clip(QStringLiteral("member.mov"));
    member.groupID = folder.id;
    world.playlist.setItems({folder, offline, member, after});

    relocateClip(services(answering()), 1, [this] { ++continued; });
    answer(found);

    ASSERT_EQ(world.playlist.items().size(), 4);
    const PlaylistItem& row = world.playlist.items()[1];
    EXPECT_NE(row.id, offline.id);
    EXPECT_EQ(row.filePath(), found);
    EXPECT_EQ(row.filename, QFileInfo(found).fileName());
    EXPECT_EQ(row.fileInfo.totalFrames, 50) << "the chosen file is probed";
    EXPECT_TRUE(row.fileInfo.problem.isEmpty());
    EXPECT_EQ(row.fileInfoVersion, row.fileInfo.fileInfoVersion);
    // Everything else is the old row's: the file moved, the cue did not change.
    PlaylistItem expected = offline;
    expected.id = row.id;
    expected.url = row.url;
    expected.filename = row.filename;
    expected.fileInfo = row.fileInfo;
    expected.fileInfoVersion = row.fileInfoVersion;
    EXPECT_EQ(row, expected);
    EXPECT_EQ(world.playlist.items()[2].id, member.id);
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(continued, 1);

    ASSERT_EQ(world.undoStack.count(), 1);
    EXPECT_EQ(world.undoStack.undoText(), QStringLiteral("Relocate Clip"));
    world.undoStack.undo();
    EXPECT_EQ(world.playlist.items()[1], offline);
}

TEST_F(Relocation, TrimsPastTheEndOfAShorterFileAreHeldToIt) {
    // The 2 s file has 50 frames.
    const struct {
        const char* name;
        std::optional<std::int64_t> in, out;
        std::optional<std::int64_t> heldIn, heldOut;
    } cases[] = {
        {"both inside", 5, 40, 5, 40},
        {"OUT past the end", 10, 1500, 10, 50},
        {"both past the end", 1200, 1500, 49, 50},
        {"IN alone past the end", 1200, std::nullopt, 49, std::nullopt},
        {"no trims", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistItem row = offline;
        row.inFrame = c.in;
        row.outFrame = c.out;
        const PlaylistItem relocated = relocatedRow(row, found);
        EXPECT_EQ(relocated.inFrame, c.heldIn);
        EXPECT_EQ(relocated.outFrame, c.heldOut);
    }
    PlaylistItem unknownLength = offline;
    unknownLength.inFrame = 1200;
    unknownLength.outFrame = 1500;
    holdTrimsToLength(unknownLength);
    EXPECT_EQ(unknownLength.inFrame, 1200) << "a file of unknown length holds nothing";
    EXPECT_EQ(unknownLength.outFrame, 1500);
}

TEST_F(Relocation, AnAudioRowStaysUnderItsStillWhileTheChosenFileIsAudio) {
    const QUrl stillFile =
        QUrl::fromLocalFile(QString::fromStdString(engine::test::testMediaPath(engine::test::media::pngStill())));
    PlaylistItem voice = world.clip(QStringLiteral("gone/voice.wav"), test::ColumnWorld::audioInfo(2, 48000, 3), false);
    voice.audioLinkedToPrev = true;
    const PlaylistItem still(stillFile, PlaylistItem::makeStillFileInfo(stillFile));
    world.playlist.setItems({still, voice});
    ASSERT_TRUE(world.playlist.items()[1].isAttachedAudio());

    relocateClip(services(answering()), 1, nullptr);
    answer(QString::fromStdString(engine::test::testMediaPath(engine::test::media::wavStereo())));
    EXPECT_TRUE(world.playlist.items()[1].isAttachedAudio());

    // A movie cannot play under a still: its link goes as any misplaced link does.
    world.playlist.setItems({still, voice});
    relocateClip(services(answering()), 1, nullptr);
    answer(found);
    EXPECT_FALSE(world.playlist.items()[1].audioLinkedToPrev);
}

TEST_F(Relocation, TheAnswerFindsTheRowByIdAndLeavesOthersAlone) {
    const PlaylistItem first = world.clip(QStringLiteral("first.mov"));
    const PlaylistItem second = world.clip(QStringLiteral("second.mov"));

    // Moved while the dialog was open: the row is replaced where it now stands.
    world.playlist.setItems({first, offline, second});
    relocateClip(services(answering()), 1, nullptr);
    world.playlist.moveItem({1}, 3);
    answer(found);
    ASSERT_EQ(world.playlist.items().size(), 3);
    EXPECT_EQ(world.playlist.items()[0].id, first.id);
    EXPECT_EQ(world.playlist.items()[1].id, second.id);
    EXPECT_EQ(world.playlist.items()[2].filePath(), found);

    // Removed while the dialog was open: nothing changes.
    world.playlist.setItems({first, offline, second});
    relocateClip(services(answering()), 1, [this] { ++continued; });
    world.playlist.removeItem(1);
    const QList<PlaylistItem> before = world.playlist.items();
    const int steps = world.undoStack.count();
    answer(found);
    EXPECT_EQ(world.playlist.items(), before);
    EXPECT_EQ(world.undoStack.count(), steps);
}

TEST_F(Relocation, CancellingOrARowWithNothingToLocateChangesNothing) {
    const PlaylistItem present = world.clip(QStringLiteral("present.mov"));
    const std::optional<int> web = [&] {
        world.playlist.setItems({offline, present});
        return world.playlist.addWebPage(QStringLiteral("https://example.org"));
    }();
    const QList<PlaylistItem> before = world.playlist.items();

    relocateClip(services(answering()), 0, [this] { ++continued; });
    answer(std::nullopt);
    EXPECT_EQ(continued, 0) << "a cancelled dialog runs nothing";

    const struct {
        const char* name;
        int index;
    } silent[] = {{"the file is back", 1}, {"a web row", *web}, {"no row there", 7}};
    for (const auto& c : silent) {
        SCOPED_TRACE(c.name);
        continued = 0;
        relocateClip(services(answering()), c.index, [this] { ++continued; });
        EXPECT_EQ(continued, 1);
    }
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(world.playlist.items(), before);
}

TEST_F(Relocation, AFollowingBackupReportsTheMissingFileInsteadOfAsking) {
    world.playlist.setItems({offline});
    syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    syncEngine.setLinkState(SyncLinkState::connected);
    relocateClip(services(answering()), 0, [this] { ++continued; });
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(mirror.followBlocked(), QStringLiteral("Interview"));
    EXPECT_EQ(continued, 1);

    // Under local control the Backup's operator locates the file as anywhere else.
    mirror.setLocalControl(true);
    relocateClip(services(answering()), 0, nullptr);
    EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
}  // namespace orvelo

// Removing, clearing, and the trigger and web-page commits over a real playlist and player:
// the confirmation texts, removal by id when the list changed under an open dialog, the
// trigger refusal and undo names, the web-page edit and add paths with their log lines,
// the error switch, and removing the selection.

#include "ColumnWorld.h"
#include "log/Log.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

// The commits that follow a confirmed dialog are called directly, and each test checks what they
// leave behind: the rows, the name and number of undo steps, the project's unsaved mark and the
// calls recorded in world.transportCalls. Commits aimed at one row find it by id, so a list that
// changed in the meantime cannot lead them to another row. A refused commit must leave the undo
// count as it was. Delayed loading runs on world.time, which the tests move forward by hand.
class EditCommits : public testing::Test {
protected:
    PlaylistItem web(const QString& address, const QString& name) {
        // The address has to be one that addWebPage accepts, since the returned index is used at
        // once. The undo stack is then cleared so that this set-up step does not count in the
        // test.
        auto added = world.playlist.addWebPage(address, name);
        PlaylistItem row = world.playlist.items()[*added];
        world.undoStack.clear();
        return row;
    }
    QString undoText() const { return world.undoStack.undoText(); }

    test::ColumnWorld world;
    PlaylistEditCommits commits{world.services()};
};

TEST_F(EditCommits, DeleteMessageNamesTheRowAndCountsAFoldersClips) {
    PlaylistItem empty = world.folder("Empty");
    PlaylistItem one = world.folder("One");
    PlaylistItem many = world.folder("Many");
    QList<PlaylistItem> rows{world.clip("Intro.mov"), empty, one};
    PlaylistItem member = world.clip("M.mov");
    member.groupID = one.id;
    rows << member << many;
    // Twelve members make the plural text; the folder One with its single clip makes the singular.
    // The rows end up as 0 Intro, 1 Empty, 2 One, 3 M, 4 Many and 5 to 16 the twelve clips.
    for (int i = 0; i < 12; ++i) {
        PlaylistItem clip = world.clip(QStringLiteral("C%1.mov").arg(i));
        clip.groupID = many.id;
        rows << clip;
    }
    world.playlist.setItems(rows);

    struct Case {
        std::optional<int> index;
        bool folder;
        QString message;
    };
    // The first three cases have no pending index or one beyond either end of the seventeen rows,
    // so they must be answered without reading a row.
    const Case cases[] = {
        {std::nullopt, false, ""},
        {-1, false, ""},
        {99, false, ""},
        {0, false, "Intro"},
        {1, true, "Empty (empty)"},
        {2, true, "One — the 1 clip inside will be removed too."},
        {4, true, "Many — the 12 clips inside will be removed too."},
    };
    for (const Case& c : cases) {
        world.state.setPendingDeleteIndex(c.index);
        // -100 stands for "no index" in a failure message, since none of the cases uses it.
        EXPECT_EQ(commits.pendingDeleteIsFolder(), c.folder) << c.index.value_or(-100);
        EXPECT_EQ(commits.pendingDeleteMessage(), c.message) << c.index.value_or(-100);
    }
    EXPECT_EQ(clearConfirmationMessage(1), "1 clip will be removed and playback will stop.");
    EXPECT_EQ(clearConfirmationMessage(17), "17 clips will be removed and playback will stop.");
}

TEST_F(EditCommits, DeleteRemovesTheConfirmedRowByIdAndNothingWhenItIsGone) {
    PlaylistItem a = world.clip("A.mov");
    PlaylistItem b = world.clip("B.mov");
    PlaylistItem c = world.clip("C.mov");
    world.playlist.setItems({a, b, c});

    // The dialog asked about B at index 1; a row above went away meanwhile.
    world.playlist.removeItem(0);
    // Cleared so that the comparison below holds only the calls made by the commit, in their
    // order.
    world.transportCalls.clear();
    commits.commitDelete(b.id);
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(world.playlist.items()[0].id, c.id) << "C, now at the saved index, stays";
    EXPECT_EQ(undoText(), "Delete Clip");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "rebind"}));

    // The first delete set the mark, so it is reset to show that the second one leaves it alone.
    world.project.setHasUnsavedChanges(false);
    world.transportCalls.clear();
    commits.commitDelete(b.id);
    EXPECT_EQ(world.playlist.items().size(), 1) << "a row already gone removes nothing";
    EXPECT_FALSE(world.project.hasUnsavedChanges());
    EXPECT_TRUE(world.transportCalls.isEmpty());
}

TEST_F(EditCommits, ClearEmptiesThePlaylistAsOneUndoStep) {
    world.playlist.setItems({world.clip("A.mov"), world.folder("F")});
    world.playlist.selectItem(0);
    commits.commitClear();
    EXPECT_TRUE(world.playlist.items().isEmpty());
    EXPECT_EQ(world.playlist.currentIndex(), -1);
    EXPECT_TRUE(world.playlist.selectedIndices().empty());
    EXPECT_EQ(undoText(), "Clear Playlist");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    // A single undo has to bring back both the clip and the folder, which proves that clearing was
    // not recorded row by row.
    world.undoStack.undo();
    EXPECT_EQ(world.playlist.items().size(), 2);
}

TEST_F(EditCommits, TriggerTimecodesStayUniqueAndEachCommitIsAnUndoStep) {
    PlaylistItem a = world.clip("A.mov");
    a.triggerTC = QStringLiteral("01:00:00:00");
    PlaylistItem b = world.clip("B.mov");
    PlaylistItem c = world.clip("C.mov");
    c.triggerTC = QStringLiteral("02:00:00:00");
    world.playlist.setItems({a, b, c});
    // A row's own trigger is left out of its answer. B has none and sees both others; A sees only
    // C's.
    EXPECT_EQ(commits.takenTriggers(b.id), QSet<QString>({"01:00:00:00", "02:00:00:00"}));
    EXPECT_EQ(commits.takenTriggers(a.id), QSet<QString>({"02:00:00:00"}));

    struct Case {
        QUuid row;
        std::optional<QString> tc;
        std::optional<QString> expected;  // B's or A's trigger afterwards
        QString undo;                     // empty: refused, no step
    };
    // The cases build on each other and must stay in this order. B is refused 01:00:00:00 while A
    // holds it, then takes 03:00:00:00 and may set it again because its own trigger is no
    // duplicate. Once A is cleared, 01:00:00:00 is free and B gets it.
    const Case cases[] = {
        {b.id, QStringLiteral("01:00:00:00"), std::nullopt, ""},
        {b.id, QStringLiteral("03:00:00:00"), QStringLiteral("03:00:00:00"), "Set Trigger Timecode"},
        {b.id, QStringLiteral("03:00:00:00"), QStringLiteral("03:00:00:00"), "Set Trigger Timecode"},
        {a.id, std::nullopt, std::nullopt, "Clear Trigger Timecode"},
        {b.id, QStringLiteral("01:00:00:00"), QStringLiteral("01:00:00:00"), "Set Trigger Timecode"},
    };
    for (const Case& k : cases) {
        // Each case has its own recorder, so a refusal logged by one case cannot satisfy the check
        // of another.
        log::Recorder recorder;
        const int steps = world.undoStack.count();
        commits.commitTriggerTC(k.row, k.tc);
        // The row is looked up by id after the commit instead of assuming where it stands.
        EXPECT_EQ(world.playlist.items()[*world.playlist.indexOfId(k.row)].triggerTC, k.expected)
            << k.undo.toStdString();
        if (k.undo.isEmpty()) {
            EXPECT_EQ(world.undoStack.count(), steps);
            EXPECT_TRUE(recorder.contains("[TC-TRIGGER] duplicate trigger 01:00:00:00 refused"));
        } else {
            EXPECT_EQ(world.undoStack.count(), steps + 1) << "the same trigger again still records its step";
            EXPECT_EQ(undoText(), k.undo);
        }
    }
    const int steps = world.undoStack.count();
    // The timecode is free, so only the unknown row id can be the reason that nothing happens.
    commits.commitTriggerTC(QUuid::createUuid(), QStringLiteral("04:00:00:00"));
    EXPECT_EQ(world.undoStack.count(), steps) << "a row that is gone: nothing";
}

TEST_F(EditCommits, WebPageEditChangesAddressAndNameAndSkipsAnEditThatChangesNothing) {
    int reconciled = 0;
    world.playlist.setItems({world.clip("A.mov")});
    const PlaylistItem page = web("https://example.org/show", "Scores");
    // Works on its own copy of the services with one callback replaced by a counter, so a second
    // commits object is needed to use it.
    PlaylistColumnServices services = world.services();
    services.transport.reconcileWebRenderers = [&] { ++reconciled; };
    PlaylistEditCommits withRenderer(services);
    // Only the row's id matters in this target. The new address and name come in as arguments of
    // the commit.
    const WebPageEditTarget edit{QUuid::createUuid(), WebPageEditTarget::Edit{page.id}, {}, {}};

    // Address and name both equal what is stored, so there must be no undo step, no unsaved mark
    // and no call to the renderers.
    withRenderer.commitWebPage(edit, "https://example.org/show", "Scores");
    EXPECT_EQ(world.undoStack.count(), 0);
    EXPECT_FALSE(world.project.hasUnsavedChanges());
    EXPECT_EQ(reconciled, 0);

    withRenderer.commitWebPage(edit, "https://news.example.com/live", "");
    const PlaylistItem& stored = world.playlist.items()[1];
    EXPECT_EQ(stored.webURLString, "https://news.example.com/live");
    EXPECT_EQ(stored.displayName, "news.example.com") << "an empty name takes the new host";
    EXPECT_EQ(undoText(), "Edit Web Page");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(reconciled, 1);

    const int steps = world.undoStack.count();
    // Row 0 is a clip. Its id is found in the list, but an edit meant for a web page must not
    // touch it.
    withRenderer.commitWebPage({QUuid::createUuid(), WebPageEditTarget::Edit{world.playlist.items()[0].id}, {}, {}},
                               "https://example.org", "Not a web row");
    EXPECT_EQ(world.undoStack.count(), steps);
}

TEST_F(EditCommits, WebPageAddLogsAndFillsAnEmptyPlaylistWithItsFirstRow) {
    const WebPageEditTarget add{QUuid::createUuid(), WebPageEditTarget::Add{}, {}, {}};
    {
        // The inner block ends this recorder before the next one starts.
        log::Recorder recorder;
        commits.commitWebPage(add, "", "");
        EXPECT_TRUE(recorder.contains("[WEB] add refused for "));
        EXPECT_TRUE(world.playlist.items().isEmpty());
        EXPECT_FALSE(world.project.hasUnsavedChanges());
    }
    log::Recorder recorder;
    commits.commitWebPage(add, "https://example.org/", "");
    EXPECT_TRUE(recorder.contains("[WEB] added web page row: https://example.org/"));
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(undoText(), "Add Web Page");
    EXPECT_EQ(world.playlist.selectedIndex(), 0);
    // The refresh comes at once, while loading the first row waits on the clock and shows up only
    // after the 100 ms below.
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"}));
    world.time.advance(100ms);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "load(false)"}));

    PlaylistItem folder = world.folder("F");
    // The added row is kept at 0, with the folder at 1 and After at 2.
    world.playlist.setItems({world.playlist.items()[0], folder, world.clip("After.mov")});
    world.transportCalls.clear();
    commits.commitWebPage({QUuid::createUuid(), WebPageEditTarget::Add{folder.id}, {}, {}}, "https://b.example/",
                          "Board");
    ASSERT_EQ(world.playlist.items().size(), 4);
    // The new row goes in right behind its folder, at 2, and After moves to 3.
    EXPECT_EQ(world.playlist.items()[2].displayName, "Board");
    EXPECT_EQ(world.playlist.items()[2].groupID, folder.id);
    // One second is ten times the delay of the first load, so a load that had been scheduled would
    // have shown by now.
    world.time.advance(1s);
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"})) << "a playlist that had rows loads nothing";
}

TEST_F(EditCommits, ErrorSwitchFollowsThePlayersMessage) {
    world.player.setErrorMessage(QStringLiteral("The file could not be opened."));
    // Checked without a turn of the event loop, so the switch has to follow the message directly.
    EXPECT_TRUE(world.state.showingError());
    world.player.setErrorMessage(std::nullopt);
    EXPECT_FALSE(world.state.showingError());
}

TEST_F(EditCommits, RemovingTheSelectionUnloadsThePlayerOnlyWhenTheCurrentRowGoes) {
    const std::string movie = test::ColumnWorld::twoSecondMovie();
    // An empty path would mean that there is no movie to load, so the test stops here and not in
    // the wait below.
    ASSERT_FALSE(movie.empty());
    world.playlist.setItems({world.clip("A.mov"), world.clip("B.mov"), world.clip("C.mov")});
    ASSERT_TRUE(world.player.loadVideoFile(QString::fromStdString(movie)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.isFileLoaded(); }, 10000));
    // C is current while A and B are selected, so the rows about to go do not include the current
    // one.
    world.playlist.setCurrentIndex(2);
    world.playlist.setSelectedIndices({0, 1});
    commits.handleRemoveSelected();
    EXPECT_EQ(world.playlist.items().size(), 1);
    // C has moved from 2 to 0, and the current position has to follow the row and not the number.
    EXPECT_EQ(world.playlist.currentItem()->displayName, "C");
    EXPECT_TRUE(world.player.isFileLoaded()) << "the player kept its clip";
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "rebind"}));

    // Index 0 is now C, the current row, so this removal also has to unload the player.
    world.playlist.setSelectedIndices({0});
    commits.handleRemoveSelected();
    EXPECT_TRUE(world.playlist.items().isEmpty());
    EXPECT_FALSE(world.player.isFileLoaded());

    // The earlier removals set the mark, so it is reset to show that the call below sets it by
    // itself.
    world.project.setHasUnsavedChanges(false);
    commits.handleRemoveSelected();
    EXPECT_TRUE(world.project.hasUnsavedChanges()) << "an empty selection still marks the project";
}

}  // namespace

// The information panel on screen: it follows the selection through the placeholder, one
// clip, a web row, a folder and several rows; collapses and remembers it; renames through
// its name field while the key router stands aside; and hands only allowed values to the
// desktop. With ORVELO_SCREENSHOT_DIR set each state is also written there.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "ProbedClip.h"
#include "RecordingTriggerSheet.h"
#include "RecordingWebPageSheet.h"
#include "StandInDesktops.h"
#include "mainwindow/playlist/ClipInfoViews.h"
#include "mainwindow/playlist/ClipThumbnailView.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/InfoPanelWidgets.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistRowText.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "model/UuidText.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/EditableNameField.h"
#include "ui/Theme.h"
#include "web/WebPageEditTarget.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvelo;

namespace {

// These tests drive a real PlaylistSidebar over a small playlist and read what its information
// panel shows. A test changes the selection or a row through world.playlist, calls settle() so
// that queued redraws run, then reads the visible labels, badges and buttons. World holds the
// playlist, view state, undo stack and player, so an edit made in the panel can be checked at its
// source. What the panel asks of the desktop lands in desktop.calls. Views can change with the
// selection, so panel widgets are mostly looked up again after each step.
PlaylistItem scoreboardRow() {
    PlaylistItem page(PlaylistItem::webRowURL(QUuid::createUuid()));
    page.kind = PlaylistItemKind::web;
    page.displayName = QStringLiteral("Scoreboard");
    page.webURLString = QStringLiteral("https://example.org/scores");
    return page;
}

// The row is taken by value, so the caller's item keeps its own groupID and only the returned copy
// belongs to the folder.
PlaylistItem member(PlaylistItem row, const QUuid& folder) {
    row.groupID = folder;
    return row;
}

class InfoPanelFixture : public testing::Test {
protected:
    InfoPanelFixture() {
        // The members, the sidebar included, are already built when this body runs. The palette is
        // set before show() so that the first paint uses it.
        applyDarkAppearance(*qApp);
        // The tests address rows by these positions: 0 the folder, 1 movie, 2 second, 3 the web
        // page. The index badge leaves the folder out, so row 1 reads "index: 1 / 3" and row 3
        // reads "index: 3 / 3".
        world.playlist.setItems({act, movie, second, page});
        sidebar.resize(600, 760);
        sidebar.show();
    }

    InfoPanel& panel() { return *sidebar.infoPanel(); }

    // The second pass handles work that the first one queued, such as a redraw asked for by a
    // change handler. This does not wait for time to pass: loading a clip or a thumbnail needs
    // qWaitFor.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QStringList texts(QWidget* root) {
        QStringList found;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            // isVisibleTo asks whether the label would show if root were shown, so the answer does
            // not depend on the state of the window. Labels hidden inside root are left out, as an
            // operator would not read them.
            if (label->isVisibleTo(root) && !label->text().isEmpty()) found << label->text();
        }
        return found;
    }

    // The value beside a label of the chosen view's rows.
    QString rowValue(const QString& label) {
        // Searches the grids in the view for a label in column 0 and returns the text in column 1
        // of the same row; the first match wins. A view must be showing, so this is not for the
        // collapsed panel.
        for (QGridLayout* grid : panel().chosenView()->findChildren<QGridLayout*>()) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                QLayoutItem* name = grid->itemAtPosition(row, 0);
                QLayoutItem* value = grid->itemAtPosition(row, 1);
                // A cell can be empty, or hold a spacer or a layout without a widget. Both end as
                // a null label here and the row is passed over.
                const auto* nameLabel = name ? qobject_cast<QLabel*>(name->widget()) : nullptr;
                const auto* valueLabel = value ? qobject_cast<QLabel*>(value->widget()) : nullptr;
                if (nameLabel && valueLabel && nameLabel->text() == label) return valueLabel->text();
            }
        }
        // The text names the label that was looked for, so a failed comparison tells a missing row
        // from a wrong value.
        return QStringLiteral("<no row %1>").arg(label);
    }

    QToolButton* button(const char* symbol) {
        // Buttons are found by object name, which is the name of their symbol. The result is null
        // while the panel is collapsed or the view has no such button, so callers assert before
        // they click.
        return panel().chosenView() ? panel().chosenView()->findChild<QToolButton*>(symbol) : nullptr;
    }

    void keepShot(const QString& name) {
        const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
        // Does nothing while the variable is unset. The folder must already exist, because save()
        // creates none and its result is not checked.
        if (!folder.isEmpty()) sidebar.grab().save(folder + QStringLiteral("/info-panel-") + name + ".png");
    }

    // Members are built in this order and destroyed in reverse. The rows need world and act.id,
    // and the sidebar is handed world's services, the picker and the desktop, so it has to come
    // last and go first.
    test::ColumnWorld world;
    test::AnsweringPicker picker;
    test::RecordingDesktop desktop;
    PlaylistItem act = world.folder("Act 1");
    PlaylistItem movie = member(test::probedClip(engine::test::media::proRes2997DropFrame()), act.id);
    PlaylistItem second = member(world.clip("Walk-in Loop.mov"), act.id);
    PlaylistItem page = scoreboardRow();
    PlaylistSidebar sidebar{world.services(), picker, nullptr, &desktop};
};

using InfoPanelViews = InfoPanelFixture;
using InfoPanelActions = InfoPanelFixture;

TEST_F(InfoPanelViews, FollowTheSelectionNotThePlayer) {
    // The clip goes straight into the player and not through the playlist, which keeps "loaded"
    // and "selected" apart. Loading finishes later; the 10 seconds are an upper limit, not a
    // delay.
    ASSERT_TRUE(world.player.loadVideoFile(movie.filePath()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.isFileLoaded(); }, 10000));
    // An index of -1 clears the selection while the player keeps its clip, so a panel that
    // followed the player would fail here.
    world.playlist.setSelectedIndex(-1);
    settle();
    EXPECT_EQ(panel().shownView(), InfoPanelView::placeholder);
    EXPECT_FALSE(panel().badgeRow()->isVisibleTo(&panel())) << "nothing selected, even while a clip is loaded";
    EXPECT_TRUE(texts(panel().chosenView()).contains("(No clip loaded)"));

    world.playlist.selectItem(1);
    settle();
    ASSERT_EQ(panel().shownView(), InfoPanelView::singleClip);
    const QStringList badges = texts(panel().badgeRow());
    EXPECT_EQ(badges, (QStringList{"LOADED", "index: 1 / 3"}));
    // Labels and values are looked for in one flat list, so this proves that each text is shown
    // but not which value stands beside which label.
    const QStringList rows = texts(panel().chosenView());
    for (const char* expected : {"Name:", "File Name:", "Video Codec:", "Resolution:", "Frame Rate:", "Duration:",
                                 "Starting Timecode:", "Color Space:", "Audio:", "Frame Count:", "File Path:",
                                 "320x180", "29.970 fps", "01:00:00;00  (DF)", "6 channels @ 48000 Hz"}) {
        EXPECT_TRUE(rows.contains(expected)) << expected;
    }
    auto* single = qobject_cast<SingleClipView*>(panel().chosenView());
    ASSERT_NE(single, nullptr);
    // isVisible() is true only when every parent is shown too, which is why the fixture shows the
    // sidebar.
    EXPECT_TRUE(single->thumbnail()->isVisible()) << "a 600-point column leaves room for it";
    // The image arrives after the view does, so it is checked only once loading has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !single->thumbnail()->isLoading(); }, 10000));
    EXPECT_FALSE(single->thumbnail()->image().isNull()) << "a frame of the clip";
    keepShot("clip");

    // The pointer to the view is used again after the resize, so the test also relies on a resize
    // keeping the same view.
    sidebar.resize(440, 760);
    settle();
    EXPECT_LT(world.state.clipInfoPanelWidth(), 470.0);
    EXPECT_FALSE(single->thumbnail()->isVisible()) << "a narrow panel drops the thumbnail";
    keepShot("clip-narrow");

    // Another clip: no LOADED badge; the Backup's report shows as a tag and goes with it.
    world.playlist.selectItem(2);
    // The report is keyed by the row's id as text, and a false entry brings up the tag. Row 2 is
    // not the loaded clip, so the tag stands where LOADED stood.
    panel().setBackupPresence({{uuidText(second.id), false}});
    settle();
    EXPECT_EQ(texts(panel().badgeRow()), (QStringList{"NOT ON BACKUP", "index: 2 / 3"}));
    panel().setBackupPresence({});
    settle();
    EXPECT_EQ(texts(panel().badgeRow()), (QStringList{"index: 2 / 3"}));
}

// Before its first cue a sound file counts no frames, and a still one stand-in frame at
// 1 fps: the panel gives each the length its row shows, and a mono file has "1 channel".
TEST_F(InfoPanelViews, BeforeACueTheDurationIsTheOneTheRowShows) {
    // The argument list is built by a lambda called on the spot, because the codec has to be
    // appended to the input arguments before the const recipe is made. The input is one channel at
    // 48000 Hz for ten seconds.
    const engine::test::MediaRecipe tenSecondsMono{"ten-seconds-mono.wav", [] {
                                                       std::vector<std::string> arguments =
                                                           engine::test::audioRampInput(1, 48000, 10);
                                                       arguments.insert(arguments.end(), {"-c:a", "pcm_s16le"});
                                                       return arguments;
                                                   }()};
    const PlaylistItem sound = test::probedClip(tenSecondsMono);
    const PlaylistItem still = test::probedClip(engine::test::media::pngStill());
    // These two checks guard the test itself: if probing already gave a usable frame count, the
    // durations below would prove nothing about the time before a cue.
    ASSERT_EQ(sound.fileInfo.totalFrames, 0) << "a sound file has frames only once cued";
    ASSERT_EQ(still.fileInfo.totalFrames, 1);
    world.playlist.setItems({sound, still});
    // Both texts stand for the same ten seconds: the row writes the minutes with one digit and the
    // panel with two.
    const struct {
        const char* name;
        int index;
        const char* rowDuration;
        const char* panelDuration;
        const char* audio;
    } cases[] = {
        {"a 10 s mono WAV", 0, "0:10", "00:10", "1 channel @ 48000 Hz"},
        {"a still", 1, "0:10", "00:10", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.playlist.selectItem(c.index);
        settle();
        ASSERT_EQ(panel().shownView(), InfoPanelView::singleClip);
        const PlaylistItem& row = world.playlist.items()[c.index];
        // One frame at 1 fps would make the still last one second, so "0:10" can only come from
        // the length that rows use for stills.
        EXPECT_EQ(formatDuration(row.trimmedDuration()), c.rowDuration);
        EXPECT_EQ(rowValue("Duration:"), c.panelDuration);
        EXPECT_EQ(rowValue("Audio:"), c.audio);
        keepShot(QStringLiteral("before-cue-%1").arg(c.index));
    }
}

TEST_F(InfoPanelViews, AWebRowAFolderAndSeveralRows) {
    // The report holds an entry for the web row's id, so the tag is not missing merely because the
    // panel has no report.
    panel().setBackupPresence({{uuidText(page.id), true}});
    world.playlist.selectItem(3);
    settle();
    EXPECT_EQ(texts(panel().badgeRow()), (QStringList{"index: 3 / 3"})) << "no Backup tag for a web row";
    QStringList rows = texts(panel().chosenView());
    for (const char* expected : {"Type:", "Web Page", "Output format", "Muted", "URL:", "https://example.org/scores"}) {
        EXPECT_TRUE(rows.contains(expected)) << expected;
    }
    EXPECT_FALSE(rows.contains("File Name:"));
    keepShot("web");

    world.playlist.selectItem(0);
    settle();
    ASSERT_EQ(panel().shownView(), InfoPanelView::folder);
    EXPECT_FALSE(panel().badgeRow()->isVisibleTo(&panel()));
    // The count covers the rows whose groupID is the folder's id, here movie and second; the web
    // page lies outside.
    EXPECT_EQ(panel().chosenView()->findChild<QLabel*>("memberCount")->text(), "2 clips");
    EXPECT_EQ(panel().nameField()->text(), "Act 1");
    keepShot("folder");

    // The folder stays selected from the step before, so two toggles make three selected rows: 0,
    // 1 and 2. The folder counts as one of them and adds its own name to the three that differ.
    world.playlist.toggleSelection(1);
    world.playlist.toggleSelection(2);
    settle();
    ASSERT_EQ(panel().shownView(), InfoPanelView::multiSelection);
    EXPECT_FALSE(panel().badgeRow()->isVisibleTo(&panel()));
    EXPECT_EQ(panel().chosenView()->findChild<QLabel*>("selectedCount")->text(), "3 selected");
    rows = texts(panel().chosenView());
    EXPECT_TRUE(rows.contains("Selected Clips Information"));
    EXPECT_TRUE(rows.contains("Varies (3 values)")) << "three different names";
    keepShot("multi");
}

TEST_F(InfoPanelViews, TheTitleLineCollapsesAndTheChoiceIsRemembered) {
    world.playlist.selectItem(1);
    settle();
    EXPECT_EQ(panel().titleButton()->toolTip(), "Hide clip info");
    // The chevron label carries its symbol as object name, so the drawn direction can be checked
    // without comparing pixels.
    EXPECT_NE(panel().titleButton()->findChild<QLabel*>("chevron.down"), nullptr);
    // Without a point the click would land in the centre. Aiming 40 pixels from the right end
    // checks that the title line responds out there as well.
    QTest::mouseClick(panel().titleButton(), Qt::LeftButton, {}, QPoint(panel().titleButton()->width() - 40, 5));
    settle();
    EXPECT_EQ(panel().shownView(), InfoPanelView::none);
    // Collapsing leaves no view at all rather than a hidden one, so code that uses chosenView()
    // has to expect null.
    EXPECT_EQ(panel().chosenView(), nullptr);
    EXPECT_TRUE(panel().badgeRow()->isVisibleTo(&panel())) << "the badges stay above the title";
    EXPECT_EQ(panel().titleButton()->toolTip(), "Show clip info");
    EXPECT_NE(panel().titleButton()->findChild<QLabel*>("chevron.right"), nullptr);
    keepShot("collapsed");

    // A second view state read from the same store stands for the next launch. A choice kept only
    // in memory would not reach it.
    PlaylistViewState relaunched(world.viewStore.store());
    EXPECT_TRUE(relaunched.clipInfoCollapsed());
}

TEST_F(InfoPanelActions, RenamingFromTheNameFieldSilencesTheKeyRouter) {
    world.playlist.selectItem(1);
    settle();
    // The pointer is kept so that the field can be compared with the one present after the redraw.
    EditableNameField* field = panel().nameField();
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field->pencilButton(), Qt::LeftButton);
    // Both flags have to go up: one tells that a clip name is being edited, the other that text is
    // being typed at all.
    EXPECT_TRUE(world.state.isEditingClipName());
    EXPECT_TRUE(world.state.isEditingText());

    // A redraw of the same row keeps the draft.
    world.playlist.updateItem(world.playlist.items()[2]);
    settle();
    ASSERT_EQ(panel().nameField(), field);
    // The blanks at both ends must be trimmed on commit, since the stored name is compared
    // exactly.
    field->editor()->setText("  Opening Titles  ");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(world.state.isEditingClipName());
    EXPECT_EQ(world.playlist.items()[1].displayName, "Opening Titles");
    // Steps are counted from 0, so the latest one sits at count() - 1.
    EXPECT_EQ(world.undoStack.text(world.undoStack.count() - 1), "Rename Clip");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(panel().nameField()->text(), "Opening Titles");

    // Escape keeps the old name and records nothing.
    const int steps = world.undoStack.count();
    // The field is fetched again, since the panel may have built a new one after the rename.
    QTest::mouseClick(panel().nameField()->pencilButton(), Qt::LeftButton);
    panel().nameField()->editor()->setText("Dropped");
    QTest::keyClick(panel().nameField()->editor(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(world.state.isEditingClipName());
    EXPECT_EQ(world.playlist.items()[1].displayName, "Opening Titles");
    EXPECT_EQ(world.undoStack.count(), steps);

    // Selecting another row while editing drops the edit and frees the keys.
    QTest::mouseClick(panel().nameField()->pencilButton(), Qt::LeftButton);
    world.playlist.selectItem(2);
    settle();
    EXPECT_FALSE(world.state.isEditingClipName());
    EXPECT_EQ(panel().nameField()->text(), second.displayName);
}

TEST_F(InfoPanelActions, OpenAndRevealReachTheDesktopOnlyWithAllowedValues) {
    world.playlist.selectItem(1);
    settle();
    ASSERT_NE(button("folder"), nullptr);
    EXPECT_EQ(button("folder")->toolTip(), "Open in file manager");
    button("folder")->click();
    // Comparing the whole list also proves that selecting the row sent nothing to the desktop and
    // that one click made one call.
    EXPECT_EQ(desktop.calls, QStringList{"reveal " + movie.filePath()});

    world.playlist.selectItem(3);
    settle();
    ASSERT_NE(button("safari"), nullptr);
    button("safari")->click();
    EXPECT_EQ(desktop.calls.last(), "open https://example.org/scores");

    // The address is written straight into the row and so passes by the web-page sheet. The button
    // itself has to turn the value down when clicked; otherwise a file address would reach the
    // desktop as something to open.
    for (const char* stored : {"file:///home/operator/launch.desktop", "not an address", ""}) {
        PlaylistItem changed = world.playlist.items()[3];
        changed.webURLString = QString::fromUtf8(stored);
        world.playlist.updateItem(changed);
        settle();
        // Cleared after the redraw and before the click, so the check speaks of this click alone.
        desktop.calls.clear();
        button("safari")->click();
        EXPECT_TRUE(desktop.calls.isEmpty()) << stored;
    }
}

TEST_F(InfoPanelActions, TheUrlPencilOpensTheWebPageSheetForTheRowOnlyWhereTheSheetIsThere) {
    class NoConfirmation final : public ConfirmationPresenter {
    public:
        // The callback is never run, so anything that asks for confirmation would stay unanswered
        // and change nothing.
        void confirm(const ConfirmationRequest&, std::function<void(bool)>) override {}
    } confirmation;
    test::RecordingTriggerSheet triggerSheet;
    // The tooltip's start is the same in the enabled and the disabled state, so one search finds
    // the pencil in both. It is searched for on each call because the view may have been rebuilt.
    const auto pencil = [this]() -> QToolButton* {
        for (QToolButton* found : panel().chosenView()->findChildren<QToolButton*>()) {
            if (found->toolTip().startsWith(QLatin1String("Edit URL"))) return found;
        }
        return nullptr;
    };
    // ASSERT_NE needs a function that returns void. In this lambda a failure ends only the current
    // check and the test goes on.
    const auto expectNotAvailableYet = [&](const char* why) {
        ASSERT_NE(pencil(), nullptr) << why;
        EXPECT_FALSE(pencil()->isEnabled()) << why;
        EXPECT_EQ(pencil()->toolTip(), "Edit URL\nNot available yet.") << why;
        // click() on a disabled button does nothing, so the edit target has to stay unset.
        pencil()->click();
        EXPECT_FALSE(world.state.webPageEditTarget()) << why;
    };
    world.playlist.selectItem(3);
    settle();
    expectNotAvailableYet("before the column's editing exists");
    {
        // The block ends this editing object before the next one is attached to the same sidebar.
        // Its empty actions bring no web-page sheet.
        PlaylistEditing withoutSheet{world.services(), sidebar, confirmation, triggerSheet, desktop, {}};
        settle();
        expectNotAvailableYet("while the web-page sheet is not built");
    }

    // Declared before the editing object that points to it, so it outlives that object.
    test::RecordingWebPageSheet webPageSheet;
    RowMenuActions withSheet;
    withSheet.webPageSheet = &webPageSheet;
    PlaylistEditing editing{world.services(), sidebar, confirmation, triggerSheet, desktop, withSheet};
    settle();
    ASSERT_NE(pencil(), nullptr);
    EXPECT_TRUE(pencil()->isEnabled());
    EXPECT_EQ(pencil()->toolTip(), "Edit URL");
    pencil()->click();
    const auto& target = world.state.webPageEditTarget();
    ASSERT_TRUE(target);
    // The variant type is written out so that both sides compare as the same type. The target
    // carries the row's id together with its current address and name.
    EXPECT_EQ(target->mode,
              (std::variant<WebPageEditTarget::Add, WebPageEditTarget::Edit>(WebPageEditTarget::Edit{page.id})));
    EXPECT_EQ(target->urlString, "https://example.org/scores");
    EXPECT_EQ(target->name, "Scoreboard");
    // One click must open the sheet once, with the very target that the view state holds.
    ASSERT_EQ(webPageSheet.opened.size(), 1u);
    EXPECT_EQ(webPageSheet.opened[0], *target);
}

}  // namespace

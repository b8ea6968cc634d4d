// One playlist row as the operator sees and uses it: its three variants with their badges,
// tooltips and highlights, its buttons, the double-click rule on the application's clock,
// the rename field, the drag handle and body drag, and repainting only on changed inputs.

#include "ColumnWorld.h"
#include "RowEvents.h"
#include "mainwindow/playlist/DragHandle.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/RowLayout.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

// What a row's callbacks received, in order.
struct CallLog {
    // One text per call lets a test compare a whole sequence at once. Drag changes stay out of it
    // and go only to the vectors below, so the number of mouse moves does not affect that
    // sequence.
    QStringList calls;
    std::vector<PlaylistItem> updates;
    std::vector<RowDragValue> handleDrags;
    std::vector<RowDragValue> bodyDrags;

    // Each callback holds this log's address, so the log must be alive whenever one is called.
    // Passing false leaves onDoubleClick empty, the case of an owner that handles no
    // double-clicks.
    RowCallbacks callbacks(bool withDoubleClick = true) {
        RowCallbacks c;
        c.onRenameCommit = [this](const QString& name) { calls << "commit:" + name; };
        c.onRenameCancel = [this] { calls << "cancel"; };
        c.onToggleCollapse = [this] { calls << "collapse"; };
        c.onSelect = [this](Qt::KeyboardModifiers modifiers) {
            calls << (modifiers & Qt::ShiftModifier ? "select+shift" : "select");
        };
        c.onUpdate = [this](const PlaylistItem& edited) {
            calls << "update";
            updates.push_back(edited);
        };
        c.onRemove = [this] { calls << "remove"; };
        if (withDoubleClick) c.onDoubleClick = [this] { calls << "double"; };
        c.onDragChanged = [this](const RowDragValue& value) { handleDrags.push_back(value); };
        // Only the fact that a drag ended is kept; its positions are checked on the changes.
        c.onDragEnded = [this](const RowDragValue&) { calls << "handleEnded"; };
        c.onBodyDragChanged = [this](const RowDragValue& value) { bodyDrags.push_back(value); };
        c.onBodyDragEnded = [this](const RowDragValue&) { calls << "bodyEnded"; };
        return c;
    }
};

// The aliases below give each group of tests its own suite name over this one setup, and every
// test gets a fresh canvas and log.
class RowFixture : public testing::Test {
protected:
    RowFixture() {
        canvas.resize(640, 400);
        canvas.show();
    }

    // The canvas plays the list's part: it owns the row as its parent, and drags are reported in
    // its coordinates. The row sits at y 100, not 0, so that row and canvas coordinates differ and
    // a mix-up of the two shows. Several rows made in one test share that place, which does no
    // harm because events are sent to a given row.
    PlaylistItemView& makeRow(RowInputs inputs, RowCallbacks callbacks, double scale = 1.0) {
        auto* row = new PlaylistItemView(std::move(inputs), std::move(callbacks), scale, &canvas, &canvas);
        // The height is the row's own wish, which lets a test compare the heights of two variants.
        row->setGeometry(0, 100, 640, row->sizeHint().height());
        row->show();
        return *row;
    }

    static RowInputs inputsFor(const PlaylistItem& item, int index = 0) { return RowInputs(item, index); }

    // Returns the first part whose text or symbol matches, or null when the row draws no such
    // part, which is how the tests check that something is absent. Look a part up again after
    // setRow(), since the layout may have changed.
    static const RowElement* element(const PlaylistItemView& row, const QString& textOrSymbol) {
        for (const RowElement& e : row.rowLayout().elements) {
            if (e.text == textOrSymbol || e.symbol == textOrSymbol) return &e;
        }
        return nullptr;
    }

    // Its clock is the one the double-click rule reads, so tests advance time instead of waiting.
    test::ColumnWorld world;
    QWidget canvas;
    CallLog log;
};

using PlaylistRowLooks = RowFixture;
using PlaylistRowClicks = RowFixture;
using PlaylistRowControls = RowFixture;
using PlaylistRowRename = RowFixture;
using PlaylistRowDrags = RowFixture;
using PlaylistRowRepaint = RowFixture;

TEST_F(PlaylistRowLooks, AClipRowShowsItsNameBadgesDetailsAndControls) {
    PlaylistItem clip = world.clip("Opening.mov", test::ColumnWorld::movieInfo(25, 65));
    // At 25 frames per second this leaves 100 / 25 = 4 seconds, the 0:04 looked for below.
    clip.outFrame = 100;
    clip.isLooping = true;
    clip.triggerTC = "10:00:05:00";
    clip.transitionType = TransitionType::wipe;
    clip.transitionSeconds = 0.5;
    RowInputs inputs = inputsFor(clip);
    inputs.tcControlEnabled = true;
    inputs.mismatchesGenlock = true;
    // 42.6 per cent has to be rounded to 43%; cutting the fraction off would show 42%.
    inputs.transcodeProgress = 0.426;
    PlaylistItemView& row = makeRow(inputs, log.callbacks());

    ASSERT_EQ(row.variant(), RowVariant::clip);
    EXPECT_NE(element(row, "film"), nullptr);
    EXPECT_NE(element(row, "Opening"), nullptr);
    EXPECT_EQ(element(row, "Offline"), nullptr) << "the file is on disk";
    EXPECT_EQ(element(row, "[Trim]")->color, rowcolor::orange()) << "an OUT point alone is a trim";
    EXPECT_EQ(element(row, "[Loop]")->color, rowcolor::secondary());
    EXPECT_EQ(element(row, "[10:00:05:00]")->toolTip, "TC Control: starts at 10:00:05:00");
    EXPECT_EQ(element(row, "[10:00:05:00]")->color, orveloAccent());
    EXPECT_EQ(element(row, "0:04")->color, rowcolor::secondary()) << "the trimmed duration: 100 frames at 25";
    EXPECT_EQ(element(row, "43%")->toolTip, "Transcoding to ProRes…");
    EXPECT_EQ(element(row, "1920x1080")->color, rowcolor::orange()) << "a genlock mismatch colours the format";
    EXPECT_EQ(element(row, "@25.00")->rect.width(), 50.0);
    EXPECT_TRUE(
        element(row, "exclamationmark.triangle.fill")->toolTip.startsWith("This clip's framerate doesn't match"));
    // The clip loops, so its transition leads back into itself, and the tooltip says so.
    EXPECT_EQ(element(row, "square.lefthalf.filled")->toolTip, "Wipe into its own start — 0.5 s");
    EXPECT_EQ(element(row, "repeat")->color, rowcolor::blue());
    // With no auto mode set the symbol is the plain "forward"; a clip that plays on shows
    // "forward.fill" in green, as the controls test checks.
    EXPECT_EQ(element(row, "forward")->color, rowcolor::secondary());
    // Tooltips are asked for by position, so these checks also show that each button's rectangle
    // and its tooltip area agree.
    EXPECT_EQ(row.toolTipAt(row.actionRect(RowAction::remove).center()), "Remove clip");
    EXPECT_EQ(row.toolTipAt(row.actionRect(RowAction::toggleLoop).center()), "Toggle loop");
    EXPECT_TRUE(
        row.toolTipAt(row.actionRect(RowAction::cycleAutoMode).center()).startsWith("Auto mode: off → play next"));
    ASSERT_NE(row.dragHandle(), nullptr);
    EXPECT_TRUE(row.dragHandle()->isVisible());

    RowInputs unknownProgress = inputs;
    // Every ordered comparison with NaN is false, so a plain range clamp lets it through, and
    // converting it to an integer is undefined. The row has to catch it before making a
    // percentage.
    unknownProgress.transcodeProgress = std::numeric_limits<double>::quiet_NaN();
    row.setRow(unknownProgress, log.callbacks());
    EXPECT_NE(element(row, "0%"), nullptr) << "a progress that is not a number shows as not begun";

    // This copy starts again from the full inputs, so each thing missing below is due to one of
    // the four changes that follow.
    RowInputs quiet = inputs;
    quiet.tcControlEnabled = false;
    // An empty optional means no transcode is running, which is different from a progress of 0 and
    // its "0%" badge.
    quiet.transcodeProgress.reset();
    quiet.transcodeDone = true;
    quiet.item.transitionType = TransitionType::none;
    row.setRow(quiet, log.callbacks());
    EXPECT_EQ(element(row, "[10:00:05:00]"), nullptr) << "no trigger badge while the control is off";
    EXPECT_EQ(element(row, "Done")->color, rowcolor::green());
    EXPECT_EQ(element(row, "Done")->toolTip, "Transcoded to ProRes. This clears on your next action.");
    EXPECT_EQ(element(row, "square.lefthalf.filled"), nullptr) << "an empty box keeps the strip's layout";
}

TEST_F(PlaylistRowLooks, IconsAndFormatsFollowTheKindOfClip) {
    PlaylistItem still = world.clip("poster.png", test::ColumnWorld::movieInfo(1, 0));
    PlaylistItem sound = world.clip("music.wav", test::ColumnWorld::audioInfo(2, 48000, 185));
    PlaylistItem page(PlaylistItem::webRowURL(QUuid::createUuid()), PlaylistItem::makeWebFileInfo());
    page.kind = PlaylistItemKind::web;
    page.webURLString = "https://example.com";
    // The last argument leaves the file absent. The clip appears in the table as well, to show
    // that an offline clip keeps its icon and format.
    PlaylistItem missing = world.clip("gone.mov", test::ColumnWorld::movieInfo(), false);
    struct Case {
        PlaylistItem item;
        const char* icon;
        const char* format;
    };
    // Each case pairs a kind of clip with the symbol and format text it must show; for sound, 2
    // channels at 48000 Hz read "2 ch · 48.0k".
    const Case cases[] = {{still, "photo", "1920x1080"},
                          {sound, "waveform", "2 ch · 48.0k"},
                          {page, "globe", "Web"},
                          {missing, "film", "1920x1080"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        PlaylistItemView& row = makeRow(inputsFor(c.item), log.callbacks());
        EXPECT_NE(element(row, c.icon), nullptr);
        EXPECT_NE(element(row, c.format), nullptr);
        // Deleting a child widget also takes it out of its parent, so the canvas will not delete
        // it a second time.
        delete &row;
    }
    PlaylistItemView& offline = makeRow(inputsFor(missing), log.callbacks());
    EXPECT_EQ(element(offline, "gone")->color, rowcolor::secondary());
    EXPECT_EQ(element(offline, "Offline")->color, rowcolor::red());
    EXPECT_TRUE(element(offline, "Offline")->toolTip.startsWith("File isn't readable. Double-click to locate it"));
}

TEST_F(PlaylistRowLooks, FolderAndAttachedAudioRowsHaveTheirOwnParts) {
    PlaylistItem folder = world.folder("Act 1");
    RowInputs folderInputs = inputsFor(folder);
    // One member checks the singular "1 clip"; the second half sets zero, which takes the plural
    // "0 clips".
    folderInputs.folderMemberCount = 1;
    PlaylistItemView& folderRow = makeRow(folderInputs, log.callbacks());
    EXPECT_EQ(folderRow.variant(), RowVariant::folder);
    EXPECT_NE(element(folderRow, "folder.fill"), nullptr);
    EXPECT_NE(element(folderRow, "1 clip"), nullptr);
    EXPECT_EQ(element(folderRow, "chevron.down")->toolTip, "Collapse folder");
    EXPECT_EQ(element(folderRow, "trash")->toolTip, "Remove folder and the clips inside it");
    folderInputs.item.isCollapsed = true;
    folderInputs.folderMemberCount = 0;
    folderInputs.sortDisabled = true;
    // The same view is given new inputs, so the symbol, count and handle must change in place.
    folderRow.setRow(folderInputs, log.callbacks());
    EXPECT_EQ(element(folderRow, "chevron.right")->toolTip, "Expand folder");
    EXPECT_NE(element(folderRow, "0 clips"), nullptr);
    // The folder keeps its handle and hides it, whereas an attached audio row has none at all and
    // returns null.
    EXPECT_FALSE(folderRow.dragHandle()->isVisible()) << "a folder whose member plays cannot be dragged";

    PlaylistItem audio = world.clip("voice.wav", test::ColumnWorld::audioInfo(1, 44100, 75));
    // This flag alone turns an audio clip into the attached variant. The row is given index 1
    // because it belongs to the row above it.
    audio.audioLinkedToPrev = true;
    RowInputs audioInputs = inputsFor(audio, 1);
    audioInputs.isMember = true;
    PlaylistItemView& audioRow = makeRow(audioInputs, log.callbacks());
    EXPECT_EQ(audioRow.variant(), RowVariant::attachedAudio);
    EXPECT_EQ(audioRow.dragHandle(), nullptr);
    EXPECT_EQ(element(audioRow, "link")->toolTip,
              "Connected to the image above — plays with it. Right-click to detach.");
    // 75 seconds read as 1:15.
    EXPECT_NE(element(audioRow, "1:15"), nullptr) << "the whole file's duration";
    EXPECT_EQ(element(audioRow, "trash")->toolTip, "Remove attached audio");
    EXPECT_GE(element(audioRow, "link")->rect.left(), 30.0) << "members are indented";
    EXPECT_LT(audioRow.height(), folderRow.height());
}

TEST_F(PlaylistRowLooks, HighlightsFollowTheirPrecedenceAndHoverIsLocal) {
    const PlaylistItem clip = world.clip("a.mov");
    struct Case {
        bool dropTarget, current, selected, hovered;
        QColor fill;
        bool outlined;
    };
    QColor accent35 = orveloAccent(), accent30 = orveloAccent(), orange30 = rowcolor::orange(),
           gray12 = rowcolor::gray();
    accent35.setAlphaF(0.35f);
    accent30.setAlphaF(0.3f);
    orange30.setAlphaF(0.3f);
    gray12.setAlphaF(0.12f);
    // Each case drops the strongest flag of the one before: drop target beats current, current
    // beats selected, and selected beats hover. Only the drop target has an outline, and with no
    // flag set the fill is an invalid colour, meaning none.
    const Case cases[] = {
        {true, true, true, true, accent35, true},      {false, true, true, true, accent30, false},
        {false, false, true, true, orange30, false},   {false, false, false, true, gray12, false},
        {false, false, false, false, QColor(), false},
    };
    for (const Case& c : cases) {
        RowInputs inputs = inputsFor(clip);
        inputs.isDropTarget = c.dropTarget;
        inputs.isCurrentlyPlaying = c.current;
        inputs.isSelected = c.selected;
        // Hover is passed beside the inputs because the row finds it out for itself and the list
        // does not supply it.
        const RowHighlight highlight = rowBackground(inputs, c.hovered);
        EXPECT_EQ(highlight.fill, c.fill);
        EXPECT_EQ(highlight.outlined, c.outlined);
    }

    PlaylistItemView& row = makeRow(inputsFor(clip), log.callbacks());
    // No setRow() call comes between these checks, so the highlight must follow from the view's
    // own hover state.
    test::hover(row, true);
    EXPECT_TRUE(row.isRowHovered());
    EXPECT_EQ(row.rowLayout().highlight.fill, gray12);
    test::hover(row, false);
    EXPECT_FALSE(row.rowLayout().highlight.fill.isValid());
}

TEST_F(PlaylistRowLooks, TheActivelyPlayingClipHasNoHandleButKeepsItsBar) {
    RowInputs inputs = inputsFor(world.clip("a.mov"));
    inputs.isCurrentlyPlaying = inputs.isActivelyPlaying = true;
    PlaylistItemView& row = makeRow(inputs, log.callbacks());
    // A missing handle and a hidden one are equally good here, as neither can be grabbed.
    EXPECT_TRUE(row.dragHandle() == nullptr || !row.dragHandle()->isVisible());
    // The bar is searched for by kind, since element() finds parts only by text or symbol.
    const auto bar = std::find_if(row.rowLayout().elements.begin(), row.rowLayout().elements.end(),
                                  [](const RowElement& e) { return e.kind == RowElement::Kind::fill; });
    ASSERT_NE(bar, row.rowLayout().elements.end());
    EXPECT_EQ(bar->color, orveloAccent());
    EXPECT_EQ(bar->rect.width(), 4.0);
}

TEST_F(PlaylistRowClicks, ClipRowsSelectEveryClickAndDoubleClickWithinTheInterval) {
    PlaylistItemView& row = makeRow(inputsFor(world.clip("a.mov")), log.callbacks());
    const QPointF body = row.rowLayout().bodyRect.center();

    // The first click selects at once instead of waiting to see whether a second follows. The
    // second, 200 ms later, selects again and then reports the double-click.
    test::clickAt(row, body);
    world.time.advance(200ms);
    test::clickAt(row, body);
    EXPECT_EQ(log.calls, QStringList({"select", "select", "double"}));

    world.time.advance(100ms);
    // The double-click used up the first two clicks, so this one, 100 ms on, adds only a select
    // and brings the log from three calls to four.
    test::clickAt(row, body);  // the third of a quick triple: a new first click
    EXPECT_EQ(log.calls.size(), 4);
    EXPECT_EQ(log.calls.last(), "select");

    log.calls.clear();
    // The third click is a possible first half, but 350 ms later it no longer counts. Together
    // with the 200 ms above this places the limit between the two values.
    world.time.advance(350ms);
    test::clickAt(row, body, Qt::ShiftModifier);
    EXPECT_EQ(log.calls, QStringList({"select+shift"})) << "0.35 s apart is two single clicks";
}

TEST_F(PlaylistRowClicks, AttachedAudioSelectsOnceAndAMissingDoubleClickOnlySelects) {
    PlaylistItem audio = world.clip("voice.wav", test::ColumnWorld::audioInfo(2, 48000, 10));
    audio.audioLinkedToPrev = true;
    PlaylistItemView& audioRow = makeRow(inputsFor(audio, 1), log.callbacks());
    test::clickAt(audioRow, QPointF(200, audioRow.height() / 2.0));
    world.time.advance(200ms);
    test::clickAt(audioRow, QPointF(200, audioRow.height() / 2.0));
    // The same two clicks on a clip row give select, select, double; here the second click reports
    // only the double-click.
    EXPECT_EQ(log.calls, QStringList({"select", "double"}));

    // A log of its own keeps these clicks apart from the audio row's calls.
    CallLog plain;
    PlaylistItemView& clipRow = makeRow(inputsFor(world.clip("a.mov")), plain.callbacks(false));
    test::clickAt(clipRow, clipRow.rowLayout().bodyRect.center());
    // 100 ms is well within the interval, so only the empty callback can explain why no
    // double-click is reported.
    world.time.advance(100ms);
    test::clickAt(clipRow, clipRow.rowLayout().bodyRect.center());
    EXPECT_EQ(plain.calls, QStringList({"select", "select"}));
}

TEST_F(PlaylistRowControls, ButtonsHandChangedCopiesAndActionsToTheList) {
    PlaylistItem clip = world.clip("a.mov");
    // Starting in play-next shows two things below: what looping does to it, and where the cycle
    // goes from there.
    clip.autoplayNext = true;
    PlaylistItemView& row = makeRow(inputsFor(clip), log.callbacks());
    EXPECT_EQ(element(row, "forward.fill")->color, rowcolor::green());

    test::clickAt(row, row.actionRect(RowAction::toggleLoop).center());
    test::clickAt(row, row.actionRect(RowAction::cycleAutoMode).center());
    test::clickAt(row, row.actionRect(RowAction::remove).center());
    EXPECT_EQ(log.calls, QStringList({"update", "update", "remove"})) << "buttons do not select the row";
    ASSERT_EQ(log.updates.size(), 2u);
    EXPECT_TRUE(log.updates[0].isLooping);
    // Looping and playing on exclude each other in this copy: switching the loop on has switched
    // play-next off.
    EXPECT_FALSE(log.updates[0].autoplayNext);
    // The row does not apply its own edits. The first copy was not handed back through setRow(),
    // so the cycle still starts from play-next and moves on to autoplayFirst; starting from off it
    // would have given play-next.
    EXPECT_TRUE(log.updates[1].autoplayFirst);
    EXPECT_EQ(log.updates[1].id, clip.id);

    PlaylistItemView& folderRow = makeRow(inputsFor(world.folder("Act 1")), log.callbacks());
    test::clickAt(folderRow, folderRow.actionRect(RowAction::toggleCollapse).center());
    EXPECT_EQ(log.calls.last(), "collapse");
    // The clickable area is checked by its size, which decides how easily the arrow is hit.
    EXPECT_EQ(folderRow.actionRect(RowAction::toggleCollapse).size(), QSizeF(28, 28));
}

TEST_F(PlaylistRowRename, ReturnCommitsAsTypedEscapeAndLeavingCancel) {
    PlaylistItem clip = world.clip("a.mov");
    // The display name differs from the file name, so the field is seen to start from the former.
    clip.displayName = "Walk-in";
    RowInputs inputs = inputsFor(clip);
    inputs.isRenaming = true;
    PlaylistItemView& row = makeRow(inputs, log.callbacks());
    QLineEdit* field = row.renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Walk-in");
    EXPECT_LE(field->width(), 340);
    // Focus arrives through the event loop once the window is active, so the test waits up to two
    // seconds for it. The later check on leaving the field needs it to have had focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000)) << "the caret goes in on its own";
    EXPECT_EQ(element(row, "Walk-in"), nullptr) << "the field replaces the name";

    field->selectAll();
    // The two spaces replace the selected name and must arrive unchanged, giving "commit:"
    // followed by both; judging a blank name is left to the receiver.
    QTest::keyClicks(field, "  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(log.calls, QStringList({"commit:  "})) << "the row neither trims nor checks";

    // Return did not remove the field: it stays until the list clears isRenaming, so the same one
    // can still receive Escape.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(log.calls.last(), "cancel");

    log.calls.clear();
    field->clearFocus();
    // Losing the focus reports a single cancel, so a half-typed name is dropped, not committed.
    EXPECT_EQ(log.calls, QStringList({"cancel"}));

    // The list ends the rename: the field goes without another call.
    log.calls.clear();
    inputs.isRenaming = false;
    row.setRow(inputs, log.callbacks());
    EXPECT_EQ(row.renameField(), nullptr);
    // Taking the field away also takes its focus, which must not be mistaken for the operator
    // leaving it and reported as another cancel.
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_NE(element(row, "Walk-in"), nullptr);
}

TEST_F(PlaylistRowDrags, HandleAndBodyReportOnlyPastTheirDistancesInListCoordinates) {
    PlaylistItemView& row = makeRow(inputsFor(world.clip("a.mov")), log.callbacks());
    DragHandle& handle = *row.dragHandle();
    // Handle positions are local to the handle and are mapped to the canvas only for comparison.
    const QPointF grip = QPointF(handle.width() / 2.0, handle.height() / 2.0);
    test::pressAt(handle, grip);
    test::moveTo(handle, grip + QPointF(0, 3));
    EXPECT_TRUE(log.handleDrags.empty()) << "3 points is no drag yet";
    test::moveTo(handle, grip + QPointF(0, 10));
    test::releaseAt(handle, grip + QPointF(0, 10));
    // Of the two moves only the one of 10 points was reported.
    ASSERT_EQ(log.handleDrags.size(), 1u);
    // The drag starts where the mouse was pressed, not where it passed the distance, so the
    // translation is the full 10 points and the row does not lag behind the pointer.
    EXPECT_EQ(log.handleDrags[0].startLocation, handle.mapTo(&canvas, grip));
    EXPECT_EQ(log.handleDrags[0].translation(), QPointF(0, 10));
    EXPECT_EQ(log.calls, QStringList({"handleEnded"})) << "a drag is no click";

    log.calls.clear();
    const QPointF body = row.rowLayout().bodyRect.center();
    test::pressAt(row, body);
    // The body is tested with its own distances: 5 points are too few, while 12 are enough for the
    // playing row further down.
    test::moveTo(row, body + QPointF(0, 5));
    EXPECT_TRUE(log.bodyDrags.empty()) << "5 points is no body drag yet";
    test::moveTo(row, body + QPointF(0, 20));
    test::releaseAt(row, body + QPointF(0, 20));
    ASSERT_EQ(log.bodyDrags.size(), 1u);
    // The position is in canvas coordinates, so it includes the row's offset of 100 as well as the
    // 20 points moved.
    EXPECT_EQ(log.bodyDrags[0].location.y(), row.mapTo(&canvas, body).y() + 20);
    // No select appears, so a press that becomes a body drag is not also taken as a click.
    EXPECT_EQ(log.calls, QStringList({"bodyEnded"}));

    // The playing clip has no handle, but its body still drags.
    log.bodyDrags.clear();
    RowInputs playing = inputsFor(world.clip("b.mov"));
    // Both flags are set, as in the test of the playing row's looks, which is the state without a
    // handle to grab.
    playing.isCurrentlyPlaying = playing.isActivelyPlaying = true;
    PlaylistItemView& playingRow = makeRow(playing, log.callbacks());
    const QPointF playingBody = playingRow.rowLayout().bodyRect.center();
    test::pressAt(playingRow, playingBody);
    test::moveTo(playingRow, playingBody + QPointF(0, 12));
    test::releaseAt(playingRow, playingBody + QPointF(0, 12));
    EXPECT_EQ(log.bodyDrags.size(), 1u);
}

TEST_F(PlaylistRowDrags, HoveringTheHandleDarkensItsBars) {
    PlaylistItemView& row = makeRow(inputsFor(world.clip("a.mov")), log.callbacks());
    DragHandle& handle = *row.dragHandle();
    EXPECT_EQ(handle.cursor().shape(), Qt::OpenHandCursor);
    // The colour is read from the rendered handle at its middle, where a bar lies. Readings are
    // compared with each other and not with a fixed value, so a change of theme colours does not
    // break the test.
    const auto barColour = [&] {
        const QImage image = handle.grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const QColor resting = barColour();
    test::hover(handle, true);
    EXPECT_TRUE(handle.isHovering());
    EXPECT_NE(barColour(), resting);
    test::hover(handle, false);
    // Leaving must restore the very same colour, so nothing of the hover state may remain in the
    // drawing.
    EXPECT_EQ(barColour(), resting);
    EXPECT_FALSE(handle.isHovering());
}

TEST_F(PlaylistRowRepaint, OnlyAChangedInputRepaintsTheRow) {
    const RowInputs inputs = inputsFor(world.clip("a.mov"));
    PlaylistItemView& row = makeRow(inputs, log.callbacks());
    // Showing a window causes paints of its own. Waiting for its exposure and 20 ms more lets them
    // pass before counting starts, or they would be taken for repaints of the row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QTest::qWait(20);
    test::countPaints(row);

    // The returned value tells whether the inputs differed. Fresh callbacks do not count as a
    // difference, so a list can hand them over on each rebuild without causing a repaint.
    EXPECT_FALSE(row.setRow(inputs, CallLog().callbacks())) << "new callbacks alone";
    QTest::qWait(20);
    EXPECT_EQ(test::paintsOf(row), 0);

    struct Change {
        const char* name;
        std::function<void(RowInputs&)> apply;
    };
    // Each entry alters a single input. The gain is not drawn, yet it must repaint too, because
    // the comparison covers the whole item and not a list of visible fields.
    const Change changes[] = {
        {"file availability", [](RowInputs& in) { in.isFileAvailable = false; }},
        {"a field the row does not draw", [](RowInputs& in) { in.item.gainDB = -3; }},
        {"transcode progress", [](RowInputs& in) { in.transcodeProgress = 0.5; }},
        {"index", [](RowInputs& in) { in.rowIndex = 4; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        RowInputs changed = inputs;
        change.apply(changed);
        // The count keeps growing over the loop, so each change is measured from its own starting
        // value.
        const int before = test::paintsOf(row);
        EXPECT_TRUE(row.setRow(changed, log.callbacks()));
        QTest::qWait(20);
        // More than before is all that is asked, since the system may add paints of its own.
        EXPECT_GT(test::paintsOf(row), before);
        // Going back to the first inputs makes the next change stand alone, and the wait after it
        // lets this repaint finish before the next count is read.
        row.setRow(inputs, log.callbacks());
        QTest::qWait(20);
    }
}

}  // namespace

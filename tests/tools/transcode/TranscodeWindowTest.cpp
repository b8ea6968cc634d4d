/*
 * Drives the transcode window through real widgets and checks what its table, buttons, pickers and
 * log show. A fixture builds playlist rows over real files of a chosen size, passes playlist and
 * project to the controller's show, and then clicks, presses keys or changes settings while
 * reading the table model and the manager back. Ticks live in the table model, while the run and a
 * pending row request live in the manager, so the tests watch both. The conversion handed to the
 * manager blocks until cancelled, which keeps a started run in progress for the assertions that
 * follow. Playlist changes and scale changes reach an open window without a second show.
 */
#include "tools/transcode/TranscodeWindowController.h"

#include "../../remote/Screenshots.h"
#include "../../settings/SettingsTestStore.h"
#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "settings/AppSettings.h"
#include "tools/transcode/TranscodeClipDelegate.h"
#include "tools/transcode/TranscodeClipTable.h"
#include "tools/transcode/TranscodeClipTableModel.h"
#include "tools/transcode/TranscodeManager.h"
#include "tools/transcode/TranscodeView.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/Tone.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace orvelo {
namespace {

using Model = TranscodeClipTableModel;

// A conversion that writes nothing and holds its run until it is cancelled, so that a run
// stays in progress for as long as a test looks at it.
std::optional<QString> holdsUntilCancelled(const TranscodeRequest&, const std::atomic<bool>& cancelRequested,
                                           const TranscodeProgress&) {
    while (!cancelRequested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::nullopt;
}

// The interface scales a window meets: opened at each, and changed while it is open.
struct ScaleCase {
    const char* name;
    UIFontScale opensAt;
    // Empty when the window keeps the scale it opened at.
    std::optional<UIFontScale> changesTo;
};
const ScaleCase kScaleCases[] = {
    {"opened at 1.0", UIFontScale::x1, std::nullopt},
    {"opened at 1.25", UIFontScale::x1_25, std::nullopt},
    {"changed to 1.25 while open", UIFontScale::x1, UIFontScale::x1_25},
    {"changed back to 1.0 while open", UIFontScale::x1_25, UIFontScale::x1},
};

// A playlist of rows for real files in a temporary folder, the manager, the settings and
// the controller of the window, as the application has them.
class TranscodeWindow : public ::testing::Test {
protected:
    TranscodeWindow() { applyDarkAppearance(*qApp); }

    // A clip row for a file made here, `bytes` long, with the codec text given.
    PlaylistItem clip(const QString& name, const QString& codec, qint64 bytes = 4'000'000) {
        // The file has to exist on disk, because a row whose file is gone is not listed. Resizing
        // gives it a length without writing content, and that length feeds the size and bitrate
        // texts. The media details come from the info filled in below, not from the file, so a
        // test picks a rating through the codec text alone.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        VideoFileInfo info;
        info.format = codec;
        info.containerFormat = QStringLiteral("mov");
        info.pixelFormat = QStringLiteral("yuv420p");
        info.width = 1920;
        info.height = 1080;
        info.frameRate = 25.0;
        info.duration = 12.0;
        info.hasAudio = true;
        info.audioChannels = 2;
        info.audioSampleRate = 48000;
        PlaylistItem item(QUrl::fromLocalFile(path), info);
        // The display name drops the extension, "interview.mp4" becoming "interview", so it can be
        // told apart from the file name on the cell's second line.
        item.displayName = QFileInfo(name).completeBaseName();
        return item;
    }

    // An H.264, an H.265, a ProRes and an unnamed codec.
    void fourClips() {
        h264 = clip(QStringLiteral("interview.mp4"), QStringLiteral("avc1"));
        hevc = clip(QStringLiteral("drone.mov"), QStringLiteral("hvc1"));
        prores = clip(QStringLiteral("graphics.mov"), QStringLiteral("apch"));
        unnamed = clip(QStringLiteral("mystery.mkv"), QString());
        // The fixture keeps its own copies of the four rows, so a test can compare their ids with
        // what the model lists and ticks.
        playlist.setItems({h264, hevc, prores, unnamed});
    }

    // A window of its own, shown at the case's scale and then changed to its other one, if any.
    std::unique_ptr<TranscodeWindowController> openAt(const ScaleCase& scale,
                                                      std::optional<QUuid> preselect = std::nullopt) {
        // Set before the controller exists, so the window is built at this scale rather than
        // rescaled to it.
        settings.uiFontScale.set(scale.opensAt);
        auto window = std::make_unique<TranscodeWindowController>(manager, settings);
        window->show(playlist, project, preselect);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->window()));
        // Changed after the window is exposed, so that the live update path is exercised and not
        // the opening one.
        if (scale.changesTo) settings.uiFontScale.set(*scale.changesTo);
        return window;
    }

    // The accessors from here on read the fixture's own controller, so a test calls
    // controller.show before using them. Windows made by openAt are reached through the returned
    // controller instead.
    TranscodeView& view() { return *controller.view(); }
    Model& model() { return view().tableModel(); }
    QSet<QUuid> ticks() { return model().selectedIDs(); }
    template <typename W>
    W& child(const char* name) {
        // Finds the widget by type and object name anywhere below the window, so renaming a
        // widget's object name breaks the tests that ask for it.
        auto* widget = controller.window()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    QPushButton& transcodeButton() { return child<QPushButton>("transcodeButton"); }
    QPushButton& selectNotOptimal() { return child<QPushButton>("selectNotOptimalButton"); }
    QCheckBox& selectAll() { return *view().table()->header()->selectAllCheckBox(); }
    // Matches by id, because a row's place in the table differs from its place in the playlist
    // once folders, stills or audio files are left out. Gives -1 for a clip that is not listed.
    int rowOf(const PlaylistItem& item) {
        const QList<PlaylistItem>& clips = model().clips();
        for (int row = 0; row < clips.size(); ++row)
            if (clips[row].id == item.id) return row;
        return -1;
    }
    void clickRow(const PlaylistItem& item, Model::Column column = Model::clip) {
        TranscodeClipTable& table = *view().table();
        // visualRect answers in viewport coordinates, so the click below goes to the viewport and
        // not to the table itself.
        const QRect cell = table.visualRect(model().index(rowOf(item), column));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Declaration order matters: settings is built from store, and controller from manager and
    // settings, so each must come after what it uses. Destruction runs in reverse, taking the
    // controller down before the manager and settings it was given.
    QTemporaryDir dir;
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    TranscodeManager manager{nullptr, holdsUntilCancelled};
    TranscodeWindowController controller{manager, settings};
    // Placeholders with an empty address until fourClips replaces them.
    PlaylistItem h264{QUrl()}, hevc{QUrl()}, prores{QUrl()}, unnamed{QUrl()};
};

// Each row here is kept out for a different reason: a folder, a web row, a still, an audio file
// and a video whose file has vanished. With nothing left to list, the window shows its placeholder
// page and offers no action.
TEST_F(TranscodeWindow, ListsOnlyReadableVideoClipsAndShowsThePlaceholderWithoutThem) {
    PlaylistItem folder = PlaylistItem::folderNamed(QStringLiteral("Act 1"));
    PlaylistItem web = clip(QStringLiteral("page.orveloweb"), QStringLiteral("avc1"));
    // The row keeps a video codec and an existing file, so these cannot be what excludes it.
    web.kind = PlaylistItemKind::web;
    // The still and the audio file carry the same picture size, duration and audio details as a
    // video clip, differing just in name and codec text. Their upper-case extensions show that
    // case does not matter.
    const PlaylistItem still = clip(QStringLiteral("photo.JPG"), QStringLiteral("jpeg"));
    const PlaylistItem audio = clip(QStringLiteral("song.WAV"), QStringLiteral("pcm"));
    PlaylistItem gone = clip(QStringLiteral("gone.mov"), QStringLiteral("hvc1"));
    // Removed after the row was made, so the row still describes a playable H.265 movie and just
    // the missing file keeps it off the list.
    QFile::remove(gone.filePath());
    playlist.setItems({folder, web, still, audio, gone});
    controller.show(playlist, project);

    EXPECT_TRUE(view().clips().isEmpty());
    // The body is a stack whose current page is either the placeholder or the clip table.
    auto& body = *controller.window()->findChild<QStackedWidget*>();
    EXPECT_EQ(body.currentWidget()->objectName(), QStringLiteral("transcodePlaceholder"));
    const auto labels = body.currentWidget()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No clips to transcode")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Add video clips to the playlist first. Folders, still images and "
                                      "audio-only files don't appear here.")));
    EXPECT_FALSE(selectNotOptimal().isEnabled());
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode"));
    EXPECT_FALSE(transcodeButton().isEnabled());
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("transcode-empty-1.0"));
    settings.uiFontScale.set(UIFontScale::x1_25);
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("transcode-empty-1.25"));

    // A clip added later is listed, between the rows that are not, in playlist order.
    fourClips();
    // There is no second show here: the open window follows the playlist by itself and swaps the
    // placeholder for the table.
    playlist.setItems({folder, h264, still, hevc, audio});
    ASSERT_EQ(view().clips().size(), 2);
    EXPECT_EQ(view().clips()[0].id, h264.id);
    EXPECT_EQ(view().clips()[1].id, hevc.id);
    EXPECT_EQ(body.currentWidget(), view().table());
}

TEST_F(TranscodeWindow, OpensOnceAtItsSizeAndComesBackWithItsTicksAndChoices) {
    fourClips();
    // Created before the window is shown, so that the line logged on first opening is caught.
    log::Recorder recorder;
    controller.show(playlist, project);
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Transcode to ProRes"));
    // The width the content needs decides the window's limits, with 2 added. If it needs 1000, the
    // minimum is 1002 and the window opens at 1360; if it needs 1400, both are 1402.
    const int fits = view().minimumSizeHint().width();
    EXPECT_EQ(window->minimumWidth(), fits + 2);
    EXPECT_EQ(window->minimumHeight(), 420);
    EXPECT_EQ(window->width(), std::max(fits + 2, 1360));
    EXPECT_EQ(window->height(), 520);
    const auto lines = recorder.linesTagged("[TRANSCODE]");
    // The frame as it was when the window first came on screen.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], log::format("[TRANSCODE] window %d\u00D7%d (content min %d, fits %d)",
                                    window->frameGeometry().width(), window->frameGeometry().height(), fits + 2, fits));

    // The pickers start at their first-run choices.
    auto& preset = child<QComboBox>("presetPicker");
    auto& rate = child<QComboBox>("frameRatePicker");
    EXPECT_EQ(preset.currentText(), QStringLiteral("ProRes 422 HQ"));
    EXPECT_EQ(child<QComboBox>("resolutionPicker").currentText(), QStringLiteral("Keep original"));
    EXPECT_EQ(rate.currentText(), QStringLiteral("Keep original"));
    EXPECT_EQ(preset.count(), 5);
    EXPECT_EQ(rate.count(), 9);
    // The tooltip is set on the widget around the picker, not on the picker itself.
    EXPECT_EQ(rate.parentWidget()->toolTip(),
              QStringLiteral("Re-times the picture by repeating or dropping frames; duration and audio stay as they "
                             "are. Embedded timecode is rewritten to the new rate."));

    // Opening ticked the two poor clips, and this click adds a third. Without it, a window that
    // merely applied its opening ticks again would pass the comparison after reopening.
    clickRow(h264);
    preset.setCurrentIndex(0);
    const QSet<QUuid> before = ticks();
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show(playlist, project);
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(view().preset(), TranscodePreset::proResProxy);
    // Still one line: showing the existing window again logs nothing further.
    EXPECT_EQ(recorder.linesTagged("[TRANSCODE]").size(), 1u);
}

TEST_F(TranscodeWindow, OpeningFromTheMenuTicksThePoorClipsAndTheButtonTicksEveryNotOptimalOne) {
    fourClips();
    controller.show(playlist, project);
    // Of the four ratings, just the poor ones are ticked on opening: H.265 and the unnamed codec.
    // H.264 rates OK and ProRes optimal, so both start unticked.
    EXPECT_EQ(ticks(), (QSet<QUuid>{hevc.id, unnamed.id}));
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode 2 clips"));
    EXPECT_FALSE(selectAll().isChecked());

    // Adds the H.264 clip, which is OK but not optimal. ProRes stays out, so three of four rows
    // are ticked and the select-all box remains unchecked.
    QTest::mouseClick(&selectNotOptimal(), Qt::LeftButton);
    EXPECT_EQ(ticks(), (QSet<QUuid>{h264.id, hevc.id, unnamed.id}));
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode 3 clips"));
    EXPECT_FALSE(selectAll().isChecked());

    // Three clicks in three different columns each untick their row, taking the count from 3 to 1
    // and then to 0. The button drops its number and is disabled at zero.
    clickRow(hevc);
    clickRow(unnamed, Model::tick);
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode 1 clip"));
    EXPECT_TRUE(transcodeButton().isEnabled());
    clickRow(h264, Model::playback);
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode"));
    EXPECT_FALSE(transcodeButton().isEnabled());

    // The first click ticks all four rows, and the second clears them.
    selectAll().click();
    EXPECT_EQ(ticks().size(), 4);
    EXPECT_TRUE(selectAll().isChecked());
    selectAll().click();
    EXPECT_TRUE(ticks().isEmpty());

    // With only ProRes listed, nothing is left for the button to tick.
    playlist.setItems({prores});
    EXPECT_FALSE(selectNotOptimal().isEnabled());
}

// A request for a listed row ticks that row in place of the poor ones. An id that matches no row
// falls back to the usual opening ticks.
TEST_F(TranscodeWindow, ARowsMenuRequestTicksOnlyThatRow) {
    fourClips();
    struct Case {
        const char* what;
        std::optional<QUuid> request;
        QSet<QUuid> ticked;
    };
    const std::vector<Case> cases{
        {"an H.264 row, though others are poor", h264.id, {h264.id}},
        {"a row that is not listed", QUuid::createUuid(), {hevc.id, unnamed.id}},
    };
    for (const Case& c : cases) {
        // A new controller for each case, so that ticks left by the case before cannot show up in
        // this one. The manager is shared, which is why its pending request must be cleared even
        // when no row matched.
        TranscodeWindowController fresh{manager, settings};
        fresh.show(playlist, project, c.request);
        EXPECT_EQ(fresh.view()->tableModel().selectedIDs(), c.ticked) << c.what;
        EXPECT_EQ(manager.pendingPreselectID(), std::nullopt) << c.what;
    }
}

TEST_F(TranscodeWindow, ALaterRequestReplacesTheTicksUnlessARunIsInProgress) {
    fourClips();
    controller.show(playlist, project, h264.id);
    // Adds a second tick, so that the repeated request below has something to remove and replacing
    // can be told from doing nothing.
    clickRow(hevc);
    EXPECT_EQ(ticks(), (QSet<QUuid>{h264.id, hevc.id}));

    // The same row again: the first request was cleared, so this one is taken.
    controller.show(playlist, project, h264.id);
    EXPECT_EQ(ticks(), QSet<QUuid>{h264.id});
    controller.show(playlist, project, prores.id);
    EXPECT_EQ(ticks(), QSet<QUuid>{prores.id});

    // Starts a run of the ProRes row alone, which the blocking conversion keeps in progress while
    // the next request arrives.
    transcodeButton().click();
    ASSERT_TRUE(manager.isRunning());
    controller.show(playlist, project, hevc.id);
    EXPECT_EQ(ticks(), QSet<QUuid>{prores.id});
    // The request is dropped and not kept for later, otherwise it would change the ticks once the
    // run had ended.
    EXPECT_EQ(manager.pendingPreselectID(), std::nullopt);
}

// Follows one run from the Return key to its cancellation. Row clicks and pickers are locked
// meanwhile, yet select all still changes the ticks, without changing the two clips already
// queued.
TEST_F(TranscodeWindow, ARunLocksTheRowsAndTheOptionsButNotSelectAll) {
    fourClips();
    controller.show(playlist, project);
    EXPECT_EQ(ticks(), (QSet<QUuid>{hevc.id, unnamed.id}));
    child<QComboBox>("frameRatePicker").setCurrentIndex(3);
    // A key press needs the active window, so the test waits for that before sending Return.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    // Measured before the run starts, since the Transcode button then gives way to the progress
    // text and the Cancel button.
    const int idleWidth = child<QWidget>("transcodeActions").width();
    QTest::keyClick(controller.window(), Qt::Key_Return);
    ASSERT_TRUE(manager.isRunning());
    EXPECT_EQ(manager.statusByItem().keys().size(), 2);
    EXPECT_EQ(manager.queuedCount(), 2);

    auto& progress = child<QLabel>("progressLabel");
    auto& cancel = child<QPushButton>("cancelButton");
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.text(), QStringLiteral("0 of 2 done"));
    EXPECT_TRUE(cancel.isVisible());
    EXPECT_FALSE(transcodeButton().isVisible());
    EXPECT_FALSE(selectNotOptimal().isEnabled());
    for (const char* picker : {"presetPicker", "resolutionPicker", "frameRatePicker"})
        EXPECT_FALSE(child<QComboBox>(picker).isEnabled()) << picker;

    // The action group keeps its width from idle to running.
    QCoreApplication::processEvents();
    const int runningWidth = child<QWidget>("transcodeActions").width();

    // One click would add a tick and the other would remove one; neither takes effect while the
    // run lasts.
    clickRow(h264);
    clickRow(hevc, Model::tick);
    EXPECT_EQ(ticks(), (QSet<QUuid>{hevc.id, unnamed.id}));
    selectAll().click();
    EXPECT_EQ(ticks().size(), 4);

    // A row queued behind the first shows its status; rows not queued keep their badge.
    const Model::PlaybackCell waiting = model().playbackCell(rowOf(unnamed));
    EXPECT_EQ(waiting.kind, Model::PlaybackCell::Kind::status);
    EXPECT_EQ(waiting.text, QStringLiteral("Waiting\u2026"));
    EXPECT_EQ(waiting.tone, Tone::secondary);
    EXPECT_EQ(model().playbackCell(rowOf(h264)).kind, Model::PlaybackCell::Kind::badge);

    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("transcode-running-1.0"));
    // Cancelling is a request. No events are processed between the click and the checks, so the
    // run still counts as in progress and its progress text and Cancel button stay.
    cancel.click();
    EXPECT_TRUE(manager.cancelRequested());
    EXPECT_TRUE(manager.isRunning());
    EXPECT_TRUE(cancel.isVisible());
    EXPECT_EQ(progress.text(), QStringLiteral("0 of 2 done"));

    EXPECT_EQ(runningWidth, idleWidth);
}

// A row switched to its new movie comes back with a new id: its old id still in the ticks
// does not make every row ticked.
TEST_F(TranscodeWindow, SelectAllCountsOnlyTheListedRowsTicks) {
    fourClips();
    controller.show(playlist, project);
    selectAll().click();
    ASSERT_TRUE(selectAll().isChecked());
    // Takes the place of the H.265 row but has an id of its own, so it arrives unticked.
    PlaylistItem switched = clip(QStringLiteral("drone_ProRes.mov"), QStringLiteral("apch"));
    playlist.setItems({h264, switched, prores, unnamed});
    // The four ticks still include the replaced row's id, but just three belong to listed rows.
    // The button and the select-all box go by those three.
    EXPECT_EQ(ticks().size(), 4);
    EXPECT_FALSE(selectAll().isChecked());
    EXPECT_EQ(transcodeButton().text(), QStringLiteral("Transcode 3 clips"));
    EXPECT_EQ(model().rowBackground(rowOf(switched)), std::nullopt);
    EXPECT_EQ(model().playbackCell(rowOf(switched)).text, QStringLiteral("Optimal"));
    selectAll().click();
    EXPECT_TRUE(selectAll().isChecked());
    // Ticking all rows again leaves exactly the listed ids, so the stale one is gone.
    EXPECT_EQ(ticks(), (QSet<QUuid>{h264.id, switched.id, prores.id, unnamed.id}));
}

// The background shows the tick first and the rating second: a ticked poor row gets the accent
// tint, an unticked poor row the orange one, and unticked OK or optimal rows none. The badge keeps
// the rating's text and tone whether the row is ticked or not.
TEST_F(TranscodeWindow, RowsShowTheirRatingAndTickInTheirBackground) {
    fourClips();
    controller.show(playlist, project, hevc.id);
    struct Case {
        const PlaylistItem* row;
        std::optional<QColor> background;
        QString badge;
        Tone tone;
    };
    const std::vector<Case> cases{
        {&hevc, toneColor(Tone::accent, 0.1), "May struggle", Tone::orange},  // ticked and poor
        {&unnamed, toneColor(Tone::orange, 0.1), "May struggle", Tone::orange},
        {&h264, std::nullopt, "OK", Tone::secondary},
        {&prores, std::nullopt, "Optimal", Tone::green},
    };
    for (const Case& c : cases) {
        const int row = rowOf(*c.row);
        EXPECT_EQ(model().rowBackground(row), c.background) << c.badge.toStdString();
        const Model::PlaybackCell cell = model().playbackCell(row);
        EXPECT_EQ(cell.kind, Model::PlaybackCell::Kind::badge);
        EXPECT_EQ(cell.text, c.badge);
        EXPECT_EQ(cell.tone, c.tone);
    }
    EXPECT_EQ(model().data(model().index(rowOf(h264), Model::codec), Qt::DisplayRole).toString(),
              QStringLiteral("H.264/AVC"));
    EXPECT_EQ(model().data(model().index(rowOf(h264), Model::clip), Model::kSecondLineRole).toString(),
              QStringLiteral("interview.mp4"));
    EXPECT_EQ(model().data(model().index(rowOf(h264), Model::size), Qt::DisplayRole).toString(),
              QStringLiteral("4 MB"));
    // Average bitrate from file size and duration: 4,000,000 bytes times 8, over 12 seconds, is
    // about 2.67 million bits per second, shown as 3.
    EXPECT_EQ(model().data(model().index(rowOf(h264), Model::size), Model::kSecondLineRole).toString(),
              QStringLiteral("3 Mb/s"));
    EXPECT_EQ(model().headerData(Model::size, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Size \u00B7 Bitrate"));
    EXPECT_EQ(selectAll().toolTip(), QStringLiteral("Select / deselect all"));
}

TEST_F(TranscodeWindow, TextsAndRowsFollowTheInterfaceScale) {
    fourClips();
    controller.show(playlist, project);
    auto& description = child<QLabel>("transcodeDescription");
    const double captionAtOne = designPointSize(description.font());
    const int rowAtOne = view().table()->rowHeight(0);
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("transcode-clips-1.0"));

    // Changed with the window open. The text must grow by exactly the scale's factor, while the
    // row height is just required to grow.
    settings.uiFontScale.set(UIFontScale::x1_25);
    EXPECT_DOUBLE_EQ(designPointSize(description.font()), captionAtOne * 1.25);
    EXPECT_GT(view().table()->rowHeight(0), rowAtOne);
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("transcode-clips-1.25"));
}

// Every button shows its whole text: opened at either scale, and after the scale changes
// with the window open, with one clip ticked and with many.
TEST_F(TranscodeWindow, EveryButtonShowsItsWholeTextAtEitherScale) {
    fourClips();
    for (const ScaleCase& scale : kScaleCases) {
        SCOPED_TRACE(scale.name);
        // Lives for one pass of the loop, so each window is gone before the next case sets its
        // opening scale.
        const std::unique_ptr<TranscodeWindowController> opened = openAt(scale, h264.id);
        TranscodeWindowController& window = *opened;
        // The count is part of the Transcode button's text, so one clip and four clips give it
        // different widths.
        for (const int ticked : {1, 4}) {
            QSet<QUuid> ids{h264.id};
            if (ticked > 1) ids = {h264.id, hevc.id, prores.id, unnamed.id};
            window.view()->tableModel().setSelectedIDs(ids);
            // A changed text asks for a new layout through posted events, and handling these can
            // post more, so several turns run before measuring.
            for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
            for (QPushButton* button : window.window()->findChildren<QPushButton*>()) {
                // Layouts give hidden buttons no room, so their width says nothing.
                if (!button->isVisible()) continue;
                // A text 100 pixels wide needs a button of at least 108, and the button must also
                // reach its own size hint.
                const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
                EXPECT_GE(button->width(), textWidth + 8) << button->text().toStdString();
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
        }
        test::saveScreenshotIfAsked(*window.window(),
                                    QStringLiteral("transcode-buttons-%1").arg(QString::fromUtf8(scale.name)));
    }
}

// The audio column shows its whole text, "2 ch · 48 kHz" as much as sixteen channels at
// 192 kHz, at either scale: opened at it, and after the scale changes with the window open.
TEST_F(TranscodeWindow, TheAudioColumnShowsItsWholeTextAtEitherScale) {
    fourClips();
    PlaylistItem orchestra = clip(QStringLiteral("orchestra.mov"), QStringLiteral("apch"));
    // Replaces the stereo, 48 kHz values set by clip, giving this row the longer text that the
    // column has to fit.
    orchestra.fileInfo.audioChannels = 16;
    orchestra.fileInfo.audioSampleRate = 192000;
    playlist.setItems({h264, hevc, prores, unnamed, orchestra});
    for (const ScaleCase& scale : kScaleCases) {
        SCOPED_TRACE(scale.name);
        const std::unique_ptr<TranscodeWindowController> window = openAt(scale);
        QApplication::processEvents();

        // The cell's text, in the small secondary text at the scale, between half a spacing each side.
        const QFontMetrics cellText(
            ScaledStyleFont{scaleFactor(settings.uiFontScale.value()), TextStyle::caption2, std::nullopt, std::nullopt}
                .resolved());
        const TranscodeClipTable& table = *window->view()->table();
        // Half the spacing lies on each side of the cell, so one whole spacing comes off the
        // column width.
        const int room = table.columnWidth(Model::audio) - TranscodeClipDelegate::kColumnSpacing;
        const Model& rows = window->view()->tableModel();
        // Stops here if rows are missing, since the loop below would otherwise check fewer texts
        // than intended and still pass.
        ASSERT_EQ(rows.rowCount(), 5);
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QString text = rows.index(row, Model::audio).data().toString();
            // elidedText returns the text unchanged when it fits and shortens it otherwise, so
            // equality means nothing was cut.
            EXPECT_EQ(cellText.elidedText(text, Qt::ElideRight, room), text) << "cut to " << room << " px";
        }
        test::saveScreenshotIfAsked(*window->window(),
                                    QStringLiteral("transcode-audio-column-%1").arg(QString::fromUtf8(scale.name)));
    }
}

}  // namespace
}  // namespace orvelo

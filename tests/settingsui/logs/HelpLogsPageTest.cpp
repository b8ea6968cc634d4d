/*
 * Clicks the buttons of the logs page and reads its texts, visibility and enabled states while a
 * real LogCapture works underneath. The capture writes into a temporary folder and runs a small
 * shell script as its journal tool, so the tests do not depend on the system's journal. Opening a
 * folder is only noted in a list, and revealing a file does nothing. Starting and stopping a
 * recording is checked right after the click, whereas a snapshot finishes later and is waited for
 * with the event loop running.
 */
#include "settingsui/HelpLogsPage.h"

#include "core/LogCapture.h"

#include "../../syncui/ScaledScreenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace orvelo {
namespace {

// An upper limit for a slow machine, not a delay: the wait ends as soon as its condition holds,
// and the script itself sleeps only 0.3 s.
constexpr int kWaitMs = 10000;

// Keeps the event loop going so that the capture and the page can finish their work. The condition
// is checked once more after the deadline, so a change made by the last round of events still
// counts.
bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kWaitMs);
    while (!condition() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The page over a capture writing into a folder of the test's, with a journal tool that takes
// a moment and prints one line.
class HelpLogsPageTest : public ::testing::Test {
protected:
    // Calls services() while the fixture is still being built, which works because the folder and
    // the list it uses are declared before the capture.
    HelpLogsPageTest() : capture(services()), page(capture) {
        page.resize(700, 500);
        page.show();
    }
    ~HelpLogsPageTest() override {
        // The snapshot test ends with a recording still running. It is stopped here, while the
        // page, the capture and the folder all exist.
        if (capture.isRecording()) capture.stopRecording();
    }

    LogCaptureServices services() {
        const QString tool = dir.path() + QStringLiteral("/slow-journalctl");
        QFile script(tool);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The sleep keeps the snapshot unfinished long enough for a test to see the page while it
        // is collecting.
        script.write("#!/bin/sh\nsleep 0.3\necho 'kernel: ntv2 ready'\n");
        // Closing writes the text out, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LogCaptureServices made;
        made.logsFolder = dir.path() + QStringLiteral("/ORVELO Logs");
        made.journalTool = tool;
        made.revealFile = [](const QString&) {};
        // Notes the folder in place of opening a file manager, so a test can check which folder
        // was asked for and how often.
        made.openFolder = [this](const QString& folder) { openedFolders << folder; };
        return made;
    }

    // Reports a missing widget by name but still returns null, so a caller that uses the result
    // directly would crash after the message.
    template <typename T>
    T* child(const char* name) {
        auto* found = page.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* recordButton() { return child<QPushButton>("recordButton"); }
    QLabel* recordingMark() { return child<QLabel>("recordingMark"); }
    QPushButton* snapshotButton() { return child<QPushButton>("snapshotButton"); }
    QProgressBar* snapshotProgress() { return child<QProgressBar>("snapshotProgress"); }
    QLabel* message() { return child<QLabel>("logMessage"); }

    // Members are built from here down and destroyed in reverse: the page goes before the capture
    // it shows, and the folder goes last.
    QTemporaryDir dir;
    QStringList openedFolders;
    LogCapture capture;
    HelpLogsPage page;
};

TEST_F(HelpLogsPageTest, StartsIdleWithNoMessageLine) {
    EXPECT_EQ(recordButton()->text(), QStringLiteral("Record Log"));
    // The page itself is shown by the fixture, so a false result here means that the mark is
    // hidden and not merely that its window is.
    EXPECT_FALSE(recordingMark()->isVisible());
    EXPECT_TRUE(snapshotButton()->isEnabled());
    EXPECT_EQ(snapshotButton()->text(), QStringLiteral("Save Last 15 Minutes"));
    EXPECT_FALSE(snapshotProgress()->isVisible());
    EXPECT_FALSE(message()->isVisible());
    test::screenshotAtBothScales(page, QStringLiteral("help-logs-idle"), 700);
    EXPECT_EQ(child<QPushButton>("showFolderButton")->text(), QStringLiteral("Show Logs Folder"));
    // Only the message line can be selected.
    for (QLabel* label : page.findChildren<QLabel*>())
        EXPECT_EQ(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), label == message())
            << label->text().toStdString();
}

TEST_F(HelpLogsPageTest, TheRecordButtonStartsAndStopsAndTheMarkFollows) {
    QTest::mouseClick(recordButton(), Qt::LeftButton);
    std::fputs("MARK-PAGE-RECORDING\n", stderr);
    EXPECT_TRUE(capture.isRecording());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("Stop Recording"));
    EXPECT_TRUE(recordingMark()->isVisible());
    EXPECT_EQ(recordingMark()->text(), QStringLiteral("\u25CF REC"));
    EXPECT_TRUE(message()->isVisible());
    // Only the beginning is compared, as the rest of the file name is not known to the test.
    EXPECT_TRUE(message()->text().startsWith(QStringLiteral("Recording to ORVELO_recording_")));

    QTest::mouseClick(recordButton(), Qt::LeftButton);
    EXPECT_FALSE(capture.isRecording());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("Record Log"));
    EXPECT_FALSE(recordingMark()->isVisible());
    EXPECT_TRUE(message()->text().startsWith(QStringLiteral("Saved ORVELO_recording_")));
}

TEST_F(HelpLogsPageTest, WhileASnapshotIsCollectedItsButtonWaitsAndRecordingStaysAtHand) {
    QTest::mouseClick(snapshotButton(), Qt::LeftButton);
    // Checked straight after the click, without a wait, so the page must change to its collecting
    // state within the click itself.
    EXPECT_FALSE(snapshotButton()->isEnabled());
    EXPECT_TRUE(snapshotProgress()->isVisible());
    EXPECT_TRUE(recordButton()->isEnabled());
    EXPECT_EQ(message()->text(), QStringLiteral("Collecting last 15 minutes\u2026"));
    // Starts a recording in the middle of the snapshot. Neither may disturb the other: the
    // snapshot still finishes and has the message line at the end, and the recording is still
    // running then.
    QTest::mouseClick(recordButton(), Qt::LeftButton);
    EXPECT_TRUE(capture.isRecording());
    test::screenshotAtBothScales(page, QStringLiteral("help-logs-recording-collecting"), 700);

    // The button coming back marks the end of the snapshot, and the checks below mean nothing
    // before that.
    ASSERT_TRUE(waitUntil([&] { return snapshotButton()->isEnabled(); }));
    EXPECT_FALSE(snapshotProgress()->isVisible());
    EXPECT_TRUE(message()->text().startsWith(QStringLiteral("Saved ORVELO_snapshot_")));
    EXPECT_TRUE(message()->text().endsWith(QStringLiteral(" (1 KB)")));
    EXPECT_TRUE(capture.isRecording());
    test::screenshotAtBothScales(page, QStringLiteral("help-logs-recording-saved"), 700);
}

TEST_F(HelpLogsPageTest, ShowLogsFolderOpensTheFolder) {
    QTest::mouseClick(child<QPushButton>("showFolderButton"), Qt::LeftButton);
    EXPECT_EQ(openedFolders, QStringList{dir.path() + QStringLiteral("/ORVELO Logs")});
}

}  // namespace
}  // namespace orvelo

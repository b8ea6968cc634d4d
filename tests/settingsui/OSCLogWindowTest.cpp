// The "OSC Incoming Log" window fed by a real receiver on a loopback port, with messages
// sent by liblo's oscsend. With ORVELO_SCREENSHOT_DIR set it saves osc-log.png (see
// scripts/screenshot-settingsui).

#include "DirectUdpSocket.h"
#include "Patience.h"
#include "Screenshots.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "settingsui/OSCLogModel.h"
#include "settingsui/OSCLogView.h"
#include "settingsui/OSCLogWindowController.h"

#include <QGuiApplication>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// How many pixels of a row show a colour's hue; a thin antialiased outline keeps its hue
// while it blends with the background.
int pixelsOfHue(const QImage& image, const QRect& row, const QColor& color) {
    int count = 0;
    // The bottom and right of a QRect are the last pixels inside it, hence the inclusive bounds.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The saturation test must stay: Qt gives greys a hue of -1, which lies within 15 of
            // the red used below (hue about 3) and would count as red. The window of 15 also keeps
            // that red apart from the orange, whose hue is about 36.
            if (pixel.hsvSaturation() > 80 && pixel.value() > 60 && std::abs(pixel.hsvHue() - color.hsvHue()) < 15)
                ++count;
        }
    return count;
}

// A message goes from the oscsend process to the receiver, from there into the log, and the
// controller's window lists what the log holds. It can arrive after oscsend has exited, so tests
// wait for rows before they look at them.
class OSCLogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        receiver.configure(true, port, QStringLiteral("orvelo"));
        // UDP doesn't resend, so a message sent before the receiver listens would be lost. Each
        // test therefore starts with the port open.
        ASSERT_TRUE(QTest::qWaitFor([this] { return receiver.isListening(); }, test::kPatienceMs))
            << receiver.statusText().toStdString();
    }

    // The arguments are the address, then the type tags, then the values, as in "/other/play",
    // "i", "3". A failed assertion here ends this helper but not the test that called it.
    void oscsend(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("oscsend"),
                      QStringList{QStringLiteral("localhost"), QString::number(port)} + arguments);
        ASSERT_TRUE(process.waitForFinished(test::kPatienceMs)) << "oscsend (liblo-tools) did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // The window doesn't exist until the controller's first show(), so this may be called only
    // after that.
    int rows() const { return controller.window()->list()->model()->rowCount(); }
    // Waits for at least this many rows, so a test that needs an exact count has to check it
    // separately.
    bool waitForRows(int count) {
        return QTest::qWaitFor([&] { return rows() >= count; }, test::kPatienceMs);
    }

    // The receiver and the controller are both built on the log, so it is declared before them and
    // destroyed after them.
    OSCLog log;
    OSCReceiver receiver{log, false};
    OSCLogWindowController controller{log};
    quint16 port = freeUdpPort();
};

TEST_F(OSCLogWindow, FirstShowMakesACentredCapturingWindowWaitingForMessages) {
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_FALSE(log.capturing());
    controller.show();
    OSCLogView* window = controller.window();
    ASSERT_NE(window, nullptr);
    // The position and size are checked only once the platform has put the window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("OSC Incoming Log"));
    EXPECT_EQ(window->size(), QSize(580, 440));
    EXPECT_LE((window->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center())
                  .manhattanLength(),
              4)
        << "centred, give or take the frame the platform adds";
    EXPECT_TRUE(log.capturing());
    EXPECT_EQ(window->captureText(), QStringLiteral("Capturing incoming OSC…"));
    EXPECT_TRUE(window->isWaitingTextShown());

    // Asking for less than the minimum size leaves the window at that minimum, 480 by 320.
    window->resize(100, 100);
    EXPECT_EQ(window->size(), QSize(480, 320));
}

// A match needs both the prefix and a known command: "/other/play" has the wrong prefix, and
// "/orvelo/unknown" has the right prefix but names no command. Each oscsend call waits for its
// process to end, so the rows are expected in sending order.
TEST_F(OSCLogWindow, ListsEveryMessageWithAGreenCheckOnlyWhenItMatchedACommand) {
    controller.show();
    oscsend({QStringLiteral("/orvelo/play")});
    oscsend({QStringLiteral("/other/play"), QStringLiteral("i"), QStringLiteral("3")});
    oscsend({QStringLiteral("/orvelo/unknown"), QStringLiteral("s"), QStringLiteral("Intro")});
    ASSERT_TRUE(waitForRows(3));
    OSCLogView* window = controller.window();
    EXPECT_FALSE(window->isWaitingTextShown());
    QListView* list = window->list();
    const QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("/orvelo/play"));
    EXPECT_TRUE(model->index(2, 0).data(OSCLogModel::ArgsRole).toString().contains(QStringLiteral("Intro")));

    // Runs the event loop for a moment so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(50);
    // visualRect() gives coordinates within the viewport, so the viewport is grabbed rather than
    // the whole list.
    const QImage picture = list->viewport()->grab().toImage();
    const QColor green(48, 209, 88);
    const QColor orange(255, 159, 10);
    const bool matched[] = {true, false, false};
    for (int row = 0; row < 3; ++row) {
        const QRect rect = list->visualRect(model->index(row, 0));
        // Each row is checked for both colours, so a row that shows both marks or neither fails.
        // Up to 4 pixels of a hue are tolerated as stray ones.
        EXPECT_EQ(pixelsOfHue(picture, rect, green) > 4, matched[row]) << row;
        EXPECT_EQ(pixelsOfHue(picture, rect, orange) > 4, !matched[row]) << row;
    }
    test::saveScreenshotIfAsked(*window, QStringLiteral("osc-log"));
}

TEST_F(OSCLogWindow, ACommandTheWindowRefusedShowsARedCrossAndWhy) {
    // The handler's answer decides the mark: both messages below name known commands, yet the load
    // with index 0 is refused, and the play command is taken. It has to be set before anything is
    // sent.
    receiver.setOnCommand([](const OSCCommand& command) {
        return command.kind() == OSCCommand::Case::loadIndex
                   ? OSCCommandOutcome::refused(QStringLiteral("out of range (1...3 clips)"))
                   : OSCCommandOutcome::taken();
    });
    controller.show();
    oscsend({QStringLiteral("/orvelo/load/index"), QStringLiteral("i"), QStringLiteral("0")});
    oscsend({QStringLiteral("/orvelo/play")});
    ASSERT_TRUE(waitForRows(2));
    QListView* list = controller.window()->list();
    const QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Refused: out of range (1...3 clips)"));
    // An accepted message has no tooltip at all, rather than an empty one.
    EXPECT_FALSE(model->index(1, 0).data(Qt::ToolTipRole).isValid());

    QTest::qWait(50);
    const QImage picture = list->viewport()->grab().toImage();
    const QColor green(48, 209, 88);
    const QColor red(255, 69, 58);
    const QRect refused = list->visualRect(model->index(0, 0));
    const QRect taken = list->visualRect(model->index(1, 0));
    EXPECT_GT(pixelsOfHue(picture, refused, red), 4);
    EXPECT_EQ(pixelsOfHue(picture, refused, green), 0);
    EXPECT_GT(pixelsOfHue(picture, taken, green), 4);
    EXPECT_EQ(pixelsOfHue(picture, taken, red), 0);
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("osc-log-refused"));
}

TEST_F(OSCLogWindow, ClosingStopsRecordingAndReopeningBringsTheSameWindowBackEmpty) {
    controller.show();
    oscsend({QStringLiteral("/orvelo/play")});
    ASSERT_TRUE(waitForRows(1));
    OSCLogView* window = controller.window();
    window->resize(600, 500);
    window->move(40, 30);
    const QRect placed = window->geometry();

    window->close();
    EXPECT_FALSE(log.capturing());
    EXPECT_EQ(window->captureText(), QStringLiteral("Stopped"));
    // This message is sent while the window is closed and must leave no trace. There is no event
    // to wait for, so the test gives it 300 ms and then checks that the log still holds just the
    // earlier play message.
    oscsend({QStringLiteral("/orvelo/stop")});
    QTest::qWait(300);
    EXPECT_EQ(log.entries().size(), 1u);

    // Closing keeps both the window object and the old entry. It is this second show that empties
    // the list and starts capturing again, at the size and place the window had.
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->geometry(), placed);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(log.capturing());
    EXPECT_TRUE(window->isWaitingTextShown());
}

TEST_F(OSCLogWindow, ShowAgainAndClearEmptyTheListWhileCaptureGoesOn) {
    controller.show();
    oscsend({QStringLiteral("/orvelo/play")});
    ASSERT_TRUE(waitForRows(1));
    controller.window()->move(50, 60);
    const QPoint place = controller.window()->pos();
    // The window is still open here, and showing it again clears the list without moving it. The
    // row count is read straight away, so the clearing has to happen within the call.
    controller.show();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(controller.window()->pos(), place);

    oscsend({QStringLiteral("/orvelo/play")});
    ASSERT_TRUE(waitForRows(1));
    QTest::mouseClick(controller.window()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(controller.window()->isWaitingTextShown());
    EXPECT_TRUE(log.capturing());
    oscsend({QStringLiteral("/orvelo/pause")});
    EXPECT_TRUE(waitForRows(1));
}

TEST_F(OSCLogWindow, FollowsTheNewestMessageAlsoOnceTheLogIsFull) {
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    QScrollBar* scroll = controller.window()->list()->verticalScrollBar();
    // The entries go straight into the log, since sending them would start one process for each.
    for (std::size_t index = 0; index < OSCLog::kMaxEntries; ++index)
        log.record(QStringLiteral("127.0.0.1:1"), QStringLiteral("/orvelo/play"), {}, true);
    // Lets the list lay out its new rows, so that the scroll range read below is up to date.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), int(OSCLog::kMaxEntries));
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());

    // Scrolling to the top first makes the wait below meaningful: the maximum is above 0, so the
    // two values can't be equal until the view has scrolled again.
    scroll->setValue(0);
    oscsend({QStringLiteral("/orvelo/stop")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->value() == scroll->maximum(); }, test::kPatienceMs));
    // On a full log a new message pushes out the oldest, so the row count stays the same. The view
    // therefore can't rely on a growing count to know that it should scroll.
    EXPECT_EQ(rows(), int(OSCLog::kMaxEntries));
    const QAbstractItemModel* model = controller.window()->list()->model();
    EXPECT_EQ(model->index(rows() - 1, 0).data().toString(), QStringLiteral("/orvelo/stop"));
}

}  // namespace
}  // namespace orvelo

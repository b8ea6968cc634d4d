#include "web/WebRenderCoordinator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeWebRowRenderer.h"
#include "ManualTime.h"
#include "log/Log.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using Target = WebRenderCoordinator::Target;

class RecordingReceiver final : public LiveFrameReceiver {
public:
    OutputRaster synthOutputRaster() const override { return {}; }
    bool refreshCuedLiveSynth() override { return false; }
    void dropLiveSynth(const QString& rowKey) override { dropped.push_back(rowKey); }

    std::vector<QString> dropped;
};

QUuid rowId(char letter) { return QUuid::createUuidV5(QUuid(), QString(QChar(letter))); }

QString rowKeyOf(const QUuid& id) {
    return QStringLiteral("/ORVELO-Web/") + id.toString(QUuid::WithoutBraces) + QStringLiteral(".orveloweb");
}

// Row 'A' shows https://a.example/, and so on.
QString addressOf(char letter) { return QStringLiteral("https://%1.example/").arg(QChar(letter).toLower()); }

Target row(char letter) { return Target{rowId(letter), rowKeyOf(rowId(letter)), addressOf(letter)}; }

std::optional<Target> rowOrNone(std::optional<char> letter) {
    if (!letter) return std::nullopt;
    return row(*letter);
}

std::string lettersOf(const std::vector<QString>& addresses) {
    std::string letters;
    for (const QString& address : addresses) letters += QChar(address.at(8)).toUpper().toLatin1();
    return letters;
}

std::string stopLine(char letter, const char* reason) {
    return "[WEB] renderer stopped for " + addressOf(letter).toStdString() + " — " + reason;
}

std::vector<std::string> linesStartingWith(const log::Recorder& recorder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : recorder.lines())
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// Runs what was posted to the main loop, as the next turn of the loop would.
void nextLoopTurn() { QCoreApplication::sendPostedEvents(); }

class WebRenderCoordinatorWorld : public ::testing::Test {
protected:
    WebRenderCoordinatorWorld() {
        coordinator->setPlayer(&receiver);
        coordinator->setRendererFactory(fleet.factory());
    }

    void reconcile(std::optional<char> current, std::optional<char> next) {
        coordinator->reconcile(rowOrNone(current), rowOrNone(next));
    }

    std::vector<std::string> stopLines() const { return linesStartingWith(recorder, "[WEB] renderer stopped for "); }

    test::ManualTime time;
    RecordingReceiver receiver;
    test::FakeRendererFleet fleet;
    log::Recorder recorder;
    std::unique_ptr<WebRenderCoordinator> coordinator = std::make_unique<WebRenderCoordinator>();
};

// One reconcile, then the time that passes before the next.
struct Step {
    std::optional<char> current;
    std::optional<char> next;
    milliseconds waitAfter{0};
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::string made;  // rows a renderer was made for, in order
    std::string live;  // rows whose renderer is not stopped at the end, in the order made
    std::vector<std::string> stops;
};

TEST(WebRenderCoordinator, OnlyTheCurrentAndTheNextRowKeepARendererAndAtMostThreeLive) {
    const auto none = std::nullopt;
    const std::vector<Sequence> sequences{
        {"current and next are the same row", {{'A', 'A'}}, "A", "A", {}},
        {"the follow target moves on", {{'A', 'B'}, {'B', 'C'}}, "ABC", "ABC", {}},
        {"the row left behind goes 2 s later",
         {{'A', 'B'}, {'B', 'C', milliseconds(2000)}},
         "ABC",
         "BC",
         {stopLine('A', "no longer current or next")}},
        {"an unwanted row is kept until 2 s have passed",
         {{'A', none}, {none, none, milliseconds(1999)}},
         "A",
         "A",
         {}},
        {"a jump past both evicts the first made of them",
         {{'A', 'B'}, {'C', 'D'}},
         "ABCD",
         "BCD",
         {stopLine('A', "cap of 3 web views")}},
        {"after a jump the other goes 2 s later",
         {{'A', 'B'}, {'C', 'D', milliseconds(2000)}},
         "ABCD",
         "CD",
         {stopLine('A', "cap of 3 web views"), stopLine('B', "no longer current or next")}},
        {"a row wanted again within 2 s keeps its renderer",
         {{'A', 'B'}, {'B', 'C', milliseconds(1500)}, {'A', 'B', milliseconds(2000)}},
         "ABC",
         "AB",
         {stopLine('C', "no longer current or next")}},
        {"with nothing loaded every renderer goes 2 s later",
         {{'A', 'B'}, {none, none, milliseconds(2000)}},
         "AB",
         "",
         {stopLine('A', "no longer current or next"), stopLine('B', "no longer current or next")}},
        {"a pending teardown keeps its first deadline",
         {{'A', none}, {'B', none, milliseconds(1500)}, {'B', none, milliseconds(600)}},
         "AB",
         "B",
         {stopLine('A', "no longer current or next")}},
        {"the row unwanted longest is evicted first",
         {{'A', none}, {'B', none, milliseconds(1000)}, {'C', none}, {'C', 'D'}},
         "ABCD",
         "BCD",
         {stopLine('A', "cap of 3 web views")}},
        {"a row that has only just stopped being wanted is evicted before older ones",
         {{'A', none}, {'B', none, milliseconds(1000)}, {'C', none}, {'D', none}},
         "ABCD",
         "ABD",
         {stopLine('C', "cap of 3 web views")}},
        {"only the next row", {{none, 'B'}}, "B", "B", {}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        test::ManualTime time;
        RecordingReceiver receiver;
        test::FakeRendererFleet fleet;
        log::Recorder recorder;
        WebRenderCoordinator coordinator;
        coordinator.setPlayer(&receiver);
        coordinator.setRendererFactory(fleet.factory());
        for (const Step& step : sequence.steps) {
            coordinator.reconcile(rowOrNone(step.current), rowOrNone(step.next));
            EXPECT_LE(fleet.live().size(), 3u);
            time.advance(step.waitAfter);
            EXPECT_LE(fleet.live().size(), 3u);
        }
        std::vector<QString> made;
        for (const auto& record : fleet.made()) made.push_back(record->target.urlString);
        EXPECT_EQ(lettersOf(made), sequence.made);
        EXPECT_EQ(lettersOf(fleet.live()), sequence.live);
        EXPECT_EQ(linesStartingWith(recorder, "[WEB] renderer stopped for "), sequence.stops);
        for (const auto& record : fleet.made()) EXPECT_EQ(record->starts, 1) << record->target.urlString.toStdString();
    }
}

TEST_F(WebRenderCoordinatorWorld, EachStartIsLoggedWithTheNumberLive) {
    reconcile('A', 'B');
    reconcile('B', 'C');
    EXPECT_EQ(linesStartingWith(recorder, "[WEB] renderer started for "),
              (std::vector<std::string>{"[WEB] renderer started for https://a.example/ (1 live)",
                                        "[WEB] renderer started for https://b.example/ (2 live)",
                                        "[WEB] renderer started for https://c.example/ (3 live)"}));
}

TEST_F(WebRenderCoordinatorWorld, AnEditedAddressReloadsTheSameRendererAndKeepsThePasswordOutOfTheLog) {
    Target page = row('A');
    page.urlString = QStringLiteral("https://ann:secret@a.example/");
    coordinator->reconcile(page, std::nullopt);
    page.urlString = QStringLiteral("https://ann:secret@a.example/scores");
    coordinator->reconcile(page, std::nullopt);

    ASSERT_EQ(fleet.made().size(), 1u);
    const auto& renderer = *fleet.made().front();
    EXPECT_EQ(renderer.target.urlString, page.urlString);
    EXPECT_EQ(renderer.retryResets, 1);
    EXPECT_EQ(renderer.loads, 1);
    EXPECT_FALSE(renderer.stopped);
    EXPECT_TRUE(recorder.contains("[WEB] https://ann:***@a.example/ → https://ann:***@a.example/scores"));
    EXPECT_TRUE(recorder.contains("[WEB] renderer started for https://ann:***@a.example/ (1 live)"));
    for (const std::string& line : recorder.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    coordinator->reconcile(page, std::nullopt);
    EXPECT_EQ(renderer.loads, 1) << "the same address loads nothing again";
}

TEST_F(WebRenderCoordinatorWorld, ANewRowKeyReplacesTheRendererAndDropsTheOldKeysFrames) {
    reconcile('A', 'B');
    Target moved = row('A');
    moved.rowKey = QStringLiteral("/ORVELO-Web/elsewhere.orveloweb");
    coordinator->reconcile(moved, row('B'));

    ASSERT_EQ(fleet.made().size(), 3u);
    const auto& old = *fleet.made()[0];
    const auto& replacement = *fleet.made()[2];
    EXPECT_TRUE(old.stopped);
    EXPECT_EQ(replacement.target, moved);
    EXPECT_EQ(replacement.starts, 1);
    EXPECT_EQ(lettersOf(fleet.live()), "BA");
    EXPECT_EQ(stopLines(), std::vector<std::string>{stopLine('A', "row key changed")});

    old.drained();
    EXPECT_EQ(receiver.dropped, std::vector<QString>{row('A').rowKey});
}

TEST_F(WebRenderCoordinatorWorld, ReloadLoadsALiveRowAgainAndNothingElse) {
    reconcile('A', 'B');
    reconcile('B', std::nullopt);
    coordinator->reload(rowId('A'));  // unwanted, but still live
    const auto& a = *fleet.made()[0];
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(a.retryResets, 1);

    time.advance(milliseconds(2000));
    ASSERT_TRUE(a.stopped);
    coordinator->reload(rowId('A'));
    coordinator->reload(rowId('Z'));
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(fleet.made()[1]->loads, 0);
    EXPECT_EQ(fleet.made().size(), 2u);
}

TEST_F(WebRenderCoordinatorWorld, ARowsPageProblemIsToldWhileItsRendererLives) {
    int told = 0;
    QObject::connect(coordinator.get(), &WebRenderCoordinator::pageProblemsChanged, [&told] { ++told; });
    reconcile('A', 'B');
    const auto a = fleet.made()[0];
    EXPECT_TRUE(coordinator->pageProblem(rowId('A')).isEmpty());

    a->reportPageProblem(QStringLiteral("stopped"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(coordinator->pageProblem(rowId('A')), QStringLiteral("stopped"));
    EXPECT_TRUE(coordinator->pageProblem(rowId('B')).isEmpty());
    EXPECT_TRUE(coordinator->pageProblem(rowId('Z')).isEmpty());

    // Torn down, the row has no problem left to show: its next renderer starts afresh.
    reconcile('B', std::nullopt);
    time.advance(milliseconds(2000));
    ASSERT_TRUE(a->stopped);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(coordinator->pageProblem(rowId('A')).isEmpty());
    a->reportPageProblem(QStringLiteral("late"));
    EXPECT_EQ(told, 2) << "a stopped renderer tells nothing";
}

TEST_F(WebRenderCoordinatorWorld, WithoutAPlayerReconcileLeavesEverythingAsItIs) {
    reconcile('A', 'B');
    coordinator->setPlayer(nullptr);
    reconcile('C', 'D');
    reconcile(std::nullopt, std::nullopt);
    time.advance(milliseconds(5000));
    EXPECT_EQ(lettersOf(fleet.live()), "AB");
    EXPECT_EQ(time.pendingTasks(), 0u);

    WebRenderCoordinator neverGivenAPlayer;
    neverGivenAPlayer.setRendererFactory(fleet.factory());
    neverGivenAPlayer.reconcile(row('E'), std::nullopt);
    EXPECT_EQ(fleet.made().size(), 2u);
}

TEST_F(WebRenderCoordinatorWorld, WithoutAFactoryNoRendererIsMade) {
    WebRenderCoordinator bare;
    bare.setPlayer(&receiver);
    bare.reconcile(row('A'), row('B'));
    bare.reload(rowId('A'));
    bare.stopAll();
    EXPECT_TRUE(fleet.made().empty());
    EXPECT_TRUE(recorder.linesTagged("[WEB]").empty());
}

TEST_F(WebRenderCoordinatorWorld, StopAllStopsEveryRendererAndCancelsTheDelayedTeardowns) {
    coordinator->stopAll();
    EXPECT_TRUE(recorder.linesTagged("[WEB]").empty()) << "nothing to stop";

    reconcile('A', 'B');
    reconcile('B', 'C');  // A's teardown pending
    coordinator->stopAll();
    EXPECT_TRUE(fleet.live().empty());
    EXPECT_EQ(stopLines(), (std::vector<std::string>{stopLine('A', "player closing"), stopLine('B', "player closing"),
                                                     stopLine('C', "player closing")}));
    EXPECT_EQ(time.pendingTasks(), 0u);
    time.advance(milliseconds(3000));
    EXPECT_EQ(stopLines().size(), 3u) << "no teardown runs later";

    coordinator->stopAll();
    EXPECT_EQ(stopLines().size(), 3u);
    for (const auto& record : fleet.made()) record->drained();
    EXPECT_EQ(receiver.dropped, (std::vector<QString>{row('A').rowKey, row('B').rowKey, row('C').rowKey}));
}

TEST_F(WebRenderCoordinatorWorld, ARendererIsDestroyedOnlyAfterItHasDrainedAndNotInsideItsOwnDrainedAction) {
    reconcile('A', std::nullopt);
    reconcile(std::nullopt, std::nullopt);
    time.advance(milliseconds(2000));
    const auto& a = *fleet.made()[0];
    ASSERT_TRUE(a.stopped);
    nextLoopTurn();
    EXPECT_FALSE(a.destroyed) << "still draining";
    EXPECT_TRUE(receiver.dropped.empty()) << "the row's frames may still be on their way";

    a.drained();
    EXPECT_EQ(receiver.dropped, std::vector<QString>{row('A').rowKey});
    EXPECT_FALSE(a.destroyed);
    nextLoopTurn();
    EXPECT_TRUE(a.destroyed);

    fleet.drainAtOnce = true;  // as a renderer that had already stopped drains
    reconcile('B', std::nullopt);
    coordinator->stopAll();
    const auto& b = *fleet.made()[1];
    EXPECT_FALSE(b.destroyedInsideStop);
    EXPECT_EQ(receiver.dropped.back(), row('B').rowKey);
    nextLoopTurn();
    EXPECT_TRUE(b.destroyed);
}

TEST_F(WebRenderCoordinatorWorld, ADrainedActionAfterThePlayerOrTheCoordinatorHasGoneDropsNothing) {
    reconcile('A', 'B');
    coordinator->stopAll();
    coordinator->setPlayer(nullptr);
    fleet.made()[0]->drained();
    nextLoopTurn();
    EXPECT_TRUE(receiver.dropped.empty());
    EXPECT_TRUE(fleet.made()[0]->destroyed);

    coordinator->setPlayer(&receiver);
    coordinator.reset();
    EXPECT_TRUE(fleet.made()[1]->destroyed) << "the coordinator destroys what is still draining";
    fleet.made()[1]->drained();
    nextLoopTurn();
    EXPECT_TRUE(receiver.dropped.empty());
}

TEST_F(WebRenderCoordinatorWorld, ADelayedTeardownAfterTheCoordinatorHasGoneDoesNothing) {
    reconcile('A', std::nullopt);
    reconcile(std::nullopt, std::nullopt);
    coordinator.reset();
    time.advance(milliseconds(2000));
    EXPECT_TRUE(fleet.made()[0]->destroyed);
    EXPECT_TRUE(stopLines().empty());
}

TEST_F(WebRenderCoordinatorWorld, AScreenChangeParksEveryLiveRendererUntilStopAll) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    reconcile('A', std::nullopt);
    reconcile('B', std::nullopt);
    time.advance(milliseconds(2000));  // A is gone
    emit screen->geometryChanged(screen->geometry());
    emit qApp->primaryScreenChanged(screen);
    const auto& a = *fleet.made()[0];
    const auto& b = *fleet.made()[1];
    EXPECT_EQ(a.parks, 0);
    EXPECT_EQ(b.parks, 2);

    coordinator->stopAll();
    reconcile('C', std::nullopt);  // watches the screens again, once
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(b.parks, 2);
    EXPECT_EQ(fleet.made()[2]->parks, 1);
}

}  // namespace
}  // namespace orvelo

// A machine of the Primary/Backup link for tests that run two processes: the sync engine as
// the application starts it (its own thread, the machine's clock, Avahi discovery, the
// pairing file of its instance under $HOME), a player reduced to the state the link reports,
// and an operator who answers as told. Commands come as lines on standard input; everything
// the engine publishes, every question and every log line go to standard output as JSON
// lines, for the test to read.
//
// Commands: enable [interface] | disable | pair <host> <port> | pair-candidate <name> |
// answer yes|no | unpair | repair | playing on|off | send checkUpdates | quit

#include "core/UserDefaults.h"
#include "log/Log.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSandbox.h"
#include "sync/discovery/AvahiSyncDiscovery.h"
#include "sync/model/SyncRole.h"
#include "sync/pairing/SyncPairingStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>
#include <atomic>
#include <cstdio>

namespace orvelo {
namespace {

// The tests compare these texts literally through waitForLinkState, so changing one means changing
// the tests with it.
const char* stateText(SyncLinkState state) {
    switch (state) {
    case SyncLinkState::disabled: return "disabled";
    case SyncLinkState::searching: return "searching";
    case SyncLinkState::connecting: return "connecting";
    case SyncLinkState::connected: return "connected";
    case SyncLinkState::lost: return "lost";
    }
    return "?";
}

// Compact JSON escapes line breaks inside strings, so one object is exactly one line. The flush is
// needed because standard output to a pipe is buffered, and the test would otherwise wait for a
// line still held here.
void emitLine(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// Stands in for the person at the machine. A question is written out and its callback kept until
// an answer command arrives through the main function's command reader. One question is held at a
// time: a newer one replaces the callback of the one before.
class Operator final : public SyncPairingPresenter {
public:
    void ask(const SyncPairingQuestion& question, Answer answer) override {
        pending_ = std::move(answer);
        emitLine({{"event", "ask"}, {"peer", question.peerName}, {"code", question.code}});
    }
    void withdraw() override {
        // An answer command that comes after this finds no callback and does nothing.
        pending_ = {};
        emitLine({{"event", "withdrawn"}});
    }
    void answer(bool accepted) {
        // The callback is moved out before it runs, so a second answer has no effect, and a new
        // question asked from inside the callback is not overwritten afterwards.
        if (pending_) std::exchange(pending_, {})(accepted);
    }

private:
    Answer pending_;
};

// Builds the complete state on each call, not a difference, so a reader needs only the latest
// line. Absent optional texts such as lostNotice and pairingCode become empty strings.
QJsonObject publishedState(const SyncEngine& engine) {
    QJsonObject state{{"event", "state"},
                      {"linkState", stateText(engine.linkState())},
                      {"peerBuild", engine.peerBuild()},
                      {"peerIsPlaying", engine.peerIsPlaying()},
                      {"peerGenlock", engine.peerGenlock()},
                      {"peerOutputKind", engine.peerOutputKind()},
                      {"lastError", engine.lastError()},
                      {"localNetworkLikelyDenied", engine.localNetworkLikelyDenied()},
                      {"localPort", engine.localPort()},
                      {"lostNotice", engine.lostNotice().value_or(QString())},
                      {"pairingCode", engine.pairingCode().value_or(QString())}};
    // The key is left out altogether while unpaired; the tests check for its presence to tell
    // whether a pairing exists.
    if (engine.pairing())
        state.insert("pairing", QJsonObject{{"role", rawValue(engine.pairing()->role)},
                                            {"peerName", engine.pairing()->peerName},
                                            {"roleEpoch", engine.pairing()->roleEpoch}});
    QJsonArray candidates;
    for (const SyncPeerCandidate& candidate : engine.candidates())
        candidates.append(QJsonObject{{"name", candidate.name}, {"build", candidate.build}, {"id", candidate.id}});
    state.insert("candidates", candidates);
    return state;
}

}  // namespace
}  // namespace orvelo

int main(int argc, char** argv) {
    using namespace orvelo;
    QCoreApplication app(argc, argv);
    const QString name = app.arguments().value(1);
    if (name.isEmpty()) {
        std::fprintf(stderr, "usage: orvelo_sync_harness <advertised name>\n");
        return 2;
    }

    // Every log line goes out as JSON too, in order, from the main thread.
    log::Recorder recorder;
    // How many recorded lines have already gone out. With 3 sent and 5 recorded, the next tick
    // writes those at index 3 and 4 and leaves the count at 5.
    std::size_t linesSent = 0;
    QTimer logPump;
    QObject::connect(&logPump, &QTimer::timeout, [&] {
        const std::vector<std::string> lines = recorder.lines();
        for (; linesSent < lines.size(); ++linesSent)
            emitLine({{"event", "log"}, {"line", QString::fromStdString(lines[linesSent])}});
    });
    // Log lines wait for the next tick while states are written from the signals, so a log line
    // can come out after a state that was published later than it.
    logPump.start(20);

    SyncPairingStore store(UserDefaults::standard());
    Operator presenter;
    // Atomic because the playing command sets it on the main thread while the engine, which has a
    // thread of its own, may ask for it through the provider.
    std::atomic<bool> playing{false};
    // Declared after the presenter and the playing flag, which it reaches by pointer and by
    // reference, so that both are destroyed after it.
    SyncEngine engine;
    engine.providers().setIsPlaying([&playing] { return playing.load(); });
    SyncEngine::MainThreadHooks hooks;
    hooks.presenter = &presenter;
    // 42125 is the port the tests expect the first copy on a machine to hold; a copy that finds it
    // taken shows another in localPort.
    engine.start(
        SyncEngine::LinkServices{store, [] { return std::make_unique<AvahiSyncDiscovery>(); }, name,
                                 SyncEngine::localBundleVersion(), QStringLiteral("harness"), 42125, nullptr, nullptr},
        std::move(hooks));

    // Starts empty, so the first report is written in any case. After that a state equal to the
    // last one is skipped, and several signals for one change give a single line.
    QJsonObject lastState;
    const auto report = [&] {
        const QJsonObject state = publishedState(engine);
        if (state == lastState) return;
        lastState = state;
        emitLine(state);
    };
    // A field added to publishedState needs its signal in this list; otherwise its change is
    // written only when one of the others fires. The braces deduce a single pointer type, so the
    // listed signals must share one signature.
    for (const auto signal :
         {&SyncEngine::linkStateChanged, &SyncEngine::pairingChanged, &SyncEngine::candidatesChanged,
          &SyncEngine::peerChanged, &SyncEngine::lastErrorChanged, &SyncEngine::localNetworkChanged,
          &SyncEngine::lostNoticeChanged, &SyncEngine::pairingCodeChanged})
        QObject::connect(&engine, signal, report);
    report();

    // Commands are read as they come; one read may bring several lines, or part of one.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Bytes received after the last line break, kept until the rest of their line arrives.
    QByteArray pending;
    // A missing word reads as an empty string: enable alone passes an empty interface name, and
    // pair without a port passes 0. For answer and playing, anything other than yes or on counts
    // as no or off.
    const auto run = [&](const QString& line) {
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == "enable")
            engine.configure(true, words.value(1));
        else if (command == "disable")
            engine.configure(false, {});
        else if (command == "pair")
            engine.beginPairing(words.value(1), static_cast<quint16>(words.value(2).toUInt()));
        else if (command == "pair-candidate") {
            // Splitting broke up a name that has spaces, so its words are joined again:
            // pair-candidate Stage Right looks for Stage Right.
            const QString wanted = words.mid(1).join(u' ');
            for (const SyncPeerCandidate& candidate : engine.candidates())
                if (candidate.name == wanted) engine.beginPairing(candidate);
        } else if (command == "answer")
            presenter.answer(words.value(1) == "yes");
        else if (command == "unpair")
            engine.unpair();
        else if (command == "repair")
            engine.rePair();
        else if (command == "playing")
            playing = words.value(1) == "on";
        else if (command == "send")
            engine.send({SyncMessage::CheckUpdates{}});
        else if (command == "quit")
            app.quit();
        else
            emitLine({{"event", "error"}, {"text", "unknown command: " + line}});
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means the other end closed the pipe, for instance because the test process ended.
        // Quitting then keeps the harness from staying behind on its own.
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<qsizetype>(got));
        // If a read brings enable, a line break and then pla, enable runs now and pla waits for
        // the next read. Decoding whole lines also keeps a UTF-8 character split between two reads
        // intact.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            run(QString::fromUtf8(pending.first(end)));
            pending.remove(0, end + 1);
        }
    });

    if (SyncSandbox::isCompanion(SyncSandbox::instance()))
        log::line("SYNC-SANDBOX",
                  log::format("instance %lld: harness", static_cast<long long>(SyncSandbox::instance())));
    const int status = app.exec();
    // Stopped explicitly while the store, the presenter and the playing flag still exist.
    engine.stop();
    return status;
}

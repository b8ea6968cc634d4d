/*
 * Decides which web rows have a live page renderer: the current and next rows keep theirs, while
 * others are stopped after a grace period, or sooner when the cap needs room. Reconciling first
 * updates or starts the wanted renderers, then sets timers for the rest. A stopped renderer moves
 * from the live list to a stopping list, which owns it until it has drained and a queued call
 * destroys it. Timers and drained actions may outlast the coordinator, so they reach it through a
 * guarded pointer.
 */
#include "web/WebRenderCoordinator.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "log/Log.h"
#include "web/WebPageURL.h"

namespace orvelo {
namespace {

constexpr std::string_view kTag = "WEB";
// A row that becomes current or next again within this time keeps its renderer and the page
// already loaded.
constexpr std::chrono::milliseconds kUnwantedGrace{2000};
// Counts live renderers, not those still draining. Two wanted rows leave room for one more in its
// grace period.
constexpr std::size_t kMaxRenderers = 3;

std::string shown(const QString& address) { return WebPageURL::forLog(address); }

double nowSeconds() { return std::chrono::duration<double>(appClock().now()).count(); }

}  // namespace

WebRenderCoordinator::WebRenderCoordinator(QObject* parent) : QObject(parent) {}

WebRenderCoordinator::~WebRenderCoordinator() {
    // The owning player may already be half gone; a renderer destroyed here drops nothing.
    player_ = nullptr;
    for (const Scheduler::TaskId task : std::as_const(pendingTeardown_)) appScheduler().cancel(task);
}

// Searches the live list alone: a renderer that is still draining is not found, so its row gets a
// new one when wanted again.
WebRowRenderer* WebRenderCoordinator::rendererFor(const QUuid& id) const {
    const auto found =
        std::find_if(renderers_.begin(), renderers_.end(), [&id](const LiveRenderer& live) { return live.id == id; });
    return found == renderers_.end() ? nullptr : found->renderer.get();
}

void WebRenderCoordinator::reconcile(const std::optional<Target>& current, const std::optional<Target>& next) {
    if (player_ == nullptr) return;
    std::vector<Target> wanted;
    if (current) wanted.push_back(*current);
    // When both name the same row, current's target wins and the row is handled once.
    if (next && (!current || next->id != current->id)) wanted.push_back(*next);
    QSet<QUuid> keeping;
    for (const Target& target : wanted) keeping.insert(target.id);

    for (const Target& target : wanted) keepWanted(target, keeping);
    scheduleTeardownOfUnwanted(keeping);
}

// A changed address is loaded in the existing renderer, but a changed row key needs a new
// renderer, because the interface offers no way to set the key. Without a renderer for the row,
// one is started.
void WebRenderCoordinator::keepWanted(const Target& target, const QSet<QUuid>& keeping) {
    cancelTeardown(target.id);
    unwantedSince_.remove(target.id);
    if (WebRowRenderer* renderer = rendererFor(target.id)) {
        if (renderer->rowKey() == target.rowKey) {
            if (renderer->urlString() != target.urlString) {
                log::line(kTag, log::format("%s → %s", shown(renderer->urlString()).c_str(),
                                            shown(target.urlString).c_str()));
                renderer->setUrlString(target.urlString);
                renderer->resetRetries();
                renderer->load();
            }
            return;
        }
        tearDown(target.id, QStringLiteral("row key changed"));
    }
    startRenderer(target, keeping);
}

void WebRenderCoordinator::startRenderer(const Target& target, const QSet<QUuid>& keeping) {
    if (!factory_) return;
    if (!makeRoom(keeping)) {
        log::warning(kTag, log::format("no free web view for %s — %zu already live", shown(target.urlString).c_str(),
                                       renderers_.size()));
        return;
    }
    installScreenObserverIfNeeded();
    std::unique_ptr<WebRowRenderer> made = factory_(target);
    if (!made) return;
    WebRowRenderer& renderer = *made;
    // Observed and listed before start(), so that a problem reported from inside start() is
    // signalled and pageProblem() already finds the row.
    renderer.observePageProblem([this] { emit pageProblemsChanged(); });
    renderers_.push_back(LiveRenderer{target.id, std::move(made)});
    renderer.start();
    log::line(kTag,
              log::format("renderer started for %s (%zu live)", shown(target.urlString).c_str(), renderers_.size()));
}

void WebRenderCoordinator::scheduleTeardownOfUnwanted(const QSet<QUuid>& keeping) {
    for (const LiveRenderer& live : renderers_) {
        // A running timer is left alone, so repeated reconciling does not extend the grace: a row
        // unwanted at 10.0 s and seen again at 11.5 s is still stopped at about 12.0 s.
        if (keeping.contains(live.id) || pendingTeardown_.contains(live.id)) continue;
        unwantedSince_.insert(live.id, nowSeconds());
        const Scheduler::TaskId task =
            appScheduler().schedule(kUnwantedGrace, [self = QPointer<WebRenderCoordinator>(this), id = live.id] {
                if (self) self->tearDown(id, QStringLiteral("no longer current or next"));
            });
        pendingTeardown_.insert(live.id, task);
    }
}

void WebRenderCoordinator::cancelTeardown(const QUuid& id) {
    if (const auto task = pendingTeardown_.find(id); task != pendingTeardown_.end()) {
        appScheduler().cancel(*task);
        pendingTeardown_.erase(task);
    }
}

void WebRenderCoordinator::tearDown(const QUuid& id, const QString& reason) {
    cancelTeardown(id);
    unwantedSince_.remove(id);
    const auto found =
        std::find_if(renderers_.begin(), renderers_.end(), [&id](const LiveRenderer& live) { return live.id == id; });
    if (found == renderers_.end()) return;
    // Taken off the live list before anything is signalled or stopped, so listeners that ask for
    // this row's problem now get an empty text.
    std::unique_ptr<WebRowRenderer> renderer = std::move(found->renderer);
    renderers_.erase(found);
    // Changes during stopping go unreported; if a problem was showing, the one signal below tells
    // listeners that it is gone.
    renderer->observePageProblem({});
    if (!renderer->pageProblem().isEmpty()) emit pageProblemsChanged();
    log::line(kTag, log::format("renderer stopped for %s — %s", shown(renderer->urlString()).c_str(),
                                reason.toStdString().c_str()));

    // Held until drained, which may run inside stop() itself; destroyed a turn later, since
    // a renderer may not be destroyed from inside its own drained action.
    WebRowRenderer* stopped = renderer.get();
    const QString rowKey = stopped->rowKey();
    stopping_.push_back(std::move(renderer));
    stopped->stop([self = QPointer<WebRenderCoordinator>(this), stopped, rowKey] {
        if (!self) return;
        if (self->player_ != nullptr) self->player_->dropLiveSynth(rowKey);
        // The coordinator is the call's context, so Qt discards the queued call if the coordinator
        // is destroyed first.
        QMetaObject::invokeMethod(
            self.data(), [coordinator = self.data(), stopped] { coordinator->destroyStopped(stopped); },
            Qt::QueuedConnection);
    });
}

// The pointer is only compared with the held ones, not followed.
void WebRenderCoordinator::destroyStopped(const WebRowRenderer* renderer) {
    std::erase_if(stopping_,
                  [renderer](const std::unique_ptr<WebRowRenderer>& held) { return held.get() == renderer; });
}

bool WebRenderCoordinator::makeRoom(const QSet<QUuid>& keeping) {
    while (renderers_.size() >= kMaxRenderers) {
        // The oldest unwanted goes first; one whose time is not written yet counts as 0,
        // and the earlier started wins a tie.
        const LiveRenderer* victim = nullptr;
        double victimSince = 0;
        for (const LiveRenderer& live : renderers_) {
            if (keeping.contains(live.id)) continue;
            const double since = unwantedSince_.value(live.id, 0.0);
            // With one renderer unwanted since 10.0 and another without a time, 0 is below 10.0
            // and the second is stopped.
            if (victim == nullptr || since < victimSince) {
                victim = &live;
                victimSince = since;
            }
        }
        // Every live renderer is wanted, so the caller starts nothing and logs a warning.
        if (victim == nullptr) return false;
        // The id is copied because tearDown() takes a reference and erases the element holding it.
        // The reason's text repeats the value of kMaxRenderers and must change with it.
        tearDown(QUuid(victim->id), QStringLiteral("cap of 3 web views"));
    }
    return true;
}

void WebRenderCoordinator::reload(const QUuid& id) {
    WebRowRenderer* renderer = rendererFor(id);
    if (renderer == nullptr) return;
    renderer->resetRetries();
    renderer->load();
}

// Empty both when the page has no problem and when the row has no live renderer.
QString WebRenderCoordinator::pageProblem(const QUuid& id) const {
    const WebRowRenderer* renderer = rendererFor(id);
    return renderer == nullptr ? QString() : renderer->pageProblem();
}

void WebRenderCoordinator::stopAll() {
    // The ids are collected first, since each tearDown() erases from the list being walked.
    // Renderers may still be draining on return.
    std::vector<QUuid> live;
    for (const LiveRenderer& renderer : renderers_) live.push_back(renderer.id);
    for (const QUuid& id : live) tearDown(id, QStringLiteral("player closing"));
    removeScreenObserver();
}

void WebRenderCoordinator::installScreenObserverIfNeeded() {
    if (screenObserverInstalled_) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;  // no screens to follow without a graphical application
    screenObserverInstalled_ = true;
    // A screen added later is observed too, so its geometry changes also park the renderers.
    screenObserver_.push_back(connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        observeScreen(screen);
        parkAll();
    }));
    screenObserver_.push_back(connect(app, &QGuiApplication::screenRemoved, this, &WebRenderCoordinator::parkAll));
    screenObserver_.push_back(
        connect(app, &QGuiApplication::primaryScreenChanged, this, &WebRenderCoordinator::parkAll));
    for (QScreen* screen : QGuiApplication::screens()) observeScreen(screen);
}

void WebRenderCoordinator::observeScreen(QScreen* screen) {
    screenObserver_.push_back(connect(screen, &QScreen::geometryChanged, this, &WebRenderCoordinator::parkAll));
}

void WebRenderCoordinator::removeScreenObserver() {
    for (const QMetaObject::Connection& connection : screenObserver_) disconnect(connection);
    screenObserver_.clear();
    // Lets the next renderer start install the connections again.
    screenObserverInstalled_ = false;
}

void WebRenderCoordinator::parkAll() {
    for (const LiveRenderer& live : renderers_) live.renderer->park();
}

}  // namespace orvelo

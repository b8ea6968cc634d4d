/*
 * Draws one web row's page in a window beside the screens and turns it into frames of a live clip.
 * A commit that has settled, or a finished load, makes the page ready and starts a loop: tick()
 * requests a snapshot, snapshotFinished() hands it to the pusher, and pushFinished() schedules the
 * next tick. Failures pass through scheduleRetry() back to load(), while housekeeping and the
 * memory check run on timers of their own. These paths share the load state, nextDue_ and
 * stopped_; after stop() the renderer cannot be started again.
 */
#include "web/WebPageRenderer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cmath>

#include "log/Log.h"
#include "web/GuardedWebPage.h"
#include "web/LiveFrameReceiver.h"
#include "web/WebHostPlacement.h"
#include "web/WebNavigationRules.h"
#include "web/WebPageURL.h"
#include "web/WebSnapshotRate.h"

namespace orvelo {

namespace {

using std::chrono::milliseconds;

// Also the longest a window displaced by a change of screens waits to be parked again, and how
// often a stalled snapshot is looked for.
constexpr milliseconds kHousekeepingInterval{5000};
// Least wait after a snapshot that was not pushed, so a view that gives no picture is not asked
// again at the full frame rate.
constexpr double kSnapshotRetrySeconds = 0.5;
// The engine's code for a load that was cancelled (by a newer load or a stop).
constexpr int kLoadAborted = -3;

// Rounded up so the timer does not aim short of the due time: 0.0123 s left gives 13 ms. A due
// time already past gives 0.
milliseconds delayUntil(double due, double now) {
    return milliseconds(std::max<long long>(0, std::llround(std::ceil((due - now) * 1000.0))));
}

void webLine(const std::string& message) { log::line("WEB", message); }

std::vector<QRect> screenRects() {
    std::vector<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) rects.push_back(screen->geometry());
    return rects;
}

}  // namespace

WebPageRenderer::WebPageRenderer(const WebRenderTarget& target, LiveFrameReceiver& player, LiveSynthPushGate& gate,
                                 std::shared_ptr<QWebEngineProfile> profile, WebRendererMemoryBound memoryBound)
    : rowKey_(target.rowKey), urlString_(target.urlString), player_(player), profile_(std::move(profile)),
      pusher_(target.rowKey, gate), memoryBound_(memoryBound) {}

// After an earlier stop() this only runs the empty callback; the pusher's own destructor then
// waits for the job in progress.
WebPageRenderer::~WebPageRenderer() {
    stop([] {});
}

double WebPageRenderer::now() { return std::chrono::duration<double>(appClock().now()).count(); }

QString WebPageRenderer::shownAddress() const { return WebPageURL::withPasswordMasked(urlString_); }

// Short name for log lines. An address without a host falls back to the form with its password
// masked, never to the raw text.
QString WebPageRenderer::pageHost() const {
    const QString host = QUrl(urlString_).host();
    return host.isEmpty() ? shownAddress() : host;
}

// The work is dropped when the renderer is gone before the delay ends, so a task whose id is not
// kept needs no cancelling. A stopped renderer may still exist, so the work itself has to check
// stopped_.
Scheduler::TaskId WebPageRenderer::later(milliseconds delay, std::function<void(WebPageRenderer&)> work) {
    return appScheduler().schedule(delay, [self = QPointer(this), work = std::move(work)] {
        if (self) work(*self);
    });
}

// The id is cleared as well, because scheduleTick() takes a held id to mean that a tick is still
// pending. For the same reason a task that runs clears its own id first.
void WebPageRenderer::cancel(std::optional<Scheduler::TaskId>& task) {
    if (task) appScheduler().cancel(*task);
    task.reset();
}

// Starts no load itself. Listeners are told only when there was a problem text to take away.
void WebPageRenderer::resetRetries() {
    loadState_.resetRetries();
    if (pageProblem_.isEmpty()) return;
    pageProblem_.clear();
    pageProblemChanged();
}

void WebPageRenderer::start() {
    if (view_ || stopped_) return;
    view_ = std::make_unique<QWebEngineView>();
    // The view is the page's parent, so view_.reset() in stop() deletes the page too.
    auto* page = new GuardedWebPage(profile_.get(), view_.get());
    page_ = page;
    view_->setPage(page);
    view_->setWindowTitle(QStringLiteral("Web Page Host"));
    // Rendered for the output only: the window is kept off every screen, lets every click
    // through and never takes the focus from the operator's windows. It stays shown, since
    // the web engine draws nothing for a hidden page. A window manager would pull a managed
    // window back onto a screen (and list it in a task bar), so it is not handed one.
    view_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Next to invisible should a window manager pull it onto a screen after all.
    view_->setWindowOpacity(0.01);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->resize(kPageSize);
    // Connected before load() below, so the first load's signals are not missed.
    connect(page, &GuardedWebPage::committed, this, &WebPageRenderer::onCommitted);
    connect(page, &QWebEnginePage::loadingChanged, this, &WebPageRenderer::onLoadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &WebPageRenderer::onRenderProcessEnded);
    park();
    scheduleHousekeeping();
    scheduleMemoryCheck();
    load();
}

// Called at the start, after each resize and from housekeeping, so the window follows changes of
// screens. With one 1920 x 1080 screen at (0, 0) and a view 1920 wide, it goes to x = 0 - 1920 -
// 64 = -1984, y = 0.
void WebPageRenderer::park() {
    if (!view_) return;
    const QPoint place = WebHostPlacement::offScreenOrigin(screenRects(), view_->size());
    if (view_->pos() != place) {
        view_->move(place);
        webLine(log::format("host window parked at %d,%d (%dx%d), off every screen", place.x(), place.y(),
                            view_->width(), view_->height()));
    }
    if (!view_->isVisible()) view_->show();
}

void WebPageRenderer::fitViewTo(QSize raster) {
    // The page keeps its 1920 x 1080 layout; the view draws it at about the raster's width
    // in pixels, so a smaller raster's snapshot needs no scaling. It never draws it larger:
    // that costs this thread far more than the pusher's scaling costs its own.
    const double points =
        std::min(WebSnapshotRate::snapshotPointWidth(raster.width(), raster.height(), view_->devicePixelRatioF()),
                 double(kPageSize.width()));
    // At 1280 points the view becomes 1280 x 720 and the zoom below 1280 / 1920, about 0.67, which
    // leaves the page its layout width of 1920.
    const QSize size(int(std::lround(points)), int(std::lround(points * kPageSize.height() / kPageSize.width())));
    if (view_->size() == size) return;
    view_->resize(size);
    page_->setZoomFactor(points / kPageSize.width());
    capture_.prepare(*view_);
    // The parking place depends on the view's width, so a resize moves it.
    park();
}

// Takes the place of any pending retry and timeout, so at most one of each is waiting. The page is
// not ready from here until it commits and settles, or finishes.
void WebPageRenderer::load() {
    if (stopped_ || !page_) return;
    cancel(retryTask_);
    cancel(loadTimeoutTask_);
    loadState_.restart();
    committedSinceLoad_ = false;
    // Strict parsing makes a malformed address invalid instead of repairing it into another one.
    const QUrl url(urlString_, QUrl::StrictMode);
    if (!url.isValid() || !WebNavigationRules::navigationAllowed(url, true)) {
        webLine(log::format("not a loadable address: %s", WebPageURL::forLog(urlString_).c_str()));
        // The same address would be refused again, so no retry is scheduled.
        return;
    }
    page_->load(url);
    // Cancelled by the commit, so it limits the wait for the page's first answer and not the whole
    // load.
    loadTimeoutTask_ = later(std::chrono::duration_cast<milliseconds>(WebPageLoadState::kLoadTimeout),
                             [](WebPageRenderer& self) { self.onLoadTimedOut(); });
}

void WebPageRenderer::onLoadTimedOut() {
    loadTimeoutTask_.reset();
    if (stopped_ || !page_) return;
    // onLoadingChanged() passes over stopped and aborted loads, so the timeout counts as one
    // failure, scheduled here.
    page_->triggerAction(QWebEnginePage::Stop);
    scheduleRetry("page failed to load", QStringLiteral("The request timed out."));
}

void WebPageRenderer::onRenderProcessEnded() {
    if (stopped_) return;
    // Stops the snapshots: tick() does nothing until a new load makes the page ready.
    loadState_.restart();
    // Taking the mark away lets checkMemory() measure the next process, and keeps a later crash
    // from being put down to memory.
    const std::optional<std::int64_t> used = std::exchange(endedForMemory_, std::nullopt);
    if (!used) {
        scheduleRetry("web content process ended", {});
        return;
    }
    loadState_.holdBackOff();
    constexpr std::int64_t kMegabyte = 1024 * 1024;
    const long long limitMB = memoryBound_.limitBytes() / kMegabyte;
    // Rounded up: a page just past the bound never reads as using no more than it.
    const long long usedMB = (*used + kMegabyte - 1) / kMegabyte;
    scheduleRetry("page stopped for using too much memory",
                  QString::asprintf("%lld MB, more than the %lld MB a page may use", usedMB, limitMB));
    const QString problem = QStringLiteral(
                                "The page was stopped for using more than %1 MB of memory. It is loaded again "
                                "after a pause that grows each time it is stopped; reload the row to load it now.")
                                .arg(limitMB);
    // A page stopped again under the same limit gives the same text, which is not announced twice.
    if (problem == pageProblem_) return;
    pageProblem_ = problem;
    pageProblemChanged();
}

void WebPageRenderer::scheduleMemoryCheck() {
    memoryCheckTask_ = later(WebRendererMemoryBound::kCheckInterval, [](WebPageRenderer& self) {
        self.memoryCheckTask_.reset();
        self.checkMemory();
    });
}

void WebPageRenderer::checkMemory() {
    if (stopped_ || !page_) return;
    // Scheduled before the early return below, which would otherwise end the checks for good.
    scheduleMemoryCheck();
    // Already ended: its end is on its way.
    if (endedForMemory_) return;
    // A value here is the memory in use, in bytes; it is kept until onRenderProcessEnded() reports
    // it and picks the longer back-off.
    endedForMemory_ = memoryBound_.endIfOver(pid_t(page_->renderProcessPid()));
}

void WebPageRenderer::onCommitted() {
    if (stopped_ || !page_) return;
    page_->setAudioMuted(true);
    cancel(loadTimeoutTask_);
    committedSinceLoad_ = true;
    // The window has been painted by now: its pictures are made while the page settles.
    capture_.prepare(*view_);
    // Two commits within 3 s, say generations 4 and 5, leave two tasks waiting. The first finds
    // that 4 is no longer current and does nothing; only the second can start the loop, a full 3 s
    // after the later commit.
    const int generation = loadState_.commit();
    later(std::chrono::duration_cast<milliseconds>(WebPageLoadState::kReadyAfterCommit),
          [generation](WebPageRenderer& self) {
              if (!self.stopped_ && self.loadState_.commitSettled(generation)) self.scheduleTick();
          });
}

void WebPageRenderer::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (stopped_) return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        cancel(loadTimeoutTask_);
        // True only when the page was not ready yet; if the commit settled earlier, the loop is
        // already running.
        if (loadState_.finished()) scheduleTick();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    // Whatever cancelled the load sees to what follows; a retry from here would count an extra
    // failure and could replace the newer load.
    if (info.errorCode() == kLoadAborted) return;
    cancel(loadTimeoutTask_);
    // A server's error page is still the page it answered with: it is shown, as it is in
    // a browser, and loading it again would not change it.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        if (loadState_.finished()) scheduleTick();
        return;
    }
    // Only load() clears this flag, so a navigation the page begins itself later on also counts as
    // broken off. The page is then made not ready, so that its remains are not snapshotted; before
    // a commit, load() has already done so.
    if (committedSinceLoad_) {
        loadState_.restart();
        scheduleRetry("page load broke off", info.errorString());
    } else {
        scheduleRetry("page failed to load", info.errorString());
    }
}

void WebPageRenderer::scheduleRetry(const char* reason, const QString& error) {
    if (stopped_) return;
    // Each call uses up one step of the back-off, so a failure must come here only once.
    const auto delay = loadState_.nextRetryDelay();
    webLine(log::format("%s for %s (%s) \u2014 retry in %.0f s", reason, WebPageURL::forLog(urlString_).c_str(),
                        error.isEmpty() ? "no detail" : qPrintable(error), double(delay.count())));
    cancel(retryTask_);
    retryTask_ = later(delay, [](WebPageRenderer& self) {
        self.retryTask_.reset();
        self.load();
    });
}

// Several paths call this, some for the same frame; the held task id keeps it to one pending tick.
void WebPageRenderer::scheduleTick() {
    if (stopped_ || tickTask_) return;
    tickTask_ = later(delayUntil(nextDue_, now()), [](WebPageRenderer& self) {
        self.tickTask_.reset();
        self.tick();
    });
}

void WebPageRenderer::tick() {
    // It may return without a new tick, because the end of each such state schedules one:
    // readiness, the snapshot's answer and the push's answer all call scheduleTick(). Hence one
    // snapshot and one push at most are under way.
    if (stopped_ || !loadState_.pageReady() || loop_.snapshotInFlight() || pushBusy_ || !view_) return;
    const double time = now();
    // The timer may fire early, or nextDue_ may have moved on since it was set.
    if (time < nextDue_) {
        scheduleTick();
        return;
    }
    const OutputRaster raster = player_.synthOutputRaster();
    lastRaster_ = QSize(raster.width, raster.height);
    const double rate = WebSnapshotRate::loopRate(raster.fps);
    // The next snapshot waits for the push, so a frame costs the sum: 20 ms and 8 ms make 28 ms.
    const double cost = avgSnapshotMs_ + avgPushMs_;
    const bool halfRate = WebSnapshotRate::halfRateAfter(halfRate_, cost, rate);
    if (halfRate != halfRate_) {
        halfRate_ = halfRate;
        webLine(log::format(halfRate ? "%s: %.1f ms per frame \u2014 dropping to %.0f fps"
                                     : "%s: %.1f ms per frame \u2014 back to %.0f fps",
                            qPrintable(pageHost()), cost, halfRate ? rate * 0.5 : rate));
    }
    // Counted from the start of this tick, so the work is part of the interval: with 40 ms between
    // frames and 28 ms spent, the next tick waits 12 ms. Late frames are not made up for by a
    // burst.
    nextDue_ = time + WebSnapshotRate::snapshotInterval(rate, halfRate_);

    fitViewTo(lastRaster_);
    // The generation ties the answer to this request, and the raster travels with it, so the
    // picture is pushed at the size it was taken for.
    const int generation = loop_.snapshotRequested(time);
    capture_.request(*view_, [self = QPointer(this), generation, raster = lastRaster_](const QImage& picture) {
        if (self) self->snapshotFinished(generation, picture, raster);
    });
}

void WebPageRenderer::snapshotFinished(int generation, const QImage& image, QSize raster) {
    if (stopped_) return;
    const std::optional<double> milliseconds = loop_.snapshotFinished(generation, now());
    // An answer the loop does not accept is dropped without touching the averages or scheduling a
    // tick.
    if (!milliseconds) return;
    avgSnapshotMs_ = WebSnapshotRate::smoothedMs(avgSnapshotMs_, *milliseconds);
    // The page may have navigated or failed while the snapshot was under way; its picture is then
    // thrown away.
    if (loadState_.pageReady() && !image.isNull()) {
        // Set before the hand-over and cleared by pushFinished(), which the pusher calls once for
        // each picture, even when none could be made.
        pushBusy_ = true;
        pusher_.ingest(image, raster.width(), raster.height(),
                       [self = QPointer(this), raster](std::int32_t code, double spent) {
                           if (self) self->pushFinished(code, spent, raster);
                       });
    } else {
        if (image.isNull())
            webLine(log::format("snapshot failed for %s: %s", WebPageURL::forLog(urlString_).c_str(),
                                "the page's view gave no picture"));
        // A failure at 10.0 s with the next frame due at 10.02 s moves that to 10.5 s.
        nextDue_ = std::max(nextDue_, now() + kSnapshotRetrySeconds);
    }
    // While a push is busy this tick may come too soon and return; pushFinished() then schedules
    // another.
    scheduleTick();
}

void WebPageRenderer::pushFinished(int code, double milliseconds, QSize raster) {
    pushBusy_ = false;
    if (stopped_) return;
    avgPushMs_ = WebSnapshotRate::smoothedMs(avgPushMs_, milliseconds);
    // Counts every answered push, refused ones included, so the logged rate is that of pushes and
    // not of frames shown.
    ++framesInWindow_;
    lastPushCode_ = code;
    // The frame went to the current clip. If that clip is cued or paused, the output has to be
    // sent the new picture explicitly, as often as the loop allows.
    if (code == 3) {
        if (loop_.cuedRefreshDue(now())) player_.refreshCuedLiveSynth();
    } else if (loop_.logRefusal(code, raster)) {
        webLine(log::format("frame rejected (code %d) at %dx%d for %s", code, raster.width(), raster.height(),
                            qPrintable(rowKey_)));
    }
    scheduleTick();
}

void WebPageRenderer::scheduleHousekeeping() {
    housekeepingTask_ = later(kHousekeepingInterval, [](WebPageRenderer& self) {
        self.housekeepingTask_.reset();
        self.housekeeping();
    });
}

void WebPageRenderer::housekeeping() {
    if (stopped_) return;
    // Scheduled first, so the timer goes on whatever the steps below find.
    scheduleHousekeeping();
    park();
    // A snapshot that never answers would count as in flight for good, and tick() would return
    // each time.
    if (loop_.restartIfStalled(now())) {
        webLine(
            log::format("snapshot stalled for %s \u2014 restarting the loop", WebPageURL::forLog(urlString_).c_str()));
        scheduleTick();
    }
    // A page that pushed nothing since the last round adds no line to the log.
    if (framesInWindow_ >= 1) {
        const bool visible = page_ && page_->isVisible();
        webLine(log::format("%s %dx%d: snapshot %.1f ms, push %.1f ms, %.1f fps, last code %d, window %s",
                            qPrintable(pageHost()), lastRaster_.width(), lastRaster_.height(), avgSnapshotMs_,
                            avgPushMs_, WebSnapshotRate::windowFps(framesInWindow_), lastPushCode_,
                            visible ? "visible" : "occluded"));
        framesInWindow_ = 0;
    }
}

void WebPageRenderer::stop(std::function<void()> drained) {
    if (stopped_) {
        // A repeated call runs its callback at once and does not wait for the first call's pushes
        // to drain.
        if (drained) drained();
        return;
    }
    // Set before anything is torn down, so callbacks that still arrive find it and do nothing.
    stopped_ = true;
    cancel(housekeepingTask_);
    cancel(memoryCheckTask_);
    cancel(retryTask_);
    cancel(loadTimeoutTask_);
    cancel(tickTask_);
    if (page_) {
        page_->triggerAction(QWebEnginePage::Stop);
        // Keeps the signals of the stopping page and its process from reaching this object.
        page_->disconnect(this);
        page_->scripts().clear();
    }
    if (view_) view_->hide();
    // The page goes before the profile it was made on.
    view_.reset();
    // The callback runs on the main thread after the queued pushes have answered and the picture
    // pool is released, provided the renderer, which owns the pusher, lives that long.
    pusher_.stop(std::move(drained));
}

}  // namespace orvelo

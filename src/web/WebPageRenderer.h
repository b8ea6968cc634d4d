#pragma once

// Renders one web row's page off screen and feeds its snapshots to the row's live clip:
// loads the page (retrying failures with a growing delay), waits until it is ready, then
// snapshots it at the output's rate (at most 30 per second, half that while snapshots and
// pushes cost too much) and hands each snapshot to its pusher. A page whose process holds
// more memory than its bound is ended and loaded again later. Main thread only; the
// snapshot's copy and the pusher's drawing and pushing run on threads of their own.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

#include "core/AppTime.h"
#include "web/WebFramePusher.h"
#include "web/WebPageLoadState.h"
#include "web/WebRendererMemoryBound.h"
#include "web/WebRowRenderer.h"
#include "web/WebSnapshotLoop.h"
#include "web/WebViewCapture.h"

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace orvelo {

class GuardedWebPage;
class LiveFrameReceiver;
class LiveSynthPushGate;

class WebPageRenderer final : public QObject, public WebRowRenderer {
    Q_OBJECT
public:
    // The page is laid out at this many points, whatever the output's raster.
    static constexpr QSize kPageSize{1920, 1080};

    WebPageRenderer(const WebRenderTarget& target, LiveFrameReceiver& player, LiveSynthPushGate& gate,
                    std::shared_ptr<QWebEngineProfile> profile,
                    WebRendererMemoryBound memoryBound = WebRendererMemoryBound());
    ~WebPageRenderer() override;

    QString rowKey() const override { return rowKey_; }
    QString urlString() const override { return urlString_; }
    void setUrlString(const QString& address) override { urlString_ = address; }
    void resetRetries() override;
    QString pageProblem() const override { return pageProblem_; }

    void start() override;
    void load() override;
    void park() override;
    void stop(std::function<void()> drained) override;

    bool pageReady() const { return loadState_.pageReady(); }

private:
    void onCommitted();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onLoadTimedOut();
    void onRenderProcessEnded();
    void scheduleMemoryCheck();
    void checkMemory();
    void scheduleRetry(const char* reason, const QString& error);

    void scheduleTick();
    void tick();
    void snapshotFinished(int generation, const QImage& image, QSize raster);
    void pushFinished(int code, double milliseconds, QSize raster);
    void housekeeping();
    void fitViewTo(QSize raster);
    void scheduleHousekeeping();

    void cancel(std::optional<Scheduler::TaskId>& task);
    // Runs `work` on this renderer `delay` from now, unless the renderer is gone by then.
    Scheduler::TaskId later(std::chrono::milliseconds delay, std::function<void(WebPageRenderer&)> work);
    static double now();
    QString shownAddress() const;
    QString pageHost() const;

    const QString rowKey_;
    QString urlString_;
    LiveFrameReceiver& player_;
    std::shared_ptr<QWebEngineProfile> profile_;
    WebFramePusher pusher_;
    WebViewCapture capture_;

    std::unique_ptr<QWebEngineView> view_;
    QPointer<GuardedWebPage> page_;
    bool stopped_ = false;
    WebPageLoadState loadState_;
    // A document of the load in progress committed: a failure now breaks the page off.
    bool committedSinceLoad_ = false;
    std::optional<Scheduler::TaskId> retryTask_;
    std::optional<Scheduler::TaskId> loadTimeoutTask_;
    std::optional<Scheduler::TaskId> tickTask_;
    std::optional<Scheduler::TaskId> housekeepingTask_;
    std::optional<Scheduler::TaskId> memoryCheckTask_;

    const WebRendererMemoryBound memoryBound_;
    // The bytes the page's process held when it was ended for them, until it is reported gone.
    std::optional<std::int64_t> endedForMemory_;
    QString pageProblem_;

    WebSnapshotLoop loop_;
    bool pushBusy_ = false;
    double nextDue_ = 0;
    double avgSnapshotMs_ = 0;
    double avgPushMs_ = 0;
    bool halfRate_ = false;
    int framesInWindow_ = 0;
    int lastPushCode_ = -1;
    QSize lastRaster_{0, 0};
};

}  // namespace orvelo

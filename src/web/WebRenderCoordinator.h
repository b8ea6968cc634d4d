#pragma once

// Decides which web rows have a live off-screen renderer: only the current row and the row
// that plays next, at most three renderers at once. A renderer that stops being wanted lives
// on for 2 s, so going back to its row keeps the loaded page. Owned by the player it feeds,
// so the receiver outlives it. Main thread only.

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

#include "core/AppTime.h"
#include "web/LiveFrameReceiver.h"
#include "web/WebRenderTarget.h"
#include "web/WebRowRenderer.h"

class QScreen;

namespace orvelo {

class WebRenderCoordinator : public QObject {
    Q_OBJECT
public:
    using Target = WebRenderTarget;

    explicit WebRenderCoordinator(QObject* parent = nullptr);
    // Destroys every renderer, live or still draining; pending teardowns are dropped.
    ~WebRenderCoordinator() override;

    // Set by the owning player once its engine exists; null until then.
    LiveFrameReceiver* player() const { return player_; }
    void setPlayer(LiveFrameReceiver* player) { player_ = player; }

    // Makes the renderer of a newly wanted row; without a factory no renderer is made.
    void setRendererFactory(WebRowRendererFactory factory) { factory_ = std::move(factory); }

    // Keeps renderers for the current and the next web row only (either may be absent).
    void reconcile(const std::optional<Target>& current, const std::optional<Target>& next);
    // Loads the row's page again; nothing when the row has no live renderer.
    void reload(const QUuid& id);
    // Why the row's page is held back from playing; empty while nothing is wrong or the
    // row has no live renderer.
    QString pageProblem(const QUuid& id) const;
    // Stops every renderer (each drops its row from the engine's live-frame cache once
    // drained) and stops watching the screens. Safe to call more than once.
    void stopAll();

signals:
    // pageProblem() of some row may have changed.
    void pageProblemsChanged();

private:
    struct LiveRenderer {
        QUuid id;
        std::unique_ptr<WebRowRenderer> renderer;
    };

    WebRowRenderer* rendererFor(const QUuid& id) const;
    void keepWanted(const Target& target, const QSet<QUuid>& keeping);
    void startRenderer(const Target& target, const QSet<QUuid>& keeping);
    void scheduleTeardownOfUnwanted(const QSet<QUuid>& keeping);
    void cancelTeardown(const QUuid& id);
    void tearDown(const QUuid& id, const QString& reason);
    bool makeRoom(const QSet<QUuid>& keeping);
    void destroyStopped(const WebRowRenderer* renderer);
    void installScreenObserverIfNeeded();
    void observeScreen(QScreen* screen);
    void removeScreenObserver();
    void parkAll();

    LiveFrameReceiver* player_ = nullptr;
    WebRowRendererFactory factory_;
    // In the order they started, which decides among equally old eviction candidates.
    std::vector<LiveRenderer> renderers_;
    QHash<QUuid, Scheduler::TaskId> pendingTeardown_;
    // Seconds of appClock() at which a live renderer stopped being wanted.
    QHash<QUuid, double> unwantedSince_;
    // Stopped renderers waiting for their last frame to reach the engine.
    std::vector<std::unique_ptr<WebRowRenderer>> stopping_;
    bool screenObserverInstalled_ = false;
    std::vector<QMetaObject::Connection> screenObserver_;
};

}  // namespace orvelo

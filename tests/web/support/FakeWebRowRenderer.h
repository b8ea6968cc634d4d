#pragma once

// A web row's renderer that renders nothing and records what its coordinator asked of it,
// for tests of which rows get a renderer and when they are stopped. Main thread.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "web/WebRowRenderer.h"

namespace orvelo::test {

// What one fake renderer was asked to do. Outlives the renderer, so a test can look at it
// (and run its drained action) after the coordinator has destroyed it.
struct FakeRendererRecord {
    WebRenderTarget target;  // as made; urlString follows setUrlString()
    int starts = 0;
    int loads = 0;
    int retryResets = 0;
    int parks = 0;
    bool stopped = false;
    bool destroyed = false;
    bool destroyedInsideStop = false;
    // Set by stop() unless the renderer drains at once.
    std::function<void()> drained;
    QString pageProblem;
    // Sets pageProblem and tells the coordinator, as a real renderer does; a no-op once the
    // renderer is gone.
    std::function<void(const QString&)> reportPageProblem = [](const QString&) {};
};

class FakeWebRowRenderer final : public WebRowRenderer {
public:
    FakeWebRowRenderer(std::shared_ptr<FakeRendererRecord> record, bool drainAtOnce);
    ~FakeWebRowRenderer() override;

    QString rowKey() const override;
    QString urlString() const override;
    void setUrlString(const QString& address) override;
    void resetRetries() override;
    void start() override;
    void load() override;
    void park() override;
    void stop(std::function<void()> drained) override;
    QString pageProblem() const override;

private:
    std::shared_ptr<FakeRendererRecord> record_;
    bool drainAtOnce_;
};

// Makes fake renderers and keeps the record of each, in the order made.
class FakeRendererFleet {
public:
    // Each renderer runs its drained action inside stop(), as an already stopped one does.
    bool drainAtOnce = false;

    WebRowRendererFactory factory();
    const std::vector<std::shared_ptr<FakeRendererRecord>>& made() const { return made_; }
    // The addresses of the renderers made and not stopped, in the order made.
    std::vector<QString> live() const;
    // The record of the last renderer made for that address; null when none was.
    std::shared_ptr<FakeRendererRecord> lastFor(const QString& address) const;

private:
    std::vector<std::shared_ptr<FakeRendererRecord>> made_;
};

}  // namespace orvelo::test

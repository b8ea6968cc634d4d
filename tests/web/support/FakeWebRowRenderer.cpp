/*
 * Stands in for real web row renderers by writing each call into a record that the renderer shares
 * with the fleet. The fleet's factory makes the pair and keeps the record, so tests can read it
 * after the renderer is gone. Stopping either hands the drained action to the record or runs it at
 * once.
 */
#include "FakeWebRowRenderer.h"

#include <algorithm>

namespace orvelo::test {

FakeWebRowRenderer::FakeWebRowRenderer(std::shared_ptr<FakeRendererRecord> record, bool drainAtOnce)
    : record_(std::move(record)), drainAtOnce_(drainAtOnce) {
    // Captures the bare renderer, so the destructor must replace it. The problem is stored before
    // the notification, so a listener that asks for it reads the new text.
    record_->reportPageProblem = [this](const QString& problem) {
        record_->pageProblem = problem;
        pageProblemChanged();
    };
}

FakeWebRowRenderer::~FakeWebRowRenderer() {
    record_->destroyed = true;
    record_->reportPageProblem = [](const QString&) {};
}

QString FakeWebRowRenderer::pageProblem() const { return record_->pageProblem; }

QString FakeWebRowRenderer::rowKey() const { return record_->target.rowKey; }

QString FakeWebRowRenderer::urlString() const { return record_->target.urlString; }

void FakeWebRowRenderer::setUrlString(const QString& address) { record_->target.urlString = address; }

void FakeWebRowRenderer::resetRetries() { ++record_->retryResets; }

void FakeWebRowRenderer::start() { ++record_->starts; }

void FakeWebRowRenderer::load() { ++record_->loads; }

void FakeWebRowRenderer::park() { ++record_->parks; }

void FakeWebRowRenderer::stop(std::function<void()> drained) {
    record_->stopped = true;
    if (!drainAtOnce_) {
        record_->drained = std::move(drained);
        return;
    }
    // The drained action may destroy this renderer and its record_ member; the local copy keeps
    // the record reachable afterwards.
    const std::shared_ptr<FakeRendererRecord> record = record_;
    drained();
    // Still inside stop(): the renderer must not have been destroyed by its own action.
    record->destroyedInsideStop = record->destroyed;
}

WebRowRendererFactory FakeRendererFleet::factory() {
    // Captures the fleet, which must outlive the factory. drainAtOnce is read at each creation, so
    // changing it affects only later renderers.
    return [this](const WebRenderTarget& target) {
        auto record = std::make_shared<FakeRendererRecord>();
        record->target = target;
        made_.push_back(record);
        return std::make_unique<FakeWebRowRenderer>(record, drainAtOnce);
    };
}

std::vector<QString> FakeRendererFleet::live() const {
    std::vector<QString> addresses;
    for (const auto& record : made_)
        if (!record->stopped) addresses.push_back(record->target.urlString);
    return addresses;
}

std::shared_ptr<FakeRendererRecord> FakeRendererFleet::lastFor(const QString& address) const {
    // Searching from the back finds the newest record, stopped or not, by its current address.
    const auto found = std::find_if(made_.rbegin(), made_.rend(),
                                    [&address](const auto& record) { return record->target.urlString == address; });
    return found == made_.rend() ? nullptr : *found;
}

}  // namespace orvelo::test

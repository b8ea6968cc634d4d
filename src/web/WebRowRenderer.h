#pragma once

// One web row's off-screen renderer as its coordinator drives it. The application's
// renders with the web engine (WebPageRenderer); tests drive the coordinator with their
// own. Main thread only.

#include <QString>

#include <functional>
#include <memory>

#include "web/WebRenderTarget.h"

namespace orvelo {

class WebRowRenderer {
public:
    virtual ~WebRowRenderer() = default;

    virtual QString rowKey() const = 0;
    virtual QString urlString() const = 0;
    // The row's address changed; the next load() loads the new one.
    virtual void setUrlString(const QString& address) = 0;
    // The next failed load waits the shortest delay again.
    virtual void resetRetries() = 0;

    // Makes the page's view and loads the page; nothing once started or stopped.
    virtual void start() = 0;
    // Loads the page at urlString() again.
    virtual void load() = 0;
    // The screens changed: keeps the page rendering wherever the screens now are.
    virtual void park() = 0;
    // Stops for good. `drained` runs once on the main thread after the row's last frame
    // has gone to the engine (at once when already stopped); the renderer is not to be
    // destroyed before, nor from inside `drained` itself.
    virtual void stop(std::function<void()> drained) = 0;

    // Why the page is held back from playing, for its row to show until the row is reloaded
    // or given a new address; empty while nothing is wrong.
    virtual QString pageProblem() const = 0;
    // `observer` runs each time pageProblem() changes.
    void observePageProblem(std::function<void()> observer) { pageProblemObserver_ = std::move(observer); }

protected:
    void pageProblemChanged() const {
        if (pageProblemObserver_) pageProblemObserver_();
    }

private:
    std::function<void()> pageProblemObserver_;
};

using WebRowRendererFactory = std::function<std::unique_ptr<WebRowRenderer>(const WebRenderTarget&)>;

}  // namespace orvelo

#pragma once

// A web-page sheet that notes the targets it was opened for and closes only when told.

#include "mainwindow/playlist/WebPageEditModifier.h"

#include <utility>
#include <vector>

namespace orvelo::test {

class RecordingWebPageSheet final : public WebPageEditPresenter {
public:
    void present(const WebPageEditTarget& target, const WebPageCommit& onCommit,
                 std::function<void()> closed) override {
        opened.push_back(target);
        commit = onCommit;
        close = std::move(closed);
    }
    void dismiss() override {
        ++dismissals;
        if (close) std::exchange(close, nullptr)();
    }

    std::vector<WebPageEditTarget> opened;
    WebPageCommit commit;
    std::function<void()> close;
    int dismissals = 0;
};

}  // namespace orvelo::test

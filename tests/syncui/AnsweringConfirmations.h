#pragma once

// Confirmations a test answers in the operator's place, when it says so.

#include "ui/ConfirmationPresenter.h"

#include <functional>
#include <utility>
#include <vector>

namespace orvelo::test {

class AnsweringConfirmations final : public ConfirmationPresenter {
public:
    void confirm(const ConfirmationRequest& request, std::function<void(bool)> done) override {
        requests.push_back(request);
        pending_ = std::move(done);
    }
    // Answers the open question; false when none is open.
    bool answer(bool confirmed) {
        if (!pending_) return false;
        std::exchange(pending_, nullptr)(confirmed);
        return true;
    }

    std::vector<ConfirmationRequest> requests;

private:
    std::function<void(bool)> pending_;
};

}  // namespace orvelo::test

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
        pending = std::move(done);
    }
    // Answers the open question; false when none is open.
    bool answer(bool confirmed) {
        if (!pending) return false;
        std::exchange(pending, nullptr)(confirmed);
        return true;
    }

    std::vector<ConfirmationRequest> requests;
    std::function<void(bool)> pending;
};

}  // namespace orvelo::test

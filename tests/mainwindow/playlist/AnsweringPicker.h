/*
 * Records each request and holds its callback until answer() hands over a result, so a test
 * decides when a picker closes.
 */
#pragma once

// A file picker that the test answers in the operator's place.

#include "mainwindow/playlist/FilePicker.h"

#include <vector>

namespace orvelo::test {

class AnsweringPicker final : public FilePicker {
public:
    void pickFiles(const FilePickerRequest& request, std::function<void(FilePickerResult)> done) override {
        requests.push_back(request);
        pending_ = std::move(done);
    }
    bool isOpen() const { return bool(pending_); }
    void answer(FilePickerResult result) {
        // Moving the callback out and clearing the member first lets the callback open a new
        // picker without its own callback being wiped afterwards.
        auto done = std::move(pending_);
        pending_ = nullptr;
        done(std::move(result));
    }

    std::vector<FilePickerRequest> requests;

private:
    std::function<void(FilePickerResult)> pending_;
};

}  // namespace orvelo::test

#pragma once

// A file chooser a test answers in the operator's place, when it says so.

#include "ui/FileChooser.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvelo::test {

class AnsweringChooser final : public FileChooser {
public:
    void chooseFileToOpen(const FileChooserRequest& request,
                          std::function<void(std::optional<QString> path)> done) override {
        requests.push_back(request);
        pending = std::move(done);
    }
    void answer(std::optional<QString> path) { std::exchange(pending, nullptr)(std::move(path)); }

    std::vector<FileChooserRequest> requests;
    std::function<void(std::optional<QString>)> pending;
};

}  // namespace orvelo::test

#pragma once

// Asking the operator to confirm a destructive step, behind a small interface that tests
// answer in the operator's place.

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

namespace orvelo {

struct ConfirmationRequest {
    QString title;
    QString message;      // none shown when empty
    QString confirmText;  // the destructive button
};

class ConfirmationPresenter {
public:
    virtual ~ConfirmationPresenter() = default;
    // Returns at once; done runs later on the main thread exactly once, true for the
    // destructive button, false for "Cancel" or any other way of closing.
    virtual void confirm(const ConfirmationRequest& request, std::function<void(bool confirmed)> done) = 0;
};

// A window-modal message box over the window, opened with open() so nothing waits on it.
class DialogConfirmationPresenter final : public ConfirmationPresenter {
public:
    explicit DialogConfirmationPresenter(QWidget* window) : window_(window) {}
    void confirm(const ConfirmationRequest& request, std::function<void(bool confirmed)> done) override;
    // The open dialog, if any (tests and screenshots).
    QMessageBox* openDialog() const { return open_.data(); }

private:
    QWidget* window_;
    QPointer<QMessageBox> open_;
};

}  // namespace orvelo

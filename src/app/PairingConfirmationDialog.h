#pragma once

// The operator's say in a pairing as a dialog: the peer's name and the six-digit code to
// compare with the one the peer shows, opened without blocking.

#include "sync/engine/SyncPairingPresenter.h"

#include <QPointer>

#include <memory>

class QMessageBox;
class QWidget;

namespace orvelo {

class PairingConfirmationDialog final : public SyncPairingPresenter {
public:
    // Over the main window when given one, else a window of its own.
    explicit PairingConfirmationDialog(QWidget* window = nullptr);
    ~PairingConfirmationDialog() override;
    // The window the next question opens over (the main window, once it is built).
    void setWindow(QWidget* window);

    // A question asked while another stands replaces it; the first goes unanswered.
    void ask(const SyncPairingQuestion& question, Answer answer) override;
    void withdraw() override;

    // The open dialog, if any (tests and screenshots).
    QMessageBox* openDialog() const;

private:
    QPointer<QWidget> window_;
    QPointer<QMessageBox> open_;
    // The open question's answer, shared with its dialog; emptied when withdrawn.
    std::shared_ptr<Answer> pending_;
};

}  // namespace orvelo

/*
 * Shows one pairing question at a time and passes the operator's choice to its answer callback at
 * most once. The callback sits in a shared holder that both this object and the dialog's finished
 * handler reach. Withdrawing empties the holder before closing the box, so the handler that the
 * closing sets off finds nothing to call. A new question and the destructor both go through that
 * same path.
 */
#include "app/PairingConfirmationDialog.h"

#include "syncui/PairingCodeText.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvelo {

PairingConfirmationDialog::PairingConfirmationDialog(QWidget* window) : window_(window) {}

void PairingConfirmationDialog::setWindow(QWidget* window) { window_ = window; }

QMessageBox* PairingConfirmationDialog::openDialog() const { return open_.data(); }

PairingConfirmationDialog::~PairingConfirmationDialog() { withdraw(); }

void PairingConfirmationDialog::ask(const SyncPairingQuestion& question, Answer answer) {
    withdraw();

    const QString title = QStringLiteral("Pair with %1?").arg(question.peerName);
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(title);
    // The peer's name comes from the network: shown as text, never as markup.
    box->setTextFormat(Qt::RichText);
    const QString replaces = question.replacesUnreadablePairing
                                 ? QStringLiteral(
                                       "<p>This machine's pairing file cannot be read: pairing replaces "
                                       "it.</p>")
                                 : QString();
    // The four values are filled in by one arg() call, so a "%3" inside a peer's name stays as it
    // is and is not replaced by the code.
    box->setText(QStringLiteral("<p><b>%1</b></p><p>Check that %2 shows the same code, then pair.</p>"
                                "<p style=\"font-size: 30pt; font-weight: 600;\">%3</p>%4")
                     .arg(title.toHtmlEscaped(), question.peerName.toHtmlEscaped(),
                          groupedPairingCode(question.code).toHtmlEscaped(), replaces));
    QPushButton* pairButton = box->addButton(QStringLiteral("Pair"), QMessageBox::AcceptRole);
    QPushButton* declineButton = box->addButton(QStringLiteral("Decline"), QMessageBox::RejectRole);
    // Enter and Escape both decline, so pairing takes a deliberate choice of the other button.
    box->setDefaultButton(declineButton);
    box->setEscapeButton(declineButton);

    // finished fires once however the box closes (a button, Escape, the window's close).
    pending_ = std::make_shared<Answer>(std::move(answer));
    QObject::connect(box, &QMessageBox::finished, box, [box, pairButton, pending = pending_] {
        // The holder is emptied before the answer runs, so an answer that asks or withdraws again
        // cannot be called a second time.
        if (*pending) std::exchange(*pending, nullptr)(box->clickedButton() == pairButton);
    });
    open_ = box;
    box->open();
}

void PairingConfirmationDialog::withdraw() {
    // Emptying the shared holder, not just dropping this pointer, is what silences the dialog,
    // which has its own reference to it.
    if (pending_) *std::exchange(pending_, nullptr) = nullptr;
    if (QMessageBox* box = open_.data()) {
        // Cleared before close(), so openDialog() no longer returns a box that is on its way out.
        open_.clear();
        box->close();
    }
}

}  // namespace orvelo

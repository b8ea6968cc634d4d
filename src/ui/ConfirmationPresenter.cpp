/*
 * Builds a message box that deletes itself on closing and turns its finished signal into one yes
 * or no for the caller. The shared callback is emptied before it is called, so it cannot run
 * twice.
 */
#include "ui/ConfirmationPresenter.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace orvelo {

void DialogConfirmationPresenter::confirm(const ConfirmationRequest& request, std::function<void(bool)> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(request.title);
    box->setInformativeText(request.message);
    QPushButton* confirmButton = box->addButton(request.confirmText, QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both land on Cancel, so a stray key cannot confirm.
    box->setDefaultButton(cancelButton);
    box->setEscapeButton(cancelButton);
    // finished fires once, whichever way the box closes.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    QObject::connect(box, &QMessageBox::finished, box, [box, confirmButton, answer] {
        if (*answer) std::exchange(*answer, nullptr)(box->clickedButton() == confirmButton);
    });
    // Guarded pointer: it goes null once the box deletes itself.
    open_ = box;
    box->open();
}

}  // namespace orvelo

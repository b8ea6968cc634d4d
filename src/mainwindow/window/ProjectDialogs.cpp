/*
 * Shows the project questions as Qt widgets and turns each outcome into one answer. The open panel
 * and the save-changes question return at once and answer through a callback, deleting themselves
 * on close; the two quit dialogs live on the stack and block until answered. Closing a dialog
 * without a choice counts as cancelling.
 */
#include "mainwindow/window/ProjectDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace orvelo {

void FileDialogPresenter::chooseProjectToOpen(std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(parent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setObjectName(QStringLiteral("projectOpenDialog"));
    dialog->setWindowTitle(QStringLiteral("Open Project"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Only the current extension: a legacy project opens from the recent list or the file manager.
    dialog->setNameFilter(QStringLiteral("ORVELO project (*.%1)").arg(ProjectManager::fileExtension));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Both handlers share this one reply, and the first to run takes it out before calling it. The
    // finished signal also follows a chosen file, and without the exchange it would add a second,
    // empty answer.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto reply = std::exchange(*answer, nullptr)) reply(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
        if (auto reply = std::exchange(*answer, nullptr)) reply(std::nullopt);
    });
    dialog->open();
}

void FileDialogPresenter::askToSaveChanges(const QString& message, const QString& informativeText,
                                           std::function<void(SaveChangesChoice)> done) {
    auto* box = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::NoButton, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("saveChangesConfirmation"));
    // The message contains the project name, which plain text shows literally even if it looks
    // like markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(informativeText);
    QPushButton* save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    // The box is both sender and context, so the handler goes with it and the captured button
    // pointers stay valid while it runs. A box closed without a button falls to the last branch
    // and answers cancel.
    QObject::connect(box, &QMessageBox::finished, box, [box, save, discard, done = std::move(done)](int) {
        const QAbstractButton* clicked = box->clickedButton();
        if (clicked == save)
            done(SaveChangesChoice::save);
        else if (clicked == discard)
            done(SaveChangesChoice::dontSave);
        else
            done(SaveChangesChoice::cancel);
    });
    box->open();
}

QuitChoice FileDialogPresenter::askToSaveBeforeQuit(const QString& message, const QString& informativeText) {
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("quitConfirmation"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    QPushButton* save = box.addButton(QStringLiteral("Save and Quit"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Quit Without Saving"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Blocks in a nested event loop, so other events are still handled while the question is up.
    box.exec();
    if (box.clickedButton() == save) return QuitChoice::saveAndQuit;
    if (box.clickedButton() == discard) return QuitChoice::quitWithoutSaving;
    return QuitChoice::cancel;
}

std::optional<QString> FileDialogPresenter::chooseQuitSaveLocation(const ProjectSavePanelRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList patterns;
    // Builds one pattern per extension, joined by spaces: extensions "a" and "b" give "*.a *.b"
    // inside a single filter.
    for (const QString& extension : request.allowedExtensions) patterns << QStringLiteral("*.") + extension;
    dialog.setNameFilter(QStringLiteral("ORVELO project (%1)").arg(patterns.join(QLatin1Char(' '))));
    // A name typed without a suffix gets the first allowed extension, so the order of that list
    // matters; value(0) yields an empty suffix for an empty list where first() would not be
    // allowed.
    dialog.setDefaultSuffix(request.allowedExtensions.value(0));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(request.proposedFileName);
    // The selection is tested as well as the result, since first() needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace orvelo

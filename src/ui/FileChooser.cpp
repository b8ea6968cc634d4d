/*
 * Turns a request into a Qt file dialog that deletes itself on closing, and its finished signal
 * into one reply. The callback is shared with the signal's handler and emptied before it is
 * called, so a repeated signal finds nothing to answer.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <utility>

namespace orvelo {

namespace {

// The message goes under the rows of Qt's own dialog; a desktop's native one has no room for it.
void showMessage(QFileDialog& dialog, const QString& message) {
    if (message.isEmpty()) return;
    // Must come before the layout is asked for: Qt's own dialog has one to extend.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Without a grid the message is left out and the dialog still works.
    if (!grid) return;
    auto* label = new QLabel(message, &dialog);
    label->setWordWrap(true);
    // Rows count from zero, so rowCount() is the first free row; the label spans every column.
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void DialogFileChooser::chooseFileToOpen(const FileChooserRequest& request,
                                         std::function<void(std::optional<QString> path)> done) {
    auto* dialog = new QFileDialog(parent_, request.title, request.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(request.folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ShowDirsOnly, request.folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    showMessage(*dialog, request.message);
    // Answered once, whichever way the dialog ends.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer) return;
        const QStringList files = dialog->selectedFiles();
        const auto reply = std::exchange(*answer, nullptr);
        // Accepting with nothing selected is answered like a cancel.
        reply(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
    });
    dialog->open();
}

}  // namespace orvelo

#include "ui/FileChooser.h"

#include <QFileDialog>

#include <memory>
#include <utility>

namespace orvelo {

void DialogFileChooser::chooseFileToOpen(const FileChooserRequest& request,
                                         std::function<void(std::optional<QString> path)> done) {
    auto* dialog = new QFileDialog(parent_, request.title, request.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    // Answered once, whichever way the dialog ends.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer) return;
        const QStringList files = dialog->selectedFiles();
        const auto reply = std::exchange(*answer, nullptr);
        reply(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
    });
    dialog->open();
}

}  // namespace orvelo

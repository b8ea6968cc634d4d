#include "mainwindow/playlist/FilePicker.h"

#include <QFileDialog>

namespace orvelo {

void DialogFilePicker::pickFiles(const FilePickerRequest& request, std::function<void(FilePickerResult)> done) {
    auto* dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(request.message);
    dialog->setNameFilters(request.nameFilters);
    // Answered once: by the accepted files, or by an empty list when the dialog closes otherwise.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
        if (*answered) return;
        *answered = true;
        done(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>());
    });
    dialog->open();
}

}  // namespace orvelo

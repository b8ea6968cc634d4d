/*
 * Builds the callable that the project manager uses as its save panel. Each call fills a new
 * QFileDialog from the request, shows it and returns at once; the answer comes later through done.
 * Two dialog signals compete to give that answer, and a shared holder lets only the first one
 * through.
 */
#include "mainwindow/ProjectSaveDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace orvelo {

ProjectSavePanel projectSaveDialog(QWidget* parent) {
    // The parent pointer is kept for later calls, so a parent widget must outlive the returned
    // callable.
    return [parent](const ProjectSavePanelRequest& request, std::function<void(std::optional<QString>)> done) {
        auto* dialog = new QFileDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Qt's own dialog: the same texts and layout on every desktop.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setObjectName(QStringLiteral("projectSaveDialog"));
        dialog->setWindowTitle(request.title);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        QStringList patterns;
        for (const QString& extension : request.allowedExtensions) patterns << QStringLiteral("*.") + extension;
        dialog->setNameFilter(QStringLiteral("ORVELO project (%1)").arg(patterns.join(QLatin1Char(' '))));
        // Qt adds this suffix to a name typed without one; value(0) gives an empty string when the
        // list is empty, where indexing would fail.
        dialog->setDefaultSuffix(request.allowedExtensions.value(0));
        // Projects are saved to Documents unless the operator goes elsewhere.
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dialog->selectFile(request.proposedFileName);
        dialog->setLabelText(QFileDialog::FileName, request.nameFieldLabel);
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
        // Relies on the grid layout of Qt's own dialog; with any other layout the message is left
        // out.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* message = new QLabel(request.message, dialog);
            message->setObjectName(QStringLiteral("projectSaveMessage"));
            // rowCount() is the first free row, and a column span of -1 reaches the right edge.
            grid->addWidget(message, grid->rowCount(), 0, 1, -1);
        }
        auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
        // The exchange empties the holder before replying, so finished finds nothing left to call.
        // A chosen path counts only if this signal arrives before finished.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(path);
        });
        QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(std::nullopt);
        });
        dialog->show();
    };
}

}  // namespace orvelo

#include "mainwindow/playlist/RelocationDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <utility>

#include "log/Log.h"
#include "model/PlaylistManager.h"

namespace orvelo {

RelocationPresenter relocationDialog(QWidget* parent) {
    return [parent](const RelocationRequest& request, std::function<void(std::optional<QString>)> done) {
        auto* dialog = new QFileDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setObjectName(QStringLiteral("relocationDialog"));
        dialog->setWindowTitle(request.title);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDirectory(request.startFolder);
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* message = new QLabel(request.message, dialog);
            message->setObjectName(QStringLiteral("relocationMessage"));
            grid->addWidget(message, grid->rowCount(), 0, 1, -1);
        }
        auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(path);
        });
        QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
            if (auto reply = std::exchange(*answer, nullptr)) reply(std::nullopt);
        });
        dialog->open();
    };
}

void relocateClip(const PlaylistManager& playlist, const RelocationPresenter& presenter, int index,
                  std::function<void()> then) {
    if (!playlist.namesRow(index)) return;
    const PlaylistItem& row = playlist.items()[index];
    RelocationRequest request{
        QStringLiteral("Locate ") + row.displayName,
        QStringLiteral("Pick the file to re-grant access. The system may revoke read access after a drive remount."),
        QStringLiteral("Use This File"), QFileInfo(row.filePath()).absolutePath()};
    presenter(request, [then = std::move(then)](std::optional<QString> path) {
        if (!path) return;
        log::line("RELOCATE", "Chosen file: " + path->toStdString());
        if (then) then();
    });
}

}  // namespace orvelo

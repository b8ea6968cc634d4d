/*
 * Shows and edits a single setting, the path of the local show folder. The buttons only write the
 * setting; its change signal then runs redraw(), so a path changed elsewhere appears by the same
 * route. The section keeps no path of its own, which leaves the setting as the one source for both
 * the text and the Clear button.
 */
#include "syncui/BackupMediaSection.h"

#include "settings/AppSettings.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/SettingsForm.h"
#include "syncui/BackupHealthRules.h"
#include "syncui/SyncPanelMeasures.h"
#include "ui/FileChooser.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

BackupMediaSection::BackupMediaSection(const BackupPageServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* folder = new QWidget;
    QHBoxLayout* folderLayout = rowLayout(folder, kFormRowSpacing);
    path_ = new MiddleElidedLabel(folder);
    path_->setObjectName(QStringLiteral("localShowFolder"));
    scaledFont(path_, TextStyle::caption, FontDesign::monospaced);
    path_->setForegroundRole(QPalette::PlaceholderText);
    auto* choose = new QPushButton(QStringLiteral("Choose…"), folder);
    choose->setObjectName(QStringLiteral("chooseShowFolder"));
    connect(choose, &QPushButton::clicked, this, &BackupMediaSection::chooseShowFolder);
    clear_ = new QPushButton(QStringLiteral("Clear"), folder);
    clear_->setObjectName(QStringLiteral("clearShowFolder"));
    // Captures the address of the settings object itself, not of the copied struct:
    // services_.settings is a reference, so the pointer does not depend on this section.
    connect(clear_, &QPushButton::clicked, this,
            [settings = &services_.settings] { settings->syncShowFolderPath.set(QString()); });
    folderLayout->addWidget(path_, 1);
    folderLayout->addWidget(choose);
    folderLayout->addWidget(clear_);
    // The path takes the row's room; the label stays on the left of it.
    QWidget* row = labelledRow(QStringLiteral("Local show folder"), folder, this);
    // The cast is unchecked: it relies on labelledRow() giving the row a QHBoxLayout with the
    // folder widget as a direct item, as setStretchFactor() does not search nested layouts.
    static_cast<QHBoxLayout*>(row->layout())->setStretchFactor(folder, 1);
    layout->addWidget(row);

    layout->addWidget(captionText(
        QStringLiteral("Where the show media lives on this machine. With nothing set, each clip is looked up at the "
                       "Primary's path with the user folder swapped for this machine's, then auto-discovered when the "
                       "Primary's copies land. Set it by hand only if that fails (e.g. media on a volume the desktop "
                       "search doesn't index)."),
        this));

    connect(&services_.settings.syncShowFolderPath, &SettingBase::changed, this, &BackupMediaSection::redraw);
    redraw();
}

// An empty path is the unset state: the label then explains what happens without a folder, and
// Clear disappears because there is nothing to remove.
void BackupMediaSection::redraw() {
    const QString& path = services_.settings.syncShowFolderPath.value();
    path_->setText(localShowFolderText(path));
    clear_->setVisible(!path.isEmpty());
}

void BackupMediaSection::chooseShowFolder() {
    FileChooserRequest request;
    request.title = QStringLiteral("Choose the show media folder");
    request.folder = true;
    request.message = QStringLiteral(
        "Files copied from the Primary are placed at the same paths they have there. Choosing the folder grants "
        "access.");
    // The chooser answers later; the section may be gone by then.
    services_.folderChooser.chooseFileToOpen(request, [settings = &services_.settings](std::optional<QString> path) {
        // An absent or empty answer leaves the stored folder as it was, so within this section
        // only Clear can unset it. Writing the setting is enough; if the section still exists, the
        // change signal redraws it.
        if (path && !path->isEmpty()) settings->syncShowFolderPath.set(*path);
    });
}

}  // namespace orvelo

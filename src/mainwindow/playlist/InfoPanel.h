#pragma once

// The information panel below the playlist: the badge row of one selected clip, the title
// line that collapses the panel (remembered across launches), and the view the selection
// asks for: one clip, several rows, a folder, or a placeholder. It follows the selection,
// not the clip in the player, and redraws once per turn of the event loop after a change.

#include "mainwindow/playlist/InfoPanelRules.h"
#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "ui/EditableNameField.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvelo {

class DesktopServices;
class InfoBadge;

class InfoPanel final : public QWidget {
    Q_OBJECT
public:
    // editWebPage opens the web-page sheet for a row (unset: the pencil is disabled as not
    // available yet).
    InfoPanel(PlaylistColumnServices services, DesktopServices& desktop,
              std::function<void(const PlaylistItem&)> editWebPage, QWidget* parent = nullptr);
    ~InfoPanel() override;

    // What the URL row's pencil does; the column's editing sets it once it exists.
    void setEditWebPage(std::function<void(const PlaylistItem&)> editWebPage);

    // The Backup's report per row id (UUID text): its file is there (true) or missing (false).
    void setBackupPresence(QHash<QString, bool> presence);

    // Redraws now instead of on the next turn of the event loop.
    void refresh();

    InfoPanelView shownView() const { return shownView_; }
    QPushButton* titleButton() const { return titleButton_; }
    QWidget* badgeRow() const { return badgeRow_; }
    QWidget* chosenView() const { return chosenView_; }
    EditableNameField* nameField() const { return nameField_; }

private:
    QWidget* buildTitleLine();
    void scheduleRefresh();
    void rebuildBadges();
    void rebuildChosenView();
    void updateTitleLine();
    EditableNameField* editableNameField(const PlaylistItem& row, QWidget* parent);

    PlaylistColumnServices services_;
    DesktopServices& desktop_;
    std::function<void(const PlaylistItem&)> editWebPage_;
    QHash<QString, bool> backupPresence_;
    bool refreshPending_ = false;
    InfoPanelView shownView_ = InfoPanelView::none;

    QVBoxLayout* stack_ = nullptr;
    QWidget* badgeRow_ = nullptr;
    QPushButton* titleButton_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* chosenView_ = nullptr;
    QPointer<EditableNameField> nameField_;
};

}  // namespace orvelo

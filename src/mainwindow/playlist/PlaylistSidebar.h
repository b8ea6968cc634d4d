#pragma once

// The playlist column: a header with the title, the open project's name (with "*" while
// it has unsaved changes) and the "Add Files", "Add Folder" and "Clear" buttons; below it
// the list, or the empty state while the playlist has no rows; the background menu of
// both, which adds files, a folder or a web page; and the column's drop target for the
// file manager's files, tinted blue while a drag hovers over it. Under the list sits the
// information panel of the selection.

#include "mainwindow/playlist/PlaylistColumnServices.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace orvelo {

class DesktopServices;
class EmptyPlaylistView;
class FilePicker;
class InfoPanel;
class PlaylistImport;
class PlaylistList;
class PlaylistListController;

class PlaylistSidebar final : public QWidget {
    Q_OBJECT
public:
    // Without desktop services the panel reaches the session's desktop.
    PlaylistSidebar(PlaylistColumnServices services, FilePicker& picker, QWidget* parent = nullptr,
                    DesktopServices* desktop = nullptr);
    ~PlaylistSidebar() override;

    PlaylistListController& controller() const { return *controller_; }
    PlaylistImport& import() const { return *import_; }
    PlaylistList* list() const { return list_; }
    EmptyPlaylistView* emptyView() const { return emptyView_; }
    InfoPanel* infoPanel() const { return infoPanel_; }
    QLabel* projectLabel() const { return projectLabel_; }
    QPushButton* addFilesButton() const { return addFiles_; }
    QPushButton* addFolderButton() const { return addFolder_; }
    QPushButton* clearButton() const { return clear_; }
    bool isShowingEmptyState() const;
    // The menu of the list's background and of the empty state.
    QMenu* createAreaContextMenu(QWidget* parent);
    // The window's web-page sheet answers the view state's target; until it does, the area
    // menu's "Add Web Page…" is disabled as not available yet.
    void setWebPageSheetAvailable(bool available) { webPageSheet_ = available; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    void addFolder();
    // Opens the web-page sheet to add a row at the end of the playlist.
    void beginAddWebPage();
    void showAreaContextMenu(QWidget* origin, const QPoint& position);
    void updateProjectName();
    void updateContent();

    PlaylistColumnServices services_;
    PlaylistListController* controller_;
    PlaylistImport* import_;
    QLabel* projectLabel_ = nullptr;
    QPushButton* addFiles_ = nullptr;
    QPushButton* addFolder_ = nullptr;
    QPushButton* clear_ = nullptr;
    QStackedWidget* content_ = nullptr;
    std::unique_ptr<DesktopServices> ownDesktop_;
    QWidget* listPage_ = nullptr;
    PlaylistList* list_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
    EmptyPlaylistView* emptyView_ = nullptr;
    QWidget* dropTint_ = nullptr;
    bool webPageSheet_ = false;
};

}  // namespace orvelo

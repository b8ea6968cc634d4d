#pragma once

// The three views the information panel chooses between below its title: the folder view,
// the multi-selection view and the single-clip view (rows, thumbnail and location row).
// They only show texts worked out by ClipInfoText and InfoPanelRules and forward clicks.

#include "model/PlaylistItem.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvelo {

class ClipThumbnailView;
class EditableNameField;
class PlaylistViewState;

// What the views' controls do; the panel supplies them.
struct InfoViewActions {
    std::function<EditableNameField*(const PlaylistItem& row, QWidget* parent)> nameField;
    std::function<void(const PlaylistItem& row)> editWebPage;
    std::function<void(const PlaylistItem& row)> openInBrowser;
    std::function<void(const PlaylistItem& row)> revealFile;
};

QWidget* placeholderView(QWidget* parent);
QWidget* folderView(const PlaylistItem& folder, qsizetype memberCount, const InfoViewActions& actions, QWidget* parent);
QWidget* multiSelectionView(const QList<PlaylistItem>& rows, QWidget* parent);

// One clip or web row. It measures its own width into the view state and shows the
// thumbnail only while that width is wide enough.
class SingleClipView final : public QWidget {
    Q_OBJECT
public:
    SingleClipView(const PlaylistItem& item, PlaylistViewState& state, const InfoViewActions& actions,
                   QWidget* parent = nullptr);
    ClipThumbnailView* thumbnail() const { return thumbnail_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildRowsBlock(const PlaylistItem& item, const InfoViewActions& actions);
    QWidget* buildLocationRow(const PlaylistItem& item, const InfoViewActions& actions);
    void updateThumbnailVisibility();

    PlaylistViewState& state_;
    ClipThumbnailView* thumbnail_ = nullptr;
};

}  // namespace orvelo

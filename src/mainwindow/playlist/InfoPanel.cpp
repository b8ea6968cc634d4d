/*
 * Keeps the panel in step with the playlist, the player and the view state. A watched signal only
 * queues a redraw; refresh() then reads the current state again and updates the title line, the
 * badges and the chosen view in that order. Badges and view are thrown away and rebuilt, except
 * while a name is being edited, when the view holding the draft may stay. The editing flag in the
 * view state mirrors the name field, so code that drops a field in mid-edit must clear it.
 */
#include "mainwindow/playlist/InfoPanel.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/ClipInfoViews.h"
#include "mainwindow/playlist/DefaultDisplayName.h"
#include "mainwindow/playlist/InfoPanelWidgets.h"
#include "mainwindow/playlist/RowLayout.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "ui/EditableNameField.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

namespace {

constexpr int kNameFieldMaximumWidth = 260;

// The row a view shows, so that an edit in progress survives a redraw of the same row.
std::optional<QUuid> shownRowId(const PlaylistManager& playlist, InfoPanelView view) {
    // The other views stand for no single row, so they give no id and a draft can never match
    // them.
    if (view != InfoPanelView::folder && view != InfoPanelView::singleClip) return std::nullopt;
    if (const auto row = playlist.selectedItem()) return row->id;
    return std::nullopt;
}

// Empties the layout but keeps the layout object for reuse. A layout item does not own its widget,
// so both are deleted; for a stretch widget() is null and that delete does nothing.
void deleteChildren(QWidget* parent) {
    while (QLayoutItem* item = parent->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

InfoPanel::InfoPanel(PlaylistColumnServices services, DesktopServices& desktop,
                     std::function<void(const PlaylistItem&)> editWebPage, QWidget* parent)
    : QWidget(parent), services_(services), desktop_(desktop), editWebPage_(std::move(editWebPage)) {
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, orveloSurface());
    setPalette(surface);

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(16, 12, 16, 12);
    stack_->setSpacing(8);
    badgeRow_ = new QWidget(this);
    auto* badges = new QHBoxLayout(badgeRow_);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(6);
    stack_->addWidget(badgeRow_);
    stack_->addWidget(buildTitleLine());
    stack_->addStretch(1);

    const auto redraw = [this] { scheduleRefresh(); };
    connect(&services_.playlist, &PlaylistManager::itemsChanged, this, redraw);
    connect(&services_.playlist, &PlaylistManager::selectedIndexChanged, this, redraw);
    connect(&services_.playlist, &PlaylistManager::selectedIndicesChanged, this, redraw);
    connect(&services_.player, &VideoPlayer::isFileLoadedChanged, this, redraw);
    connect(&services_.player, &VideoPlayer::fileInfoChanged, this, redraw);
    connect(&services_.state, &PlaylistViewState::clipInfoCollapsedChanged, this, redraw);
    // Called directly so the panel is complete when the constructor returns. It needs the badge
    // row and title line built above.
    refresh();
}

InfoPanel::~InfoPanel() {
    // A panel destroyed in mid-edit clears the flag here, or the view state would go on reporting
    // an edit that no longer exists.
    if (nameField_ && nameField_->isEditing()) services_.state.setIsEditingClipName(false);
}

void InfoPanel::setEditWebPage(std::function<void(const PlaylistItem&)> editWebPage) {
    editWebPage_ = std::move(editWebPage);
    scheduleRefresh();
}

void InfoPanel::setBackupPresence(QHash<QString, bool> presence) {
    backupPresence_ = std::move(presence);
    scheduleRefresh();
}

QWidget* InfoPanel::buildTitleLine() {
    titleButton_ = new QPushButton(this);
    titleButton_->setFlat(true);
    titleButton_->setFocusPolicy(Qt::NoFocus);
    titleButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    auto* line = new QHBoxLayout(titleButton_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* title = new ElidedLabel(QStringLiteral("Selected Clip Information"), Qt::ElideRight, titleButton_);
    scaledFont(title, TextStyle::headline);
    chevron_ = new QLabel(titleButton_);
    scaledFont(chevron_, TextStyle::caption);
    // The labels cover the button, so they let the mouse through; otherwise clicks on the text or
    // chevron would not reach it.
    for (QLabel* label : {static_cast<QLabel*>(title), chevron_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    line->addWidget(title, 1);
    line->addWidget(chevron_);
    // A push button sizes itself from its own text, which is empty here, and not from the layout
    // inside it, so the height is taken from the title label.
    titleButton_->setMinimumHeight(title->sizeHint().height());
    connect(titleButton_, &QPushButton::clicked, this,
            [this] { services_.state.setClipInfoCollapsed(!services_.state.clipInfoCollapsed()); });
    return titleButton_;
}

void InfoPanel::scheduleRefresh() {
    // Merges a burst of signals into one redraw: if one action changes both the rows and the
    // selection, the first signal queues refresh() and the later ones return here.
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &InfoPanel::refresh, Qt::QueuedConnection);
}

void InfoPanel::refresh() {
    // Cleared before the work, so a change signalled during the rebuild can queue another redraw
    // instead of being lost.
    refreshPending_ = false;
    updateTitleLine();
    rebuildBadges();
    rebuildChosenView();
}

void InfoPanel::updateTitleLine() {
    const bool collapsed = services_.state.clipInfoCollapsed();
    const QString symbol = collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
    chevron_->setObjectName(symbol);
    // The icon's side is the height of the caption font, so the chevron grows with the interface
    // scale.
    const int side = chevron_->fontMetrics().height();
    chevron_->setPixmap(symbolIcon(symbol, rowcolor::secondary(), side).pixmap(side, side));
    titleButton_->setToolTip(collapsed ? QStringLiteral("Show clip info") : QStringLiteral("Hide clip info"));
}

void InfoPanel::rebuildBadges() {
    deleteChildren(badgeRow_);
    // The path is only asked for while a file is loaded, so with an empty player no row can match
    // it.
    const std::optional<QString> loadedPath =
        services_.player.isFileLoaded() ? services_.player.getCurrentFilePath() : std::nullopt;
    const auto badges = clipBadges(services_.playlist, loadedPath, backupPresence_);
    badgeRow_->setVisible(badges.has_value());
    if (!badges) return;

    auto* row = static_cast<QHBoxLayout*>(badgeRow_->layout());
    const auto addBadge = [&](const QString& name, InfoBadge* badge, TextStyle style,
                              std::optional<FontDesign> design) {
        badge->setObjectName(name);
        scaledFont(badge, style, design, QFont::DemiBold);
        row->addWidget(badge);
    };
    if (badges->loaded) {
        addBadge(QStringLiteral("loaded"),
                 new InfoBadge(QStringLiteral("LOADED"), orveloAccent(), BadgeShape::outline, 0.6, badgeRow_),
                 TextStyle::caption2, std::nullopt);
    }
    if (badges->onBackup) {
        const bool present = *badges->onBackup;
        addBadge(QStringLiteral("backup"),
                 new InfoBadge(present ? QStringLiteral("ON BACKUP") : QStringLiteral("NOT ON BACKUP"),
                               present ? rowcolor::green() : rowcolor::red(), BadgeShape::outline, 0.3, badgeRow_),
                 TextStyle::caption2, std::nullopt);
    }
    // The stretch pushes the index badge to the right edge, away from the status badges.
    // deleteChildren() removes it too, so each rebuild adds it again.
    row->addStretch(1);
    if (badges->index) {
        auto* index = new InfoBadge(*badges->index, rowcolor::secondary(), BadgeShape::capsule, 0.12, badgeRow_);
        index->setToolTip(QStringLiteral("OSC /load/index takes this number — folders don't count."));
        addBadge(QStringLiteral("index"), index, TextStyle::caption, FontDesign::monospaced);
    }
}

void InfoPanel::rebuildChosenView() {
    const InfoPanelView view = chooseInfoPanelView(services_.playlist, services_.state.clipInfoCollapsed());
    const auto rowId = shownRowId(services_.playlist, view);
    // The view kind alone is not enough to keep a draft: moving from one clip to another stays on
    // singleClip, but the id stored on the field no longer matches the selected row. The draft is
    // then dropped and the flag cleared by hand.
    if (nameField_ && nameField_->isEditing()) {
        // The operator's draft outlives redraws of the row it names; anything else drops it.
        if (view == shownView_ && rowId == shownRowId(services_.playlist, shownView_) &&
            nameField_->property("rowId").toUuid() == rowId) {
            return;
        }
        services_.state.setIsEditingClipName(false);
    }
    // Hidden at once so old and new views never show together. Deletion waits for the event loop,
    // so a refresh() reached from a handler inside the old view does not destroy it in mid-call.
    if (chosenView_) {
        chosenView_->hide();
        chosenView_->deleteLater();
        chosenView_ = nullptr;
    }
    // The old field lives until its deferred deletion, so the pointer would not become null by
    // itself yet. It must be reset before the new view is built, because building may set it
    // through editableNameField().
    nameField_ = nullptr;
    shownView_ = view;

    // The web page action stays null when no callback is set, which the view can tell apart from a
    // working one. The wrapper reads the member when called, so a view kept alive by a draft uses
    // the latest callback, and the inner check covers one unset since.
    const InfoViewActions actions{
        [this](const PlaylistItem& row, QWidget* parent) { return editableNameField(row, parent); },
        editWebPage_ ? std::function<void(const PlaylistItem&)>([this](const PlaylistItem& row) {
            if (editWebPage_) editWebPage_(row);
        })
                     : nullptr,
        [this](const PlaylistItem& row) { openInBrowser(desktop_, row); },
        [this](const PlaylistItem& row) { revealInFileManager(desktop_, row); },
    };
    switch (view) {
    case InfoPanelView::none: return;
    case InfoPanelView::placeholder: chosenView_ = placeholderView(this); break;
    case InfoPanelView::multiSelection:
        chosenView_ = multiSelectionView(services_.playlist.selectedItems(), this);
        break;
    // chooseInfoPanelView() answers folder or singleClip only when a row is selected, which is
    // what allows the dereferences in these two cases.
    case InfoPanelView::folder: {
        const PlaylistItem folder = *services_.playlist.selectedItem();
        chosenView_ = folderView(folder, services_.playlist.memberIndices(folder.id).size(), actions, this);
        break;
    }
    case InfoPanelView::singleClip:
        chosenView_ = new SingleClipView(*services_.playlist.selectedItem(), services_.state, actions, this);
        break;
    }
    // Slot 2 lies after the badge row (0) and the title line (1), and before the closing stretch,
    // which keeps the content at the top.
    stack_->insertWidget(2, chosenView_);
}

// Runs while a view is being built, through the actions passed to it, and registers the new field
// as the one whose draft rebuildChosenView() protects.
EditableNameField* InfoPanel::editableNameField(const PlaylistItem& row, QWidget* parent) {
    auto* field = new EditableNameField(row.displayName, defaultDisplayName(row), parent);
    field->setMaximumWidth(kNameFieldMaximumWidth);
    field->setProperty("rowId", row.id);
    connect(field, &EditableNameField::editingChanged, this, [this](bool editing) {
        services_.state.setIsEditingClipName(editing);
        // Redraws during the edit left the view as it was, so one is queued at the end to catch up
        // with what changed meanwhile.
        if (!editing) scheduleRefresh();
    });
    connect(field, &EditableNameField::commit, this,
            [this, row](const QString& text) { renameFromPanel(services_.playlist, services_.project, row, text); });
    nameField_ = field;
    return field;
}

}  // namespace orvelo

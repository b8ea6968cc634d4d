/*
 * Builds the playlist column and connects it to the services. Under a header with the project name
 * and the buttons, a stack shows either the list with its info panel or the view for an empty
 * playlist. Buttons, menus and drops pass their work to the import object, the playlist manager or
 * the shared view state, and the column redraws itself from the signals these send back. File
 * drags only set a flag in the view state, and the tint over the column follows that flag. The
 * constructor creates the parts in a fixed order, because later steps use earlier ones.
 */
#include "mainwindow/playlist/PlaylistSidebar.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/EmptyPlaylistView.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistImport.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/RowLayout.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "ui/InterfaceScaling.h"
#include "ui/NotAvailableYet.h"
#include "ui/Theme.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvelo {

namespace {

const QString kAddFolderHelp =
    QStringLiteral("Add a group — drag clips into it, or drop files from the file manager straight onto its row");

// A one-line text shortened in the middle; it is what gives way when the header is narrow.
class ProjectNameLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // A QLabel normally asks for the width of its text as its minimum. Zero lets the layout
    // squeeze this one while the height stays that of the font.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // Shortened at each paint to the width at hand, so text() keeps the full name and a wider
        // column shows more of it again.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// The blue wash over the column while files hover over it; lets every click through.
class DropTint final : public QWidget {
public:
    explicit DropTint(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden explicitly, since a child that is not would appear together with its parent.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor tint = rowcolor::blue();
        tint.setAlphaF(0.1f);
        QPainter(this).fillRect(rect(), tint);
    }
};

// Without a focus policy of NoFocus, a click on a header button could take the keyboard focus away
// from the widget that holds it.
QPushButton* headerButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaledControlSize(button, ControlSize::small);
    return button;
}

QFrame* horizontalLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

}  // namespace

PlaylistSidebar::PlaylistSidebar(PlaylistColumnServices services, FilePicker& picker, QWidget* parent,
                                 DesktopServices* desktop)
    : QWidget(parent), services_(services), controller_(new PlaylistListController(services, this)),
      import_(new PlaylistImport(services, picker, this)) {
    // A desktop service passed in stays the caller's property. Without one the column creates its
    // own and keeps it in ownDesktop_.
    if (!desktop) {
        ownDesktop_ = std::make_unique<SystemDesktopServices>();
        desktop = ownDesktop_.get();
    }
    // Without this, Qt would not deliver the drag and drop events handled below.
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, orveloSurface());
    setPalette(surface);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header's buttons connect to import_, so import_ has to exist by now; the initializer
    // list sees to that.
    layout->addWidget(buildHeader());
    layout->addWidget(horizontalLine(this));

    content_ = new QStackedWidget(this);
    listPage_ = new QWidget(content_);
    list_ = new PlaylistList(
        *controller_,
        [this](const QMimeData& data, const QUuid& folder) { return import_->handleDropIntoFolder(data, folder); },
        listPage_);
    infoPanel_ = new InfoPanel(services, *desktop, {}, listPage_);
    auto* listStack = new QVBoxLayout(listPage_);
    listStack->setContentsMargins(0, 0, 0, 0);
    listStack->setSpacing(0);
    // The stretch factor gives the list the height that the info panel leaves over.
    listStack->addWidget(list_, 1);
    listStack->addWidget(horizontalLine(listPage_));
    listStack->addWidget(infoPanel_);
    emptyView_ = new EmptyPlaylistView(content_);
    content_->addWidget(listPage_);
    content_->addWidget(emptyView_);
    layout->addWidget(content_, 1);

    // Each area reports the click in its own coordinates, so the area is captured along with the
    // position for the mapping to the screen.
    for (QWidget* area : {list_->canvas(), static_cast<QWidget*>(emptyView_)}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this,
                [this, area](const QPoint& position) { showAreaContextMenu(area, position); });
    }
    // The space under the rows is the list's viewport, whose events the scroll area handles
    // as its own: the list asks for the menu, at a place in the viewport's coordinates.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showAreaContextMenu(list_->viewport(), position); });

    // The tint is a direct child of the column and in no layout. It is raised whenever the flag
    // changes, so that it lies over the header and the content.
    dropTint_ = new DropTint(this);
    connect(&services_.state, &PlaylistViewState::dragOverChanged, this, [this] {
        dropTint_->setVisible(services_.state.dragOver());
        dropTint_->raise();
    });
    connect(&services_.playlist, &PlaylistManager::itemsChanged, this, &PlaylistSidebar::updateContent);
    connect(&services_.project, &ProjectManager::currentProjectChanged, this, &PlaylistSidebar::updateProjectName);
    connect(&services_.project, &ProjectManager::hasUnsavedChangesChanged, this, &PlaylistSidebar::updateProjectName);
    // The signals report changes only, so the first state is set by hand. Both calls need the
    // header and the content stack to be complete.
    updateProjectName();
    updateContent();
}

// Defined here, where the desktop service is a complete type, as deleting it through ownDesktop_
// requires.
PlaylistSidebar::~PlaylistSidebar() = default;

// Also sets projectLabel_ and the button members, which updateProjectName() and updateContent()
// use without a null check, so it has to run before them.
QWidget* PlaylistSidebar::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);

    auto* title = new QLabel(QStringLiteral("Playlist"), header);
    scaledFont(title, TextStyle::headline, std::nullopt, QFont::DemiBold);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(title);

    projectLabel_ = new ProjectNameLabel(header);
    scaledFont(projectLabel_, TextStyle::caption);
    QPalette secondary = projectLabel_->palette();
    secondary.setColor(QPalette::WindowText, rowcolor::secondary());
    projectLabel_->setPalette(secondary);
    // Its ideal width when there is room; it alone gives way when the column is narrow.
    projectLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(projectLabel_);
    // Takes up the spare width, which keeps the buttons at the right edge.
    row->addStretch(1);

    addFiles_ = headerButton(QStringLiteral("Add Files"), header);
    connect(addFiles_, &QPushButton::clicked, import_, &PlaylistImport::presentAddFilesPanel);
    addFolder_ = headerButton(QStringLiteral("Add Folder"), header);
    addFolder_->setToolTip(kAddFolderHelp);
    connect(addFolder_, &QPushButton::clicked, this, &PlaylistSidebar::addFolder);
    clear_ = headerButton(QStringLiteral("Clear"), header);
    // Only asks for the confirmation; nothing is removed here.
    connect(clear_, &QPushButton::clicked, this, [this] { services_.state.setShowingClearConfirmation(true); });
    row->addWidget(addFiles_);
    row->addWidget(addFolder_);
    row->addWidget(clear_);
    return header;
}

void PlaylistSidebar::addFolder() {
    services_.playlist.addFolder();
    services_.project.setHasUnsavedChanges(true);
}

// Builds the menu without showing it; the given parent owns it until it is deleted. It is built
// anew for each request, so a change of webPageSheet_ shows the next time it opens.
QMenu* PlaylistSidebar::createAreaContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Add Files…"), import_, &PlaylistImport::presentAddFilesPanel);
    menu->addAction(QStringLiteral("Add Folder"), this, &PlaylistSidebar::addFolder);
    QAction* addWebPage = menu->addAction(QStringLiteral("Add Web Page…"), this, &PlaylistSidebar::beginAddWebPage);
    if (!webPageSheet_) markNotAvailableYet(*addWebPage);
    return menu;
}

// Only places an add target in the view state; no row is created here.
void PlaylistSidebar::beginAddWebPage() {
    WebPageEditTarget target;
    target.mode = WebPageEditTarget::Add{};
    services_.state.setWebPageEditTarget(std::move(target));
}

void PlaylistSidebar::showAreaContextMenu(QWidget* origin, const QPoint& position) {
    QMenu* menu = createAreaContextMenu(this);
    // popup() returns at once, so the menu has to outlive this call. Deleting it on close keeps
    // menus from piling up as children of the column.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(origin->mapToGlobal(position));
}

// A project named Show with unsaved changes reads "(Show*)". Without a name the label is hidden
// and its old text stays in place unseen.
void PlaylistSidebar::updateProjectName() {
    const auto& name = services_.project.currentProjectName();
    projectLabel_->setVisible(name.has_value());
    if (name) {
        projectLabel_->setText(QLatin1Char('(') + *name +
                               (services_.project.hasUnsavedChanges() ? QStringLiteral("*") : QString()) +
                               QLatin1Char(')'));
    }
}

// Runs after each itemsChanged, so adding the first row brings up the list and removing the last
// one brings back the empty view. Clear is enabled only while there are rows.
void PlaylistSidebar::updateContent() {
    const bool empty = services_.playlist.items().isEmpty();
    content_->setCurrentWidget(empty ? static_cast<QWidget*>(emptyView_) : listPage_);
    clear_->setEnabled(!empty);
}

bool PlaylistSidebar::isShowingEmptyState() const { return content_->currentWidget() == emptyView_; }

// The flag is set only for a drag that is accepted, because such a drag later brings the leave or
// drop event that clears it.
void PlaylistSidebar::dragEnterEvent(QDragEnterEvent* event) {
    if (!PlaylistImport::acceptsDrag(*event->mimeData())) return;
    event->acceptProposedAction();
    services_.state.setDragOver(true);
}

void PlaylistSidebar::dragLeaveEvent(QDragLeaveEvent*) { services_.state.setDragOver(false); }

void PlaylistSidebar::dropEvent(QDropEvent* event) {
    // Qt sends a drop in place of a leave event, so the flag has to be cleared here as well. Doing
    // it first removes the tint even when the import refuses the data.
    services_.state.setDragOver(false);
    if (import_->handleDrop(*event->mimeData())) event->acceptProposedAction();
}

void PlaylistSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the tint, so it has to be fitted to the column by hand at each resize.
    dropTint_->setGeometry(rect());
}

}  // namespace orvelo

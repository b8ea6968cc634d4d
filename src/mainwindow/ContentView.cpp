#include "mainwindow/ContentView.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/SidebarWidth.h"
#include "mainwindow/playlist/ConfirmationPresenter.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/FilePicker.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/SidebarDividerDrag.h"
#include "mainwindow/playlist/SplitDivider.h"
#include "mainwindow/window/ErrorAlert.h"
#include "mainwindow/window/WindowController.h"
#include "player/AJAFramePreviewView.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvelo {
namespace {
constexpr double kMinimumWidth = 1150.0;
// Deliberately less than 1150 × 1.25 (1437.5).
constexpr double kMinimumWidthEnlarged = 1293.75;
constexpr int kMinimumHeight = 520;
constexpr int kPreviewColumnMinimumWidth = 700;
constexpr int kPreviewColumnMargin = 16;
}  // namespace

ContentView::ContentView(AppSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setAutoFillBackground(true);
    connect(&settings_.uiFontScale, &SettingBase::changed, this, &ContentView::applyScale);
    applyScale();
}

ContentView::~ContentView() = default;

QSize ContentView::minimumContentSize(double scale) {
    const double width = scale == 1.0 ? kMinimumWidth : kMinimumWidthEnlarged;
    return {int(std::ceil(width)), kMinimumHeight};
}

void ContentView::applyScale() {
    const UIFontScale scale = settings_.uiFontScale.value();
    appFontScale(this, scale);
    setMinimumSize(minimumContentSize(scaleFactor(scale)));
    applySidebarWidth();
}

void ContentView::installPlaylistView(WindowController& controller) {
    if (controller_) return;
    controller_ = &controller;
    const PlaylistColumnServices services = controller.columnServices();
    filePicker_ = std::make_unique<DialogFilePicker>();
    confirmations_ = std::make_unique<DialogConfirmationPresenter>(this);
    desktop_ = std::make_unique<SystemDesktopServices>();
    // The editing parts come before any row, since rows take their drag callbacks when built.
    sidebar_ = new PlaylistSidebar(services, *filePicker_, this, desktop_.get());
    editing_ = new PlaylistEditing(services, *sidebar_, *confirmations_, *desktop_, {}, this);
    dividerDrag_ = std::make_unique<SidebarDividerDrag>(controller.state(), settings_);
    divider_ = new SplitDivider(
        *dividerDrag_, [this] { return double(width()); }, this);

    auto* row = static_cast<QHBoxLayout*>(layout());
    row->addWidget(sidebar_);
    row->addWidget(divider_);
    row->addWidget(buildPreviewColumn(controller), 1);
    errorAlert_ = new ErrorAlert(controller.state(), controller.player(), this);
    connect(&controller.state(), &PlaylistViewState::storedSidebarWidthChanged, this, &ContentView::applySidebarWidth);
    applySidebarWidth();
}

QWidget* ContentView::buildPreviewColumn(WindowController& controller) {
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("previewColumn"));
    column->setMinimumWidth(kPreviewColumnMinimumWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPreviewColumnMargin, kPreviewColumnMargin, kPreviewColumnMargin, kPreviewColumnMargin);
    const VideoPlayer& player = controller.player();
    preview_ = new AJAFramePreviewView(controller.previewMetrics(), player.previewFrameSource(),
                                       controller.playlist().currentIndex(), column);
    connect(&controller.playlist(), &PlaylistManager::currentIndexChanged, preview_, [this, &controller] {
        preview_->updateNSView(controller.player().previewFrameSource(), controller.player().fileInfo().frameRate,
                               controller.playlist().currentIndex());
    });
    layout->addWidget(preview_, 1);
    layout->addWidget(buildLowerPanels());
    return column;
}

QWidget* ContentView::buildLowerPanels() {
    auto* panels = new QWidget(this);
    panels->setObjectName(QStringLiteral("lowerPanels"));
    return panels;
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySidebarWidth();
}

void ContentView::applySidebarWidth() {
    if (!sidebar_) return;
    sidebar_->setFixedWidth(int(std::lround(
        effectiveSidebarWidth(width(), controller_->state().storedSidebarWidth(), settings_.uiFontScale.value()))));
}

}  // namespace orvelo

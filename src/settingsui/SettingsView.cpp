#include "settingsui/SettingsView.h"

#include "settings/AppSettings.h"
#include "settingsui/SettingsSidebarRow.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelo {
namespace {
constexpr int kSidebarWidth = 190;
constexpr int kSidebarTopSpace = 28;
// Panels that focus a field as they come up have done so by then.
constexpr int kFocusClearDelayMs = 50;
}  // namespace

SettingsView::SettingsView(SettingsNavigation& navigation, AppSettings& settings, SettingsPanels panels,
                           QWidget* parent)
    : QWidget(parent), navigation_(navigation), settings_(settings), panels_(std::move(panels)) {
    // Ctrl+W closes the Settings window, as it closes any window but the main one.
    auto* close = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 38);"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSidebar());
    layout->addWidget(divider);
    layout->addWidget(makeDetailPane(), 1);
    setMinimumSize(kMinimumSize);
    resize(kIdealSize);
    // The content itself holds the keyboard focus while no field should.
    setFocusPolicy(Qt::ClickFocus);

    connect(&navigation_, &SettingsNavigation::requestedTabChanged, this, [this] {
        // A request made while the window is closed waits until it is shown.
        if (isVisible()) takeRequest();
    });
    connect(&settings_.uiFontScale, &SettingBase::changed, this,
            [this] { appFontScale(this, settings_.uiFontScale.value()); });
    appFontScale(this, settings_.uiFontScale.value());
    showSelectedPanel();
}

QWidget* SettingsView::makeSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAutoFillBackground(true);
    QPalette palette = sidebar->palette();
    palette.setColor(QPalette::Window, orveloSurface());
    sidebar->setPalette(palette);
    auto* rows = new QVBoxLayout(sidebar);
    rows->setContentsMargins(8, 0, 8, 12);
    rows->setSpacing(2);
    rows->addSpacing(kSidebarTopSpace);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        auto* row = new SettingsSidebarRow(tab, sidebar);
        connect(row, &SettingsSidebarRow::clicked, this, [this, tab] { select(tab); });
        rows->addWidget(row);
        rows_.append(row);
    }
    rows->addStretch();
    return sidebar;
}

QWidget* SettingsView::makeDetailPane() {
    auto* content = new QWidget;
    pageLayout_ = new QVBoxLayout(content);
    pageLayout_->setContentsMargins(20, 20, 20, 20);
    pageLayout_->setSpacing(12);
    pageTitle_ = new QLabel(content);
    pageTitle_->setContentsMargins(0, 0, 0, 4);
    scaledFont(pageTitle_, TextStyle::title2, std::nullopt, QFont::DemiBold);
    pageLayout_->addWidget(pageTitle_);
    pageLayout_->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

void SettingsView::select(SettingsTab tab) {
    if (tab == selection_) return;
    selection_ = tab;
    showSelectedPanel();
}

void SettingsView::showSelectedPanel() {
    for (SettingsSidebarRow* row : rows_) row->setChecked(row->tab() == selection_);
    pageTitle_->setText(title(selection_));
    // A panel is made anew each time its tab is chosen. The old one may be running the
    // click that asked for this tab, so it goes once that click is over.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = panels_.make(selection_, pageTitle_->parentWidget());
    if (!page_) return;
    // A widget made after the window's scale was set does not take the window's font with
    // the application's style sheet propagation on: the panel follows the scale itself.
    scaledFont(page_, TextStyle::body);
    pageLayout_->insertWidget(1, page_);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeRequest();
    clearInitialFocus();
    QTimer::singleShot(kFocusClearDelayMs, this, &SettingsView::clearInitialFocus);
}

void SettingsView::clearInitialFocus() {
    if (isVisible()) setFocus(Qt::OtherFocusReason);
}

void SettingsView::takeRequest() {
    const std::optional<SettingsTab> tab = navigation_.requestedTab();
    if (!tab) return;
    // A finer request (a Help sub-tab, a Timecode section) is the chosen tab's panel's to take.
    select(*tab);
    navigation_.setRequestedTab(std::nullopt);
}

}  // namespace orvelo

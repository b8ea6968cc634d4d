#include "settingsui/SettingsView.h"

#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvelo {
namespace {
constexpr int kSidebarWidth = 190;
}

SettingsView::SettingsView(SettingsNavigation& navigation, AppSettings& settings, const RemoteControlServices& remote,
                           QWidget* parent)
    : QWidget(parent), navigation_(navigation), settings_(settings), remote_(remote) {
    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, orveloSurface());
    sidebar->setPalette(sidebarPalette);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(8, 28, 8, 12);
    sidebarLayout->setSpacing(2);
    for (const SettingsTab tab : kAllSettingsTabs) {
        auto* button = new QPushButton(title(tab), sidebar);
        button->setCheckable(true);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, [this, tab] { select(tab); });
        sidebarLayout->addWidget(button);
        tabButtons_.append(button);
    }
    sidebarLayout->addStretch();
    sidebar->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border-radius: 6px; border: none; }"
                       "QPushButton:checked { color: %1; background-color: rgba(10, 132, 255, 46); }")
            .arg(orveloAccent().name()));

    auto* page = new QWidget;
    auto* pageLayout = pageLayout_ = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->setSpacing(12);
    pageTitle_ = new QLabel(page);
    scaledFont(pageTitle_, TextStyle::title2, std::nullopt, QFont::DemiBold);
    pageLayout->addWidget(pageTitle_);
    pageLayout->addStretch();
    auto* detail = new QScrollArea(this);
    detail->setWidgetResizable(true);
    detail->setFrameShape(QFrame::NoFrame);
    detail->setWidget(page);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    layout->addWidget(detail, 1);
    setMinimumSize(760, 540);
    resize(820, 620);

    connect(&navigation_, &SettingsNavigation::requestedTabChanged, this, &SettingsView::takeRequest);
    connect(&settings_.uiFontScale, &SettingBase::changed, this, &SettingsView::applyScale);
    applyScale();
    select(selection_);
}

void SettingsView::select(SettingsTab tab) {
    selection_ = tab;
    for (int index = 0; index < tabButtons_.size(); ++index)
        tabButtons_[index]->setChecked(kAllSettingsTabs[index] == tab);
    pageTitle_->setText(title(tab));
    // A page is made anew each time its tab is shown. The old one may be running the click
    // that asked for this tab, so it goes once that click is over.
    if (page_) {
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    if (tab == SettingsTab::osc) {
        page_ = new OSCSettingsPanel(settings_, navigation_, remote_);
        pageLayout_->insertWidget(1, page_);
    }
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeRequest();
}

void SettingsView::takeRequest() {
    const auto tab = navigation_.requestedTab();
    if (!tab) return;
    if (*tab == SettingsTab::help && navigation_.requestedHelpSubTab()) {
        helpSubTab_ = navigation_.requestedHelpSubTab();
        navigation_.setRequestedHelpSubTab(std::nullopt);
    }
    if (*tab == SettingsTab::timecode && navigation_.requestedTimecodeSection()) {
        timecodeSection_ = navigation_.requestedTimecodeSection();
        navigation_.setRequestedTimecodeSection(std::nullopt);
    }
    select(*tab);
    navigation_.setRequestedTab(std::nullopt);
}

void SettingsView::applyScale() { appFontScale(this, settings_.uiFontScale.value()); }

}  // namespace orvelo

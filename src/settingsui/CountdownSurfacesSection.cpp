/*
 * Lets the user choose where the countdown appears and keeps the rows in step with the settings.
 * Control runs in a circle: a choice stores a setting, the setting's changed signal calls
 * redraw(), and redraw() fills the pickers and the format control from the stored values. For
 * those controls the circle ends there, because their handlers listen to signals that Qt sends for
 * a user's action and not for a change made by code.
 */
#include "settingsui/CountdownSurfacesSection.h"

#include "countdown/CountdownBMDOutput.h"
#include "settings/AppSettings.h"
#include "settingsui/CountdownPanelRules.h"
#include "settingsui/SegmentedControl.h"
#include "settingsui/SettingControls.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"
#include "ui/ScreenProvider.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {

// The settings to follow are collected here, once, as direct children of the AppSettings object.
// One created later, or parented deeper, would not cause a redraw.
CountdownSurfacesSection::CountdownSurfacesSection(const CountdownSurfacesServices& services, QWidget* parent)
    : QWidget(parent), settings_(services.settings), screens_(services.screens), outputs_(services.outputs),
      deckLink_(services.deckLink) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        settingToggle(QStringLiteral("Floating window (always on top)"), settings_.countdownFloatingEnabled, this));
    layout->addWidget(
        settingToggle(QStringLiteral("Full screen on a display"), settings_.countdownDisplayEnabled, this));
    // Stays enabled while full screen is off: the display can be chosen first.
    displayPicker_ = settingsPicker(QStringLiteral("displayPicker"), this);
    QFormLayout* displayForm = naturalWidthForm();
    displayForm->addRow(QStringLiteral("Display"), displayPicker_);
    layout->addLayout(displayForm);
    layout->addWidget(settingToggle(QStringLiteral("DeckLink connector"), settings_.countdownBMDEnabled, this));

    // One parent for the device, format and error rows, so that redraw() can show or hide them
    // together.
    deckLinkRows_ = new QWidget(this);
    deckLinkRows_->setObjectName(QStringLiteral("deckLinkRows"));
    auto* deckLinkLayout = new QVBoxLayout(deckLinkRows_);
    deckLinkLayout->setContentsMargins(0, 0, 0, 0);
    QFormLayout* deckLinkForm = naturalWidthForm();
    deckLinkPicker_ = settingsPicker(QStringLiteral("deckLinkPicker"), deckLinkRows_);
    deckLinkForm->addRow(QStringLiteral("DeckLink output"), deckLinkPicker_);
    // The ids double as the stored flag: the click handler stores id != 0, and redraw() checks
    // button 1 for true and button 0 for false.
    deckLinkFormat_ =
        new SegmentedControl({{0, QStringLiteral("1080p29.97")}, {1, QStringLiteral("1080p59.94")}}, deckLinkRows_);
    deckLinkFormat_->setObjectName(QStringLiteral("deckLinkFormat"));
    deckLinkForm->addRow(QStringLiteral("Format"), deckLinkFormat_);
    deckLinkLayout->addLayout(deckLinkForm);
    deckLinkError_ = new QLabel(deckLinkRows_);
    deckLinkError_->setObjectName(QStringLiteral("deckLinkError"));
    deckLinkError_->setWordWrap(true);
    scaledFont(deckLinkError_, TextStyle::caption);
    QPalette errorColours = deckLinkError_->palette();
    errorColours.setColor(QPalette::WindowText, failureRed());
    deckLinkError_->setPalette(errorColours);
    deckLinkLayout->addWidget(deckLinkError_);
    layout->addWidget(deckLinkRows_);

    // activated comes for a user's pick and not when redraw() refills the list.
    // currentIndexChanged would also store whatever row a refill happened to select.
    connect(displayPicker_, &QComboBox::activated, this,
            [this] { settings_.countdownDisplayID.set(displayPicker_->currentData().toLongLong()); });
    connect(deckLinkPicker_, &QComboBox::activated, this,
            [this] { settings_.countdownBMDSubDevice.set(deckLinkPicker_->currentData().toString()); });
    connect(&deckLinkFormat_->group(), &QButtonGroup::idClicked, this,
            [this](int use5994) { settings_.countdownBMDUse5994.set(use5994 != 0); });
    // Any change of a setting redraws, as the view it stands for is redrawn.
    for (SettingBase* setting : settings_.findChildren<SettingBase*>(Qt::FindDirectChildrenOnly))
        connect(setting, &SettingBase::changed, this, &CountdownSurfacesSection::redraw);
    redraw();
}

void CountdownSurfacesSection::redraw() {
    // Read once and left out of both lists. With screens 1 and 2 and the programme on "display:2",
    // the display picker offers "Not selected" and screen 1.
    const QString programme = settings_.selectedOutputStableID.value();
    showEntries(*displayPicker_, countdownDisplayEntries(countdownDisplays(screens_.connectedScreens(), programme)),
                settings_.countdownDisplayID.value());

    const bool deckLink = settings_.countdownBMDEnabled.value();
    deckLinkRows_->setVisible(deckLink);
    // Leaves before the engine is asked for its outputs. The hidden rows keep their old contents
    // until the switch is turned on, which changes a setting and so comes back here.
    if (!deckLink) return;
    // Without an outputs function the list is empty, and the picker is left with its "None" row.
    const QList<OutputTarget> outputs = outputs_ ? outputs_() : QList<OutputTarget>();
    showEntries(*deckLinkPicker_, countdownBMDDeviceEntries(countdownBMDDevices(outputs, programme)),
                settings_.countdownBMDSubDevice.value());
    deckLinkFormat_->group().button(settings_.countdownBMDUse5994.value() ? 1 : 0)->setChecked(true);
    deckLinkError_->setText(deckLink_.lastError());
    // Hidden when there is no failure, so that an empty label takes no room under the format row.
    deckLinkError_->setVisible(!deckLink_.lastError().isEmpty());
}

}  // namespace orvelo

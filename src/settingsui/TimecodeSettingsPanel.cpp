/*
 * Builds four timecode output sections from shared helpers and keeps them in step with the
 * settings and the attached device. For each section startForm creates the box, the add helpers
 * put controls in it and finishForm closes it with a footer; the widgets are remembered in forms_.
 * A control writes straight to its setting, whose changed signal runs redraw, and redraw brings
 * the toggles, pickers, badges and footers up to date. A request for one section is taken when the
 * page appears or while it is visible, and ends in a scroll to that section's box.
 */
#include "settingsui/TimecodeSettingsPanel.h"

#include "core/AppTime.h"
#include "settings/AppSettings.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/TimecodeLevelRow.h"
#include "settingsui/TimecodeSettingsRules.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <chrono>
#include <initializer_list>
#include <optional>

namespace orvelo {
namespace {

constexpr int kFormSpacing = 8;

}  // namespace

TimecodeSettingsPanel::TimecodeSettingsPanel(AppSettings& settings, SettingsNavigation& navigation,
                                             std::unique_ptr<SettingsScrollProxy> scrollProxy, QWidget* parent)
    : QWidget(parent), settings_(settings), navigation_(navigation), scrollProxy_(std::move(scrollProxy)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFormSpacing);
    // All four sections must be built before the loop below, because at() throws for a missing
    // one. The order of these calls does not set the order on the page; kTimecodeSectionOrder
    // does.
    buildSDIATC();
    buildAnalogLTCBNC();
    buildXLRLTC();
    buildSDIHANCLTC();
    for (const TimecodeSection section : kTimecodeSectionOrder) layout->addWidget(forms_.at(section).box);
    layout->addStretch();

    // The two level settings are left out: each TimecodeLevelRow listens to its own, and nothing
    // in redraw depends on them.
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.embedSDITimecode, &settings_.sdiTimecodeAbsoluteMode, &settings_.analogLTCAbsoluteMode,
             &settings_.xlrLtcEnabled, &settings_.xlrLtcChannel, &settings_.xlrLtcRelativeMode, &settings_.outputLTC,
             &settings_.ltcChannel, &settings_.ltcAbsoluteMode})
        connect(setting, &SettingBase::changed, this, &TimecodeSettingsPanel::redraw);
    connect(&navigation_, &SettingsNavigation::deviceCapabilitiesChanged, this, &TimecodeSettingsPanel::redraw);
    connect(&navigation_, &SettingsNavigation::requestedTimecodeSectionChanged, this, [this] {
        // Before the page appears, its appearance takes the request.
        if (isVisible()) takeRequest();
    });
    // Gives the controls their first state; until this runs, the footers are blank and no picker
    // has been given its entries.
    redraw();
}

// Defined here, where SettingsScrollProxy is a complete type, as deleting it through the
// unique_ptr requires.
TimecodeSettingsPanel::~TimecodeSettingsPanel() = default;

QGroupBox* TimecodeSettingsPanel::form(TimecodeSection section) const { return forms_.at(section).box; }

TimecodeSettingsPanel::Form& TimecodeSettingsPanel::startForm(TimecodeSection section) {
    // Creates the section's entry on first use. Start a section only once: a second call would
    // replace the box and badge pointers that redraw works through.
    Form& form = forms_[section];
    // No header text is passed, because the title goes into a row of its own together with the
    // badge.
    form.box = settingsSection({}, this);
    form.box->setObjectName(rawValue(section));
    const BadgedHeader header = badgedHeader(sectionTitle(section), form.box);
    form.badge = header.badge;
    sectionColumn(form.box)->addWidget(header.row);
    return form;
}

void TimecodeSettingsPanel::addToggle(Form& form, const QString& text, Setting<bool>& setting) {
    form.toggle = new QCheckBox(text, form.box);
    form.toggle->setObjectName(QStringLiteral("outputToggle"));
    // Stays null in a section without a toggle, which redraw takes to mean that the output is on.
    form.outputOn = &setting;
    sectionColumn(form.box)->addWidget(form.toggle);
    // clicked comes from the user and not from setChecked, so redraw cannot write to the setting.
    // The captured reference names the setting itself, not the parameter, so it remains valid
    // after this function returns for as long as the setting lives.
    connect(form.toggle, &QCheckBox::clicked, this, [&setting](bool on) { setting.set(on); });
}

// Adds a labelled picker whose item data holds values of the setting's type T. A choice is stored
// through activated; the way back is a closure kept in pickerRedraws_, which redraw calls to show
// the stored value.
template <typename T>
void TimecodeSettingsPanel::addPicker(Form& form, const QString& label, const char* name,
                                      std::vector<PickerEntry> entries, Setting<T>& setting) {
    // The first picker of a section creates the form layout and later ones share it, so their
    // labels line up. The layout takes its place in the column at that moment, which puts it under
    // a toggle added earlier.
    if (!form.pickers) {
        form.pickers = new QFormLayout;
        // Pickers keep their natural width, as in a grouped form, instead of spanning the page.
        form.pickers->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        sectionColumn(form.box)->addLayout(form.pickers);
    }
    auto* picker = new QComboBox(form.box);
    picker->setObjectName(QString::fromLatin1(name));
    scaledFont(picker, TextStyle::body);
    form.pickers->addRow(label, picker);
    // addRow makes the label itself, so it is fetched back here; label and picker are then enabled
    // and disabled together.
    form.rows << form.pickers->labelForField(picker) << picker;
    // activated is emitted for a user's choice only, so filling the picker or selecting an entry
    // from code stores nothing.
    connect(picker, &QComboBox::activated, this,
            [picker, &setting] { setting.set(picker->currentData().template value<T>()); });
    // The closure owns its entries, as they outlive this call. The picker belongs to the section's
    // box and so lives as long as the panel's other widgets.
    pickerRedraws_.append([picker, entries = std::move(entries), &setting] {
        showEntries(*picker, entries, QVariant::fromValue(setting.value()));
    });
}

void TimecodeSettingsPanel::addLevel(Form& form, const QString& label, Setting<double>& setting) {
    auto* row = new TimecodeLevelRow(label, setting, form.box);
    sectionColumn(form.box)->addWidget(row);
    // Listed with the pickers, so that the level is disabled along with them.
    form.rows << row;
}

void TimecodeSettingsPanel::finishForm(Form& form) {
    // Comes last so that the footer stands under the controls. redraw uses the footer without a
    // null check, so every started form must be finished before the first redraw.
    form.footer = captionText({}, form.box);
    form.footer->setObjectName(QStringLiteral("footer"));
    sectionColumn(form.box)->addWidget(form.footer);
}

void TimecodeSettingsPanel::buildSDIATC() {
    Form& form = startForm(TimecodeSection::sdiATC);
    addToggle(form, QStringLiteral("Embed timecode in SDI signal (ATC / RP-188)"), settings_.embedSDITimecode);
    addPicker(form, QStringLiteral("Timecode source"), "timecodeSource", timecodeSourceEntries(),
              settings_.sdiTimecodeAbsoluteMode);
    finishForm(form);
}

void TimecodeSettingsPanel::buildAnalogLTCBNC() {
    // This section has no toggle, so its picker depends on the device's availability alone.
    Form& form = startForm(TimecodeSection::analogLTCBNC);
    addPicker(form, QStringLiteral("Timecode source"), "timecodeSource", timecodeSourceEntries(),
              settings_.analogLTCAbsoluteMode);
    finishForm(form);
}

void TimecodeSettingsPanel::buildXLRLTC() {
    Form& form = startForm(TimecodeSection::xlrLTC);
    addToggle(form, QStringLiteral("Output LTC on XLR breakout channel"), settings_.xlrLtcEnabled);
    addPicker(form, QStringLiteral("Breakout channel"), "channel", breakoutChannelEntries(), settings_.xlrLtcChannel);
    addPicker(form, QStringLiteral("Timecode source"), "timecodeSource", timecodeSourceEntries(),
              settings_.xlrLtcRelativeMode);
    addLevel(form, QStringLiteral("XLR LTC level"), settings_.xlrLtcLevelDB);
    finishForm(form);
}

void TimecodeSettingsPanel::buildSDIHANCLTC() {
    Form& form = startForm(TimecodeSection::sdiHANCLTC);
    addToggle(form, QStringLiteral("Output LTC on SDI HANC audio channel"), settings_.outputLTC);
    addPicker(form, QStringLiteral("LTC audio channel"), "channel", hancChannelEntries(), settings_.ltcChannel);
    addPicker(form, QStringLiteral("Timecode source"), "timecodeSource", timecodeSourceEntries(),
              settings_.ltcAbsoluteMode);
    addLevel(form, QStringLiteral("LTC level"), settings_.ltcLevelDB);
    finishForm(form);
}

void TimecodeSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window coming back from the window system is no new appearance of the page.
    if (event->spontaneous()) return;
    const std::optional<TimecodeSection> section = navigation_.requestedTimecodeSection();
    if (!section) return;
    // Cleared as soon as it is read, so that one request leads to one scroll even if the page is
    // shown again before the delay is over.
    navigation_.setRequestedTimecodeSection(std::nullopt);
    // Later, once the page is laid out in the window; the request is taken already.
    appScheduler().schedule(std::chrono::milliseconds(kAppearanceScrollDelayMs),
                            [panel = QPointer<TimecodeSettingsPanel>(this), section = *section] {
                                // The panel may be deleted during the delay, for instance when
                                // another tab is chosen; the QPointer is then null and nothing
                                // scrolls.
                                if (panel) panel->scrollProxy_->scrollTo(*panel->form(section));
                            });
}

// Serves a request that arrives while the page is visible. The page is laid out by then, so it
// scrolls at once, without the delay that showEvent needs.
void TimecodeSettingsPanel::takeRequest() {
    const std::optional<TimecodeSection> section = navigation_.requestedTimecodeSection();
    if (!section) return;
    navigation_.setRequestedTimecodeSection(std::nullopt);
    scrollProxy_->scrollTo(*form(*section));
}

// Recomputes every section on any change instead of tracking which one is affected, so it must
// stay free of writes to the settings: a write would signal a change and start it again.
void TimecodeSettingsPanel::redraw() {
    const TimecodeCapabilities capabilities = TimecodeCapabilities::of(navigation_);
    for (auto& [section, form] : forms_) {
        const bool available = sectionAvailable(section, capabilities);
        // A section without a toggle counts as on. One with a toggle follows the stored setting,
        // not the box, which is itself set from this value below.
        const bool outputOn = !form.outputOn || form.outputOn->value();
        const SectionEnabling enabling = sectionEnabling(available, outputOn);
        form.badge->setVisible(!available);
        form.footer->setText(sectionFooter(section, available, navigation_.attachedDeviceName()));
        if (form.toggle) {
            // Copying the setting into the box is not a user's action, so the box stays silent
            // meanwhile.
            const QSignalBlocker blocker(form.toggle);
            form.toggle->setChecked(outputOn);
            form.toggle->setEnabled(enabling.toggle);
        }
        for (QWidget* row : std::as_const(form.rows)) row->setEnabled(enabling.rows);
    }
    // The pickers' values are refreshed apart from the forms, since each closure already knows its
    // picker, entries and setting.
    for (const auto& redrawPicker : std::as_const(pickerRedraws_)) redrawPicker();
}

}  // namespace orvelo

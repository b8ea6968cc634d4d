/*
 * Builds the page's sections once, then keeps them in step with the settings through a single
 * path: a control's handler writes a setting, the setting's change signal runs redraw(), and
 * redraw() puts the stored values back into the widgets. Two snapshots feed the drawing besides
 * the settings: the listed outputs and the connectors of the selected DeckLink. Both are read when
 * the page is shown, targets before connectors, because the selection may be resolved from the
 * target list. Switching output under a loaded clip, or choosing a format the reference rejects,
 * leaves the setting untouched until a dialog is answered.
 */
#include "settingsui/OutputPanel.h"

#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/IdleContentRows.h"
#include "settingsui/SegmentedControl.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"
#include "ui/InterfaceScaling.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace orvelo {
namespace {

// The reference-lock check's answer when a reference of another rate family is connected.
constexpr int kReferenceOfAnotherFamily = 1;

const QString kKeyFillFooter = QStringLiteral(
    "When a loaded clip carries an alpha channel (ProRes 4444 with alpha, HEVC-with-alpha), the DeckLink's hardware "
    "keyer engages. <b>External</b>: the fill picture goes out the selected sub-device's first SDI connector and the "
    "key (alpha as a monochrome matte) goes out its paired second connector — genlock the card to your switcher's "
    "reference. To choose which physical BNCs carry Fill + Key on a Duo 2 / Quad 2 / 8K Pro, pick the sub-device "
    "under “Output to” above (its connector pairing is shown in Desktop Video Setup). <b>Internal</b>: the card "
    "composites the clip over its SDI input and outputs the mix. Opaque clips play normally either way. Takes full "
    "effect when a clip is (re)loaded. Keying runs 8-bit and at the clip's native format — Fixed Output scaling "
    "doesn't apply to keyed clips.");
// Shown in place of kKeyFillFooter while deviceSupportsKeying() is false, so it explains why the
// two keying controls are disabled.
const QString kNoKeyerFooter = QStringLiteral(
    "The attached DeckLink (or its current Desktop Video profile) doesn't support the selected keyer mode. Keying "
    "needs a card with a hardware keyer — e.g. DeckLink Duo 2 / Quad 2 / 8K Pro / 4K Extreme — and, for external "
    "keying, a sub-device with two SDI outputs. The card must also not be in Quad-Link SDI mode: the keyer needs its "
    "connectors as independent single-link outputs, so set the card to Single-Link in Blackmagic Desktop Video Setup "
    "for Key & Fill.");
const QString kFixedFooter = QStringLiteral(
    "Fixed Output: the card stays in the Format chosen above for both idle and playback. Clips of other formats "
    "currently display incorrectly — automatic spatial/rate conversion is planned. For now, only clips that already "
    "match the chosen format will look right in this mode.");
const QString kFollowFooter = QStringLiteral(
    "Follow Source: the card reconfigures to match each loaded clip's native format. The Format setting above is "
    "used for idle output only (when no clip is loaded). After a clip plays, the format follows that clip — "
    "clearing the playlist preserves the last-played format.");

// The two overloads let the builders append widgets and nested layouts alike. The layout overload
// needs the cast because QLayout itself has no addLayout(); the section's layout must therefore be
// a QVBoxLayout, which the cast does not check.
void addToSection(QGroupBox* section, QWidget* widget) { section->layout()->addWidget(widget); }
void addToSection(QGroupBox* section, QLayout* layout) {
    static_cast<QVBoxLayout*>(section->layout())->addLayout(layout);
}

}  // namespace

// The settings, navigation, chooser and confirmation objects are held by reference and must
// outlive the panel, while the two output callbacks are copied. peerParityRow is needed only while
// the first section is built, so it is not kept.
OutputPanel::OutputPanel(const OutputPanelServices& services, QWidget* parent)
    : QWidget(parent), settings_(services.settings), navigation_(services.navigation), chooser_(services.chooser),
      confirmations_(services.confirmations), outputs_(services.outputs),
      deckLinkOutputConnections_(services.deckLinkOutputConnections) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildOutputDevice(services.peerParityRow));
    layout->addWidget(buildSDIDevice());
    layout->addWidget(buildKeyAndFill());
    layout->addWidget(buildExternalDisplay());
    layout->addWidget(buildPower());
    // Takes up the spare height, so the sections stay packed at the top when redraw() hides some
    // of them.
    layout->addStretch();
    // The builders must have run before this point, since redraw() dereferences the widgets they
    // create. This first redraw() sees an empty target list, so the output picker stays disabled
    // until showEvent() has read the outputs.
    connectSettings();
    redraw();
}

QGroupBox* OutputPanel::buildOutputDevice(const std::function<QWidget*(QWidget*)>& peerParityRow) {
    QGroupBox* box = settingsSection(QStringLiteral("Output device"), this);
    auto* form = new QFormLayout;
    outputPicker_ = settingsPicker(QStringLiteral("outputPicker"), box);
    form->addRow(QStringLiteral("Output to"), outputPicker_);
    // An empty function means no row. The row is created with the section's box as its parent.
    if (peerParityRow) form->addRow(peerParityRow(box));
    addToSection(box, form);
    addToSection(box, captionText(QStringLiteral("Where ORVELO sends video — an AJA or Blackmagic SDI device, or any "
                                                 "external monitor connected to this computer. Device details and "
                                                 "re-scan live in Settings → Device."),
                                  box));
    // activated fires only when the user picks an entry, not when redraw() moves the picker, so
    // drawing cannot switch the output. The entry's data is the output's stable ID, which is what
    // the setting stores.
    connect(outputPicker_, &QComboBox::activated, this,
            [this] { chooseOutput(outputPicker_->currentData().toString()); });
    return box;
}

QGroupBox* OutputPanel::buildSDIDevice() {
    sdiSection_ = settingsSection(QStringLiteral("SDI device output"), this);
    sdiForm_ = new QFormLayout;

    // The button ids are the enum's integer values. The click handler casts an id back to
    // AJAOutputMode and redrawSDIDevice() looks the button up by the same number, so both depend
    // on this mapping.
    auto* segments = new SegmentedControl({{int(AJAOutputMode::followSource), QStringLiteral("Follow Source")},
                                           {int(AJAOutputMode::fixed), QStringLiteral("Fixed Output")}},
                                          sdiSection_);
    segments->setObjectName(QStringLiteral("outputMode"));
    outputMode_ = &segments->group();
    sdiForm_->addRow(QStringLiteral("Output Mode"), segments);

    formatPicker_ = settingsPicker(QStringLiteral("formatPicker"), sdiSection_);
    sdiForm_->addRow(QStringLiteral("Format"), formatPicker_);
    connectorPicker_ = settingsPicker(QStringLiteral("connectorPicker"), sdiSection_);
    sdiForm_->addRow(QStringLiteral("Output connector"), connectorPicker_);
    addToSection(sdiSection_, sdiForm_);
    // The external display section has its own copy of these rows, bound to the same settings, so
    // idle content chosen for one kind of output also applies to the other.
    addToSection(sdiSection_, new IdleContentRows(
                                  settings_, [this] { chooseIdleImage(); }, sdiSection_));
    // Created empty; redrawSDIDevice() fills in the text that fits the current mode.
    modeFooter_ = captionText({}, sdiSection_);
    modeFooter_->setObjectName(QStringLiteral("modeFooter"));
    addToSection(sdiSection_, modeFooter_);

    connect(outputMode_, &QButtonGroup::idClicked, this,
            [this](int mode) { settings_.outputMode.set(AJAOutputMode(mode)); });
    // The entry carries the format's raw string. A string that matches no format yields nothing
    // and the pick is ignored; otherwise chooseFormat() decides whether it may be stored at once.
    connect(formatPicker_, &QComboBox::activated, this, [this] {
        if (const auto format = fromRawValue<AJAOutputFormat>(formatPicker_->currentData().toString()))
            chooseFormat(*format);
    });
    connect(connectorPicker_, &QComboBox::activated, this,
            [this] { chooseConnector(connectorPicker_->currentData().toLongLong()); });
    return sdiSection_;
}

// The section gets an empty title because its heading is a row of its own, which has room for the
// badge that redrawKeyAndFill() shows when the device cannot key.
QGroupBox* OutputPanel::buildKeyAndFill() {
    keyFillSection_ = settingsSection({}, this);
    const BadgedHeader header = badgedHeader(QStringLiteral("Key & Fill"), keyFillSection_);
    keyFillBadge_ = header.badge;
    addToSection(keyFillSection_, header.row);
    // "&&": a single ampersand would be taken for a keyboard shortcut's marker.
    keyFillEnabled_ = new QCheckBox(QStringLiteral("Output Key && Fill for clips with alpha"), keyFillSection_);
    keyFillEnabled_->setObjectName(QStringLiteral("keyFillToggle"));
    addToSection(keyFillSection_, keyFillEnabled_);
    auto* form = new QFormLayout;
    keyerPicker_ = settingsPicker(QStringLiteral("keyerPicker"), keyFillSection_);
    // The data is the value of keyFillExternal itself: true for external, false for internal.
    // redrawKeyAndFill() finds the entry by that value, so the entries can be reordered without
    // touching the setting.
    keyerPicker_->addItem(QStringLiteral("External (Fill + Key on two SDI outputs)"), true);
    keyerPicker_->addItem(QStringLiteral("Internal (composite over SDI input)"), false);
    form->addRow(QStringLiteral("Keyer"), keyerPicker_);
    addToSection(keyFillSection_, form);
    keyFillFooter_ = captionText({}, keyFillSection_);
    keyFillFooter_->setObjectName(QStringLiteral("keyFillFooter"));
    // kKeyFillFooter marks its two keyer modes with bold tags, so the label has to read its text
    // as markup.
    keyFillFooter_->setTextFormat(Qt::RichText);
    addToSection(keyFillSection_, keyFillFooter_);

    connect(keyFillEnabled_, &QCheckBox::clicked, this, [this](bool on) { settings_.keyFillEnabled.set(on); });
    connect(keyerPicker_, &QComboBox::activated, this,
            [this] { settings_.keyFillExternal.set(keyerPicker_->currentData().toBool()); });
    return keyFillSection_;
}

QGroupBox* OutputPanel::buildExternalDisplay() {
    externalSection_ = settingsSection(QStringLiteral("External display output"), this);
    addToSection(externalSection_, new IdleContentRows(
                                       settings_, [this] { chooseIdleImage(); }, externalSection_));
    hideCursor_ = new QCheckBox(QStringLiteral("Hide mouse cursor over the program display"), externalSection_);
    addToSection(externalSection_, hideCursor_);
    addToSection(externalSection_,
                 captionText(QStringLiteral("Output goes to the selected external display at whatever resolution "
                                            "that monitor is set to in system settings → Displays — so there's no "
                                            "Format or Output Mode here. Each clip is letter-boxed (centered, aspect "
                                            "preserved) to fill the screen."),
                             externalSection_));
    // clicked reports the user's own action and is not emitted by setChecked(), so redraw() can
    // set the box without writing the setting back.
    connect(hideCursor_, &QCheckBox::clicked, this, [this](bool on) { settings_.hideCursorOnExternal.set(on); });
    return externalSection_;
}

QGroupBox* OutputPanel::buildPower() {
    QGroupBox* box = settingsSection(QStringLiteral("Power"), this);
    preventSleep_ = new QCheckBox(QStringLiteral("Prevent sleep and screensaver while ORVELO is open"), box);
    addToSection(box, preventSleep_);
    addToSection(box, captionText(QStringLiteral("Keeps the computer, display, and screensaver from activating for as "
                                                 "long as the app is running — so a show is never interrupted by the "
                                                 "machine dozing off."),
                                  box));
    connect(preventSleep_, &QCheckBox::clicked, this, [this](bool on) { settings_.preventSleep.set(on); });
    return box;
}

// Subscribes to the settings the page shows, whoever changes them. A change made by a control here
// comes back the same way, which is why the handlers do not redraw after a successful write.
void OutputPanel::connectSettings() {
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.outputMode, &settings_.defaultOutputFormat, &settings_.bmdOutputConnector,
             &settings_.keyFillEnabled, &settings_.keyFillExternal, &settings_.hideCursorOnExternal,
             &settings_.preventSleep})
        connect(setting, &SettingBase::changed, this, &OutputPanel::redraw);
    // Also when another part of the application (the peer's output settings) moves the output.
    connect(&settings_.selectedOutputStableID, &SettingBase::changed, this, [this] {
        // A choice made here reads the connectors itself, once the device is re-engaged.
        if (choosingOutput_)
            redraw();
        else
            refreshConnectors();
    });
    // Keying support comes from the navigation object and not from a setting, so it needs its own
    // signal for the badge, controls and footer to follow the device.
    connect(&navigation_, &SettingsNavigation::deviceCapabilitiesChanged, this, &OutputPanel::redraw);
}

void OutputPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The order matters: with no output stored, refreshConnectors() resolves the selection from
    // the list refreshTargets() has just read. The other way round, it would work from the
    // previous list, which is empty on the first showing.
    refreshTargets();
    refreshConnectors();
}

// Without an outputs callback the list is empty and the output picker is disabled. The connectors
// are left as they were, so a caller that needs both must also call refreshConnectors().
void OutputPanel::refreshTargets() {
    outputTargets_ = outputs_ ? outputs_() : QList<OutputTarget>();
    redraw();
}

void OutputPanel::refreshConnectors() {
    // Cleared first, so that a display, an AJA card or a DeckLink no longer listed ends up with no
    // connectors and does not keep those of the previous selection.
    bmdConnectors_.clear();
    const QString resolved = resolvedOutputSelection();
    if (isDeckLinkSelection(resolved) && outputs_) {
        // Asked afresh: the list shown may be older than the device now behind the identifier.
        for (const OutputTarget& target : outputs_()) {
            // The stable ID identifies the device, but the connections are queried by vendorIndex,
            // so the index must come from this fresh list. The vendor is checked too, because the
            // index is only meaningful as a DeckLink index here.
            if (target.vendor != OutputTargetVendor::blackmagic || target.stableID != resolved) continue;
            // A missing callback and unreadable details both become a mask of 0, which gives no
            // entries, and redrawSDIDevice() then hides the connector row.
            const std::optional<qint64> mask =
                deckLinkOutputConnections_ ? deckLinkOutputConnections_(target.vendorIndex) : std::nullopt;
            bmdConnectors_ = connectorEntries(mask.value_or(0));
            break;
        }
    }
    redraw();
}

// Works on the list last read by refreshTargets(), not on a fresh one. The namespace has to be
// spelled out because the member's name hides the free function of the same name;
// connectorSelection() does the same.
QString OutputPanel::resolvedOutputSelection() const {
    return orvelo::resolvedOutputSelection(settings_.selectedOutputStableID.value(), outputTargets_);
}

qint64 OutputPanel::connectorSelection() const {
    return orvelo::connectorSelection(settings_.bmdOutputConnector.value(), bmdConnectors_);
}

void OutputPanel::chooseOutput(const QString& stableID) {
    // Choosing the output already stored changes nothing, and re-engaging would drop the
    // loaded clip for no reason.
    if (stableID == settings_.selectedOutputStableID.value()) return;
    // A missing handler counts as no clip loaded, and the switch goes ahead without asking.
    if (!navigation_.clipOnOutputHandler || !navigation_.clipOnOutputHandler()) {
        switchOutput(stableID);
        return;
    }
    // The picker goes back to the output on air until the operator decides.
    redraw();
    // The answer may arrive after the page has been destroyed, so the callback holds a QPointer,
    // which turns null with the panel, and a copy of the ID. Declining needs no work because
    // nothing has been stored yet.
    confirmations_.confirm({QStringLiteral("Switch the program output?"),
                            QStringLiteral("A clip is loaded on the output. Switching unloads it and takes the "
                                           "program off air; the new output shows its idle picture."),
                            QStringLiteral("Switch Output")},
                           [panel = QPointer<OutputPanel>(this), stableID](bool confirmed) {
                               if (confirmed && panel) panel->switchOutput(stableID);
                           });
}

void OutputPanel::switchOutput(const QString& stableID) {
    // The flag is up only while set() runs, so the change signal it triggers merely redraws.
    // Without it the connectors would be read before the device had been re-engaged, and then
    // again below.
    choosingOutput_ = true;
    settings_.selectedOutputStableID.set(stableID);
    choosingOutput_ = false;
    if (navigation_.reEngageDeviceHandler) navigation_.reEngageDeviceHandler();
    refreshConnectors();
}

// With nothing stored (0) the picker already stands on the first connector present. Picking that
// same entry, say SDI with bit 1, still differs from 0, so it is stored explicitly and the device
// re-engaged.
void OutputPanel::chooseConnector(qint64 connectorBit) {
    if (connectorBit == settings_.bmdOutputConnector.value()) return;
    settings_.bmdOutputConnector.set(connectorBit);
    if (navigation_.reEngageDeviceHandler) navigation_.reEngageDeviceHandler();
}

// The handler receives the new format's frame rate and answers with a status and the reference's
// rate. Only the status for another rate family holds the format back; any other status, or no
// handler, stores it immediately. No re-engaging is requested here, unlike for outputs and
// connectors.
void OutputPanel::chooseFormat(AJAOutputFormat format) {
    if (format == settings_.defaultOutputFormat.value()) return;
    if (navigation_.referenceLockCheckHandler) {
        const auto [status, referenceFps] = navigation_.referenceLockCheckHandler(frameRate(format));
        if (status == kReferenceOfAnotherFamily) {
            askFreeRun(format, referenceFps);
            // The picker goes back to the stored format until the operator decides.
            redraw();
            return;
        }
    }
    settings_.defaultOutputFormat.set(format);
}

void OutputPanel::askFreeRun(AJAOutputFormat format, double referenceFps) {
    pendingFormat_ = format;
    pendingRefFps_ = referenceFps;
    // At most one question stands at a time: a newer format choice replaces the older dialog and
    // its pending format.
    if (freeRunConfirmation_) freeRunConfirmation_->deleteLater();
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("House sync can't lock this format"),
                                  QStringLiteral("House sync can't lock this format"), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("freeRunConfirmation"));
    alert->setInformativeText(freeRunMessage(pendingRefFps_, *pendingFormat_));
    QPushButton* useIt = alert->addButton(QStringLiteral("Use It — Free-Run"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so pressing Enter or Escape, or closing
    // the dialog, keeps the stored format. Free-running takes a deliberate click.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::buttonClicked, this, [this, useIt](QAbstractButton* clicked) {
        // The held format is stored as it is: the operator has accepted the free-run.
        if (clicked == useIt && pendingFormat_) settings_.defaultOutputFormat.set(*pendingFormat_);
    });
    // The QPointer becomes null by itself once the dialog is deleted on close, which is how
    // freeRunConfirmation() reports that nothing is shown. open() returns at once, so the answer
    // arrives through buttonClicked.
    freeRunConfirmation_ = alert;
    alert->open();
}

void OutputPanel::chooseIdleImage() {
    const FileChooserRequest request{
        .title = QStringLiteral("Choose an idle image"),
        .nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.bmp *.gif *.webp)")}};
    chooser_.chooseFileToOpen(request, [panel = QPointer<OutputPanel>(this)](std::optional<QString> path) {
        // The page may have been closed while the dialog was open.
        if (panel && path && !path->isEmpty()) panel->settings_.idleImagePath.set(*path);
    });
}

// Safe to call at any time after construction and as often as needed, since it reads the settings
// and snapshots and writes only to widgets.
void OutputPanel::redraw() {
    const QString stored = settings_.selectedOutputStableID.value();
    const QString resolved = resolvedOutputSelection();
    showEntries(*outputPicker_, outputPickerEntries(outputTargets_, stored), resolved);
    outputPicker_->setEnabled(!outputTargets_.isEmpty());

    const bool deckLink = isDeckLinkSelection(resolved);
    // The SDI and external display sections need the output to be listed, while key and fill goes
    // by the identifier's prefix alone. A stored "bmd:" output that is unplugged therefore hides
    // the SDI section but keeps the keying one visible.
    sdiSection_->setVisible(isSDIDeviceSelected(resolved, outputTargets_));
    keyFillSection_->setVisible(deckLink);
    externalSection_->setVisible(isExternalDisplayConnected(resolved, outputTargets_));
    redrawSDIDevice(deckLink);
    redrawKeyAndFill();

    // Keeps the boxes silent while the stored values are put in; the blockers last until the
    // function returns.
    const QSignalBlocker blockCursor(hideCursor_), blockSleep(preventSleep_);
    hideCursor_->setChecked(settings_.hideCursorOnExternal.value());
    preventSleep_->setChecked(settings_.preventSleep.value());
}

void OutputPanel::redrawSDIDevice(bool deckLink) {
    const AJAOutputMode mode = settings_.outputMode.value();
    outputMode_->button(int(mode))->setChecked(true);
    std::vector<PickerEntry> formats;
    // The list depends on the kind of device, so it is rebuilt on each redraw: moving from a
    // DeckLink to an AJA card drops the 8K formats from the picker.
    for (AJAOutputFormat format : formatChoices(deckLink)) formats.push_back({displayName(format), rawValue(format)});
    showEntries(*formatPicker_, formats, rawValue(settings_.defaultOutputFormat.value()));
    showEntries(*connectorPicker_, bmdConnectors_, connectorSelection());
    // The row appears only when there is a choice to make. A mask of 1 gives one entry and hides
    // it; a mask of 3 gives SDI and HDMI and shows it.
    sdiForm_->setRowVisible(connectorPicker_, deckLink && bmdConnectors_.size() > 1);
    modeFooter_->setText(mode == AJAOutputMode::fixed ? kFixedFooter : kFollowFooter);
}

void OutputPanel::redrawKeyAndFill() {
    const bool keying = navigation_.deviceSupportsKeying();
    const bool enabled = settings_.keyFillEnabled.value();
    keyFillBadge_->setVisible(!keying);
    {
        const QSignalBlocker blockToggle(keyFillEnabled_), blockKeyer(keyerPicker_);
        keyFillEnabled_->setChecked(enabled);
        keyerPicker_->setCurrentIndex(keyerPicker_->findData(settings_.keyFillExternal.value()));
    }
    keyFillEnabled_->setEnabled(keying);
    // The keyer mode matters only while keying is switched on, so the picker is disabled with the
    // checkbox off, yet still shows the stored mode.
    keyerPicker_->setEnabled(keying && enabled);
    keyFillFooter_->setText(keying ? kKeyFillFooter : kNoKeyerFooter);
}

}  // namespace orvelo

/*
 * Builds two groups of controls bound to settings and keeps the first in step with the output kind
 * and the firing switch. Both groups must exist before the first redraw, which uses transport_ and
 * leadRow_. After that, signals from the engine, clock, drift, media and two settings all lead to
 * the same redraw. It changes only visibility and the enabled state; the controls look after their
 * own values.
 */
#include "syncui/BackupFiringSections.h"

#include "settings/AppSettings.h"
#include "settingsui/SettingControls.h"
#include "settingsui/SettingDecimalField.h"
#include "settingsui/SettingsForm.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/media/SyncMedia.h"
#include "syncui/BackupHealthRules.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <initializer_list>

namespace orvelo {
namespace {

constexpr int kFieldWidth = 64;
constexpr int kUnitSpacing = 6;

// A number field followed by its unit in the secondary colour.
QWidget* fieldWithUnit(SettingDecimalField* field, const QString& unit) {
    auto* content = new QWidget;
    QHBoxLayout* layout = rowLayout(content, kUnitSpacing);
    field->setParent(content);
    auto* unitText = new QLabel(unit, content);
    unitText->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(field);
    layout->addWidget(unitText);
    return content;
}

}  // namespace

BackupFiringSections::BackupFiringSections(const BackupPageServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    transport_ = makeTransportSection();
    layout->addWidget(transport_);
    layout->addWidget(makeSafetySection());
    observe();
    redraw();
}

// Returns the group for the constructor to store in transport_, but sets leadRow_ itself as a side
// effect.
QGroupBox* BackupFiringSections::makeTransportSection() {
    AppSettings& settings = services_.settings;
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    QCheckBox* firing = settingToggle(QStringLiteral("Synchronized firing"), settings.syncFiringEnabled, rows);
    firing->setObjectName(QStringLiteral("syncFiringEnabled"));
    layout->addWidget(firing);
    auto* lead = new SettingDecimalField(settings.syncLeadMs, kFiringLeadRangeMs, kFieldWidth);
    lead->setObjectName(QStringLiteral("syncLeadMs"));
    // The row is kept rather than the field, so that redraw can disable the row as a whole.
    leadRow_ = labelledRow(QStringLiteral("Firing lead"), fieldWithUnit(lead, QStringLiteral("ms")), rows);
    layout->addWidget(leadRow_);
    return settingsSection(
        QStringLiteral("Synchronized transport (External Display)"), rows,
        QStringLiteral("Executes every transport action at a shared deadline on both machines — the Primary delays "
                       "itself by the firing lead. Off = instant on the Primary, best-effort on the Backup."),
        this);
}

// Nothing here is stored in a member, because redraw changes nothing in this group.
QGroupBox* BackupFiringSections::makeSafetySection() {
    AppSettings& settings = services_.settings;
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* delay = new SettingDecimalField(settings.syncBackupDelaySec, kBackupDelayRangeSec, kFieldWidth);
    delay->setObjectName(QStringLiteral("syncBackupDelaySec"));
    layout->addWidget(
        labelledRow(QStringLiteral("Backup runs behind"), fieldWithUnit(delay, QStringLiteral("seconds")), rows));
    layout->addWidget(captionText(
        QStringLiteral("0 = frame-locked: while mirrored, both machines fire every transport command at one scheduled "
                       "instant, so Play starts a beat after your keypress here too. Any other value: this machine "
                       "plays instantly and the backup follows that many seconds later, without frame-lock "
                       "corrections."),
        rows));
    QCheckBox* hold = settingToggle(QStringLiteral("Require press-and-hold for Take Local Control / Stop Mirroring"),
                                    settings.syncHoldToConfirm, rows);
    hold->setObjectName(QStringLiteral("syncHoldToConfirm"));
    layout->addWidget(hold);
    return settingsSection(QStringLiteral("Safety"), rows, {}, this);
}

// The output kind is not published: it is read again whenever anything the page shows is.
void BackupFiringSections::observe() {
    const auto follow = [this] { redraw(); };
    SyncEngine& engine = services_.engine;
    // A braced list in a range-for needs one common type, so a signal with a different signature
    // cannot join this loop and needs its own connect.
    for (auto signal : {&SyncEngine::configurationChanged, &SyncEngine::linkStateChanged, &SyncEngine::pairingChanged,
                        &SyncEngine::peerChanged, &SyncEngine::lastErrorChanged})
        connect(&engine, signal, this, follow);
    // The redraw reads no value from the clock, the drift or the media; their signals only serve
    // as further occasions to read the output kind again.
    connect(&services_.clock, &SyncClock::changed, this, follow);
    connect(&services_.drift, &SyncDrift::changed, this, follow);
    connect(&services_.media, &SyncMedia::progressChanged, this, follow);
    AppSettings& settings = services_.settings;
    // The element type is spelled out so that settings of different types can share the list
    // through their common base, whose changed signal is all this needs.
    for (SettingBase* setting :
         std::initializer_list<SettingBase*>{&settings.syncFiringEnabled, &settings.selectedOutputStableID})
        connect(setting, &SettingBase::changed, this, follow);
}

void BackupFiringSections::redraw() {
    // Hides the whole group, caption included: "aja" or "bmd" removes it, while any other kind,
    // such as "display", shows it.
    transport_->setVisible(firingSectionShown(services_.engine.localOutputKind()));
    // Greyed out with firing off; the value stays.
    leadRow_->setEnabled(services_.settings.syncFiringEnabled.value());
}

}  // namespace orvelo

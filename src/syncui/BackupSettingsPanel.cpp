/*
 * Assembles the Backup page from boxes kept in a map by section, and lays out only those the
 * present state calls for. The general boxes are built once in the constructor, while those of a
 * pairing are deleted and rebuilt whenever the engine's record differs from the one last shown.
 * Changes in the enabled setting and the engine lead to relayout(), which brings the pairing's
 * boxes up to date first and then rebuilds the column if its list of sections has changed. Showing
 * the page also reads the network interfaces and applies the stored link configuration.
 */
#include "syncui/BackupSettingsPanel.h"

#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/SettingsForm.h"
#include "syncui/BackupDiscoverySection.h"
#include "syncui/BackupFiringSections.h"
#include "syncui/BackupHeaderSection.h"
#include "syncui/BackupHealthSection.h"
#include "syncui/BackupManualConnectSection.h"
#include "syncui/BackupMediaSection.h"
#include "syncui/BackupPairingFlowSection.h"
#include "syncui/BackupPairingSection.h"
#include "syncui/BackupSettingsSyncSection.h"
#include "syncui/WriteAccessAlert.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

namespace {
constexpr int kGuideRowSpacing = 10;
}

BackupSettingsPanel::BackupSettingsPanel(BackupPageServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The header and the manual connection are kept as members too, because showEvent() passes the
    // interfaces to them.
    header_ = new BackupHeaderSection(services_.settings, services_.engine);
    manualConnect_ = new BackupManualConnectSection(services_.settings, services_.engine, services_.confirmations);
    using enum BackupPageSection;
    sections_[header] = settingsSection(QStringLiteral("Primary / Backup"), header_, {}, this);
    sections_[discovery] = settingsSection(
        QStringLiteral("Found on network"), new BackupDiscoverySection(services_.engine, services_.confirmations),
        QStringLiteral("Pairing makes this machine the Primary and the chosen machine its Backup."), this);
    sections_[manualConnect] = settingsSection(
        QStringLiteral("Connect by IP"), manualConnect_,
        QStringLiteral("For networks where mDNS discovery is blocked. Read the other machine's address off its own "
                       "\"This machine\" line."),
        this);
    sections_[setupGuide] = makeSetupGuide();
    sections_[pairingFlow] = settingsSection({}, new BackupPairingFlowSection(services_.engine), {}, this);
    // Children of a widget appear along with it unless hidden, so a box outside the layout would
    // otherwise be drawn over the others.
    for (const auto& [section, box] : sections_) box->hide();
    alert_ = new WriteAccessAlert(services_.media, this);

    // These five signals match the five inputs relayout() gives to backupPageSections(); a further
    // input needs its own signal here, or the page will not follow it.
    connect(&services_.settings.syncEnabled, &SettingBase::changed, this, &BackupSettingsPanel::relayout);
    connect(&services_.engine, &SyncEngine::pairingChanged, this, &BackupSettingsPanel::relayout);
    connect(&services_.engine, &SyncEngine::linkStateChanged, this, &BackupSettingsPanel::relayout);
    connect(&services_.engine, &SyncEngine::lastErrorChanged, this, &BackupSettingsPanel::relayout);
    connect(&services_.engine, &SyncEngine::pairingCodeChanged, this, &BackupSettingsPanel::relayout);
    relayout();
}

QWidget* BackupSettingsPanel::makeSetupGuide() {
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row, kGuideRowSpacing);
    auto* guide = new QPushButton(QStringLiteral("Setup Guide"), row);
    guide->setObjectName(QStringLiteral("setupGuide"));
    // The Help tab finds its sub-tab asked for when the window switches to it.
    connect(guide, &QPushButton::clicked, this, [this] {
        services_.navigation.setRequestedHelpSubTab(HelpSubTab::backupSetup);
        services_.navigation.setRequestedTab(SettingsTab::help);
    });
    layout->addWidget(guide, 0, Qt::AlignVCenter);
    layout->addWidget(captionText(QStringLiteral("Network between the machines, a Samba/CIFS share, and permissions — "
                                                 "the one-time setup both machines need before pairing and media "
                                                 "copies work."),
                                  row),
                      1, Qt::AlignVCenter);
    return settingsSection({}, row, {}, this);
}

// The interfaces are read once and handed to both sections, so the two lists agree. Qt also sends
// this event when a minimised window returns, so everything here has to bear repeating.
void BackupSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QList<SyncEngine::Interface> interfaces = services_.interfaces();
    header_->showInterfaces(interfaces);
    manualConnect_->showInterfaces(interfaces);
    reconfigureSyncLink(services_.engine, services_.settings);
}

namespace {

// The section takes its own copies of the services and the record, so both references need to last
// only for this call.
QWidget* makePairingSection(const BackupPageServices& services, const SyncPairing& pairing, QWidget* parent) {
    return settingsSection(QStringLiteral("Pairing"), new BackupPairingSection(services, pairing), {}, parent);
}

// "Synchronized transport (External Display)" when offered, then "Safety".
QWidget* makeFiringSections(const BackupPageServices& services, const SyncPairing&, QWidget* parent) {
    // Returned without a surrounding box, since it brings several headed sections of its own.
    return new BackupFiringSections(services, parent);
}

QWidget* makeMediaSection(const BackupPageServices& services, const SyncPairing&, QWidget* parent) {
    return settingsSection(QStringLiteral("Media"), new BackupMediaSection(services), {}, parent);
}

QWidget* makeHealthSection(const BackupPageServices& services, const SyncPairing& pairing, QWidget* parent) {
    return settingsSection(QStringLiteral("Link health"), new BackupHealthSection(services, pairing), {}, parent);
}

// The sections of the paired layout, each made anew for each pairing record.
const std::pair<BackupPageSection, BackupPairedSectionMaker> kPairedSections[] = {
    {BackupPageSection::pairing, makePairingSection}, {BackupPageSection::settingsSync, makeSettingsSyncSection},
    {BackupPageSection::firing, makeFiringSections},  {BackupPageSection::media, makeMediaSection},
    {BackupPageSection::health, makeHealthSection},
};

}  // namespace

// A new pairing record (a new pair, or the roles changed) gets sections of its own.
bool BackupSettingsPanel::followPairing() {
    const std::optional<SyncPairing>& pairing = services_.engine.pairing();
    // Two empty records also compare equal, so an unpaired page has nothing to do here.
    if (pairing == shownPairing_) return false;
    shownPairing_ = pairing;
    for (const auto& [section, make] : kPairedSections) {
        if (const auto old = sections_.find(section); old != sections_.end()) {
            delete old->second;
            // The entry must go with the widget, because relayout() walks the whole map and would
            // otherwise use a deleted box. After unpairing nothing takes its place; after a change
            // of roles the next step makes a new one.
            sections_.erase(old);
        }
        if (pairing) sections_[section] = make(services_, *pairing, this);
    }
    return true;
}

void BackupSettingsPanel::relayout() {
    // This has to come first: the list below may name sections of the pairing, and their boxes
    // must be in the map by then.
    const bool pairingRemade = followPairing();
    const SyncEngine& engine = services_.engine;
    // A pairing code counts as waiting for an answer only while there is no record, so a code that
    // outlasts the pairing has no effect.
    const std::vector<BackupPageSection> wanted = backupPageSections({
        .syncEnabled = services_.settings.syncEnabled.value(),
        .pairedRole = engine.pairing() ? std::optional(engine.pairing()->role) : std::nullopt,
        .linkState = engine.linkState(),
        .hasLastError = !engine.lastError().isEmpty(),
        .awaitingAnswer = engine.pairingCode() && !engine.pairing(),
    });
    // An unchanged list normally leaves the column alone. After a change of roles the list can be
    // the same while its boxes are new and not yet laid out, hence the second condition.
    if (wanted == shown_ && !pairingRemade) return;
    // Takes out and hides every box, wanted or not. What then remains in the layout is the stretch
    // of the previous run, which is deleted so that stretches do not pile up.
    for (const auto& [section, box] : sections_) {
        layout_->removeWidget(box);
        box->hide();
    }
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    for (BackupPageSection section : wanted) {
        // The lookup would insert a null pointer for a section that was never made, so each wanted
        // section must already have its box.
        layout_->addWidget(sections_[section]);
        sections_[section]->show();
    }
    // Keeps the boxes together at the top when the page is taller than they are.
    layout_->addStretch();
    shown_ = wanted;
}

}  // namespace orvelo

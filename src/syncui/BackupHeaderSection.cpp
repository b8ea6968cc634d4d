/*
 * Ties the sync switch and the interface picker to two settings and shows two warnings that follow
 * the engine. A pick is written to its setting only; the setting's changed signal then redraws the
 * section and reconfigures the link, so a change made elsewhere takes the same path. The
 * interfaces come from showInterfaces and are kept for later redraws.
 */
#include "syncui/BackupHeaderSection.h"

#include "settings/AppSettings.h"
#include "settingsui/SettingControls.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/WarningLabel.h"
#include "syncui/BackupPageRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

namespace orvelo {

// Passes both values in one call, read at that moment, so the link gets a matching pair whichever
// setting changed.
void reconfigureSyncLink(SyncEngine& engine, const AppSettings& settings) {
    engine.configure(settings.syncEnabled.value(), settings.syncInterface.value());
}

BackupHeaderSection::BackupHeaderSection(AppSettings& settings, SyncEngine& engine, QWidget* parent)
    : QWidget(parent), settings_(settings), engine_(engine) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QCheckBox* toggle = settingToggle(QStringLiteral("Enable Primary/Backup sync"), settings.syncEnabled, this);
    toggle->setObjectName(QStringLiteral("syncEnabled"));
    layout->addWidget(toggle);

    picker_ = settingsPicker(QStringLiteral("syncInterfacePicker"), nullptr);
    layout->addWidget(labelledRow(QStringLiteral("Network interface"), picker_, this));
    // The activated signal comes only from a choice by the user, so refilling the picker in redraw
    // does not write back to the setting.
    connect(picker_, &QComboBox::activated, this,
            [this] { settings_.syncInterface.set(picker_->currentData().toString()); });

    // Discovery goes through avahi-daemon: without it, or behind a firewall that drops
    // multicast, no peer is ever found.
    blocked_ = new WarningLabel(
        QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("Local-network discovery is blocked. Start avahi-daemon and allow mDNS (UDP 5353) in the "
                       "firewall, then toggle sync off and on."),
        this);
    blocked_->setObjectName(QStringLiteral("localNetworkBlocked"));
    layout->addWidget(blocked_);

    // Starts without text; redraw fills it in when the engine reports a problem.
    pairingFile_ = new WarningLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), this);
    pairingFile_->setObjectName(QStringLiteral("pairingFileProblem"));
    layout->addWidget(pairingFile_);

    const auto settingChanged = [this] {
        redraw();
        reconfigureSyncLink(engine_, settings_);
    };
    connect(&settings.syncEnabled, &SettingBase::changed, this, settingChanged);
    connect(&settings.syncInterface, &SettingBase::changed, this, settingChanged);
    connect(&engine, &SyncEngine::localNetworkChanged, this, &BackupHeaderSection::redraw);
    connect(&engine, &SyncEngine::pairingFileProblemChanged, this, &BackupHeaderSection::redraw);
    // Only draws the present state: building the section does not configure the link, which
    // happens on a later change of either setting.
    redraw();
}

void BackupHeaderSection::showInterfaces(const QList<SyncEngine::Interface>& interfaces) {
    interfaces_ = interfaces;
    redraw();
}

void BackupHeaderSection::redraw() {
    showEntries(*picker_, syncInterfaceEntries(interfaces_, settings_.syncInterface.value()),
                settings_.syncInterface.value());
    // With sync off the picker is greyed out but still shows the stored interface.
    picker_->setEnabled(settings_.syncEnabled.value());
    blocked_->setVisible(engine_.localNetworkLikelyDenied());
    const std::optional<QString>& problem = engine_.pairingFileProblem();
    pairingFile_->setVisible(problem.has_value());
    // The text is set only when there is a problem to name; once it is gone the label is hidden
    // with its old text.
    if (problem)
        pairingFile_->setText(QStringLiteral("The pairing file cannot be read: %1. This machine runs unpaired and "
                                             "keeps the file as it is; pairing again asks before replacing it.")
                                  .arg(*problem));
}

}  // namespace orvelo

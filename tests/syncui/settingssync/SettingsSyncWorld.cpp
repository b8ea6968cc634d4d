/*
 * Puts the real settings sync and the section's widgets together on top of BackupPageMachine, for
 * tests that act and read as the operator does. Both constructors bind the machine's own sync and
 * go through install, which starts it and then builds the section. The readers find widgets by
 * object name and leave out hidden rows. They use the section without a check, so the engine must
 * have a pairing when it is built.
 */
#include "SettingsSyncWorld.h"

#include "ScaledScreenshot.h"
#include "settingsui/StatusDot.h"
#include "settingsui/WarningLabel.h"
#include "syncui/BackupSettingsSyncSection.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace orvelo::test {

SettingsSyncWorld::SettingsSyncWorld(SyncRole role) : BackupPageMachine(role), sync(side.world.settingsSync) {
    install();
}

SettingsSyncWorld::SettingsSyncWorld(SyncEngine& startedLink)
    : BackupPageMachine(startedLink), sync(side.world.settingsSync) {
    install();
    // The provider captures this world, while the engine was started outside it, so the destructor
    // has to take the provider away again.
    engine.providers().setSettingsWireStatus([this] { return sync.statusForWire(); });
}

SettingsSyncWorld::~SettingsSyncWorld() { engine.providers().setSettingsWireStatus(nullptr); }

// As the application has it: a local change on a paired Backup is kept local.
void SettingsSyncWorld::install() {
    settings.syncEnabled.set(true);
    // The check is set before the sync starts, so that no change is judged without it.
    sync.setPairedBackupCheck([this] { return engine.isPairedBackup(); });
    sync.start();
    build();
}

void SettingsSyncWorld::build() {
    // The old section goes before the new one is made, and without a pairing none takes its place.
    section.reset();
    if (!engine.pairing()) return;
    section.reset(makeSettingsSyncSection(services(), *engine.pairing(), nullptr));
    section->resize(620, section->sizeHint().height());
}

QString SettingsSyncWorld::status() const { return text(QStringLiteral("settingsStatus")); }

QColor SettingsSyncWorld::statusColor() const {
    return section->findChild<StatusDot*>(QStringLiteral("settingsStatusDot"))->color();
}

QStringList SettingsSyncWorld::keptLocalRows() const {
    QStringList labels;
    // isVisibleTo asks whether the row would show if the section did, so this works without the
    // section ever being on screen.
    for (const QWidget* row : section->findChildren<QWidget*>(QStringLiteral("keptLocal")))
        if (row->isVisibleTo(section.get())) labels << row->property("settingLabel").toString();
    return labels;
}

bool SettingsSyncWorld::usePrimarys(const QString& label) const {
    for (const QWidget* row : section->findChildren<QWidget*>(QStringLiteral("keptLocal"))) {
        // True means that the button was clicked, not that the hand-back is complete; callers
        // process events before they look at the result.
        if (!row->isVisibleTo(section.get()) || row->property("settingLabel").toString() != label) continue;
        auto* button = row->findChild<QAbstractButton*>(QStringLiteral("usePrimarys"));
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    }
    return false;
}

QStringList SettingsSyncWorld::attention() const {
    QStringList messages;
    for (const WarningLabel* warning : section->findChildren<WarningLabel*>(QStringLiteral("settingAttention")))
        if (warning->isVisibleTo(section.get())) messages << warning->text();
    return messages;
}

bool SettingsSyncWorld::shows(const QString& name) const { return showsChild(*section, name); }

QString SettingsSyncWorld::text(const QString& name) const { return childText(*section, name); }

QAbstractButton* SettingsSyncWorld::resetAll() const {
    return section->findChild<QAbstractButton*>(QStringLiteral("resetAllToPrimary"));
}

SettingValueMap SettingsSyncWorld::storedOverrides() {
    // Reads the store itself and not the sync's memory, so a test can tell a dropped override from
    // one whose removal is also stored. A missing value and one that can't be read both give an
    // empty map.
    const auto data = side.world.fixture.store().dataValue(QStringLiteral("appSettings.sync.settingOverrides"));
    if (!data) return {};
    return settingValueMapFromJson(QJsonDocument::fromJson(*data).object()).value_or(SettingValueMap{});
}

void SettingsSyncWorld::screenshot(const QString& name) { screenshotAtBothScales(*section, name, 620); }

}  // namespace orvelo::test

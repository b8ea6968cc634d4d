/*
 * Builds a pairing section over one machine and lets tests read and click its rows by widget name.
 * Both constructors list the screen and turn sync on before build(), so the section starts from
 * that state. An engine without a pairing gets no section, and the row helpers dereference it, so
 * they need a paired engine.
 */
#include "PairingWorld.h"

#include "ScaledScreenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace orvelo::test {

namespace {

std::vector<OutputParity::LocalDisplay> mainScreenOnly() {
    return {{.id = 1, .name = QStringLiteral("eDP-1"), .pixels = QStringLiteral("1920x1080"), .isPrimary = true}};
}

}  // namespace

PairingWorld::PairingWorld(SyncRole role) : BackupPageMachine(role) {
    screens = mainScreenOnly();
    settings.syncEnabled.set(true);
    build();
}

PairingWorld::PairingWorld(SyncEngine& startedLink) : BackupPageMachine(startedLink) {
    screens = mainScreenOnly();
    settings.syncEnabled.set(true);
    build();
}

void PairingWorld::build() {
    section.reset();
    if (!engine.pairing()) return;
    section = std::make_unique<BackupPairingSection>(services(), *engine.pairing());
    section->resize(760, section->sizeHint().height());
}

bool PairingWorld::shows(const QString& name) const { return showsChild(*section, name); }

QString PairingWorld::text(const QString& name) const { return childText(*section, name); }

bool PairingWorld::click(const QString& name) const {
    auto* button = find<QAbstractButton>(name);
    // Visibility is asked relative to the section, so this works without the section being on
    // screen.
    if (!button || !button->isVisibleTo(section.get()) || !button->isEnabled()) return false;
    button->click();
    return true;
}

void PairingWorld::screenshot(const QString& name) { screenshotAtBothScales(*section, name, 760); }

}  // namespace orvelo::test

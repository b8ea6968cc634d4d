#include "PairingWorld.h"

#include "ScaledScreenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace orvelo::test {

PairingWorld::PairingWorld(SyncRole role)
    : side(role), settings(side.world.settings), engine(side.world.engine), home(side.path(QStringLiteral("home"))) {
    settings.syncEnabled.set(true);
    build();
}

PairingWorld::PairingWorld(SyncEngine& startedLink)
    : side(startedLink), settings(side.world.settings), engine(side.world.engine),
      home(side.path(QStringLiteral("home"))) {
    settings.syncEnabled.set(true);
    build();
}

BackupPageServices PairingWorld::services() {
    return {
        .settings = settings,
        .engine = engine,
        .media = side.media,
        .mirror = side.world.mirror,
        .clock = clock,
        .drift = drift,
        .projectSettings = side.world.settingsSync,
        .registry = side.world.registry,
        .navigation = navigation,
        .parity = {.settings = &settings,
                   .navigation = &navigation,
                   .outputs = {[this] { return screens; }, [this] { return devices; }},
                   .mainThread = &mainThread},
        .folderChooser = chooser,
        .confirmations = confirmations,
        .interfaces = [] { return QList<SyncEngine::Interface>(); },
        .home = home,
    };
}

void PairingWorld::build() {
    section.reset();
    if (!engine.pairing()) return;
    section = std::make_unique<BackupPairingSection>(services(), *engine.pairing());
    section->resize(760, section->sizeHint().height());
}

bool PairingWorld::shows(const QString& name) const {
    QWidget* widget = find(name);
    return widget && widget->isVisibleTo(section.get());
}

QString PairingWorld::text(const QString& name) const {
    if (auto* label = find<QLabel>(name)) return label->text();
    return {};
}

bool PairingWorld::click(const QString& name) const {
    auto* button = find<QAbstractButton>(name);
    if (!button || !button->isVisibleTo(section.get()) || !button->isEnabled()) return false;
    button->click();
    return true;
}

void PairingWorld::screenshot(const QString& name) { screenshotAtBothScales(*section, name, 760); }

}  // namespace orvelo::test

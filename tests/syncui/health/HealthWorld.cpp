#include "HealthWorld.h"

#include "ScaledScreenshot.h"

#include <QApplication>

namespace orvelo::test {

HealthWorld::HealthWorld(SyncRole role) : side(role), settings(side.world.settings), engine(side.world.engine) {
    settings.syncEnabled.set(true);
}

HealthWorld::HealthWorld(SyncEngine& startedLink)
    : side(startedLink), settings(side.world.settings), engine(side.world.engine) {
    settings.syncEnabled.set(true);
}

BackupPageServices HealthWorld::services() {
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
        .parity = {.settings = &settings, .navigation = &navigation, .outputs = {}, .mainThread = &mainThread},
        .folderChooser = chooser,
        .confirmations = confirmations,
        .interfaces = [] { return QList<SyncEngine::Interface>(); },
        .home = side.path(QStringLiteral("home")),
    };
}

void HealthWorld::place(QWidget* made) {
    view.reset(made);
    view->resize(560, view->sizeHint().height());
    view->show();
    QApplication::processEvents();
}

bool HealthWorld::shows(const QString& name) const {
    const QWidget* widget = find(name);
    return widget && widget->isVisibleTo(view.get());
}

QString HealthWorld::text(const QString& name) const {
    const auto* label = find<QLabel>(name);
    return label ? label->text() : QString();
}

void HealthWorld::screenshot(const QString& name) { screenshotAtBothScales(*view, name, 560); }

}  // namespace orvelo::test

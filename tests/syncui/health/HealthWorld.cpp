/*
 * Switches sync on for a test machine, then owns one section view at a time, laid out 560 wide at
 * its hinted height; the look-ups and pictures read that view, so one must be shown first.
 */
#include "HealthWorld.h"

#include "ScaledScreenshot.h"

#include <QApplication>

namespace orvelo::test {

HealthWorld::HealthWorld(SyncRole role) : BackupPageMachine(role) { settings.syncEnabled.set(true); }

HealthWorld::HealthWorld(SyncEngine& startedLink) : BackupPageMachine(startedLink) { settings.syncEnabled.set(true); }

void HealthWorld::place(QWidget* made) {
    view.reset(made);
    view->resize(560, view->sizeHint().height());
    view->show();
    QApplication::processEvents();
}

bool HealthWorld::shows(const QString& name) const { return showsChild(*view, name); }

QString HealthWorld::text(const QString& name) const { return childText(*view, name); }

void HealthWorld::screenshot(const QString& name) { screenshotAtBothScales(*view, name, 560); }

}  // namespace orvelo::test

#include "BannerWorld.h"

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include "../../mainwindow/column/Screenshots.h"

#include <QApplication>
#include <QTest>

namespace orvelo::test {

BannerWorld::BannerWorld(SyncRole role) : world(role) { build(); }

BannerWorld::BannerWorld(SyncEngine& startedLink) : world(startedLink) { build(); }

void BannerWorld::build() {
    world.settings.syncEnabled.set(true);
    banner = std::make_unique<MirrorModeBanner>(services());
    banner->resize(1280, banner->sizeHint().height());
}

MirrorModeBannerServices BannerWorld::services() {
    return {
        .settings = world.settings,
        .engine = world.engine,
        .mirror = world.mirror,
        .media = media,
        .settingsSync = world.settingsSync,
        .navigation = navigation,
        .openSettings = [this] { ++settingsOpened; },
    };
}

QStringList BannerWorld::buttonLabels() const {
    QStringList labels;
    for (QAbstractButton* shown : banner->buttons()) labels.append(shown->text());
    return labels;
}

QAbstractButton* BannerWorld::button(const QString& label) const {
    for (QAbstractButton* shown : banner->buttons())
        if (shown->text() == label) return shown;
    return nullptr;
}

bool BannerWorld::click(const QString& label) const {
    QAbstractButton* found = button(label);
    if (!found) return false;
    QTest::mouseClick(found, Qt::LeftButton);
    return true;
}

void BannerWorld::screenshot(const QString& name) { screenshotBanner(*banner, name); }

void screenshotBanner(MirrorModeBanner& banner, const QString& name) {
    if (qEnvironmentVariableIsEmpty("ORVELO_SCREENSHOT_DIR")) return;
    applyDarkAppearance(*qApp);
    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        appFontScale(&banner, scale);
        QApplication::processEvents();
        banner.resize(1280, banner.sizeHint().height());
        QApplication::processEvents();
        saveScreenshot(banner, name + (scale == UIFontScale::x1 ? QStringLiteral("-1.0") : QStringLiteral("-1.25")));
    }
    appFontScale(&banner, UIFontScale::x1);
}

void BannerWorld::following() {
    world.linkUp();
    world.mirror.setRejoinPending(false);
    world.mirror.setLocalControl(false);
}

}  // namespace orvelo::test

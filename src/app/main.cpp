#include "countdown/MainWindowRescue.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "sync/SyncEngine.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelo"));

    auto& settings = orvelo::AppSettings::shared();
    static const orvelo::QtScreenProvider screens;
    static const orvelo::MainWindowRescue rescue(settings, screens);
    settings.setMainWindowRescue([] {
        if (const auto programScreen = rescue.programOutputScreen()) rescue.evictMainWindow(*programScreen);
    });

    auto& settingsSync = orvelo::ProjectSettingsSync::shared();
    settingsSync.setPairedBackupCheck([] { return orvelo::SyncEngine::shared().isPairedBackup(); });
    settingsSync.start();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORVELO"));
    window.resize(1280, 900);
    window.show();
    return app.exec();
}

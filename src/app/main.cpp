#include "app/AppServices.h"
#include "app/BrennascopeApp.h"
#include "app/BuildInfo.h"
#include "app/DocumentHandoff.h"
#include "app/TerminationSignals.h"
#include "core/OwnOutputKeeper.h"
#include "core/UserDefaults.h"
#include "player/EngineMetadataProbe.h"
#include "player/EngineSettingsBridge.h"
#include "player/SystemAudioDeviceLists.h"
#include "sync/SyncSandbox.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    // Before any thread starts: where no journal takes the program's lines, it keeps them for
    // log snapshots itself.
    orvelo::own_output::startKeeping();
    orvelo::setPlayoutEnvironment();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvelo"));
    QCoreApplication::setApplicationVersion(orvelo::kOrveloVersion);

    // A copy with this instance number already runs: it opens the files instead.
    const QList<QUrl> documents = orvelo::documentsFromArguments(QCoreApplication::arguments(), QDir::currentPath());
    orvelo::DocumentHandoff handoff(orvelo::DocumentHandoff::serverNameForInstance(orvelo::SyncSandbox::instance()));
    if (handoff.handOffToRunningCopy(documents)) return 0;
    handoff.listen();

    orvelo::installEngineSettingsBridge(orvelo::UserDefaults::standard());
    orvelo::installEngineMetadataProbe();
    orvelo::installSystemAudioDeviceLists();
    orvelo::BrennascopeApp brennascope(orvelo::AppServices::shared());
    // A signal to end asks and releases as a desktop logout does.
    orvelo::TerminationSignals terminationSignals([&brennascope] { brennascope.appDelegate().sessionMayEnd(); });
    brennascope.buildMainWindow();
    brennascope.showMainWindow();
    QObject::connect(&handoff, &orvelo::DocumentHandoff::documentsReceived, &application,
                     [&brennascope](const QList<QUrl>& received) {
                         brennascope.openDocuments(received);
                         brennascope.showMainWindow();
                     });
    brennascope.openDocuments(documents);
    return application.exec();
}

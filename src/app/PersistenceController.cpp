/*
 * Opens one SQLite connection under a name of its own and removes it again on destruction. The
 * constructor checks the driver, then the folder, then the opening itself; the first failure is
 * logged and leaves isLoaded() false, without an exception. The shared instance uses the
 * application's data folder and lives until the program exits.
 */
#include "app/PersistenceController.h"

#include "log/Log.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QUuid>

namespace orvelo {
namespace {
// Names the database file and begins the connection name, so changing it makes the application
// open a different file.
const QLatin1String kContainerName("Brennascope");

void reportUnresolved(const QString& description, const QString& details) {
    log::untagged(QStringLiteral("Unresolved error %1, %2").arg(description, details).toStdString(), log::Level::error);
}
}  // namespace

PersistenceController& PersistenceController::shared() {
    static PersistenceController controller(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), false);
    return controller;
}

PersistenceController::PersistenceController(const QString& folder, bool inMemory)
    // One connection per container, so that a second one (tests) never shares the first.
    : connectionName_(kContainerName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        reportUnresolved(QStringLiteral("the SQLite driver of Qt SQL is not installed"),
                         QStringLiteral("install the package libqt6sql6-sqlite"));
        return;
    }
    const QString filePath = QDir(folder).filePath(kContainerName + QStringLiteral(".sqlite"));
    // A database in memory needs no folder, so none is created for it.
    if (!inMemory && !QDir().mkpath(folder)) {
        reportUnresolved(QStringLiteral("cannot create the folder of the data store"), filePath);
        return;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database.setDatabaseName(inMemory ? QStringLiteral(":memory:") : filePath);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        reportUnresolved(error.driverText(), error.databaseText() + QStringLiteral(" (") + filePath + QLatin1Char(')'));
        // The connection is registered by now even though it did not open; the destructor removes
        // it.
        return;
    }
    loaded_ = true;
}

PersistenceController::~PersistenceController() {
    // No connection was registered if the driver or the folder failed.
    if (!QSqlDatabase::contains(connectionName_)) return;
    // Passing false keeps the lookup from opening a closed database. The handle is a temporary
    // that ends with this statement, because removeDatabase() needs every handle to the connection
    // gone.
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

}  // namespace orvelo

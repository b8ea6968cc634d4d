#pragma once

// The application's persistent data container: one SQLite database ("Brennascope"),
// opened at start-up. Nothing is stored in it; a database that cannot be opened is
// reported and the application goes on without it.

#include <QString>

namespace orvelo {

class PersistenceController {
public:
    static PersistenceController& shared();
    // The database file in the given folder, or one in memory.
    PersistenceController(const QString& folder, bool inMemory);
    ~PersistenceController();
    PersistenceController(const PersistenceController&) = delete;
    PersistenceController& operator=(const PersistenceController&) = delete;

    // The Qt SQL connection name of the container.
    const QString& connectionName() const { return connectionName_; }
    bool isLoaded() const { return loaded_; }

private:
    QString connectionName_;
    bool loaded_ = false;
};

}  // namespace orvelo

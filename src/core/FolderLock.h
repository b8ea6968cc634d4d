#pragma once

// An exclusive lock on a folder shared by processes (flock on the folder itself, so no
// lock file is left beside what the folder keeps). Held from construction to destruction;
// released by the kernel also when the process dies.

#include <QString>

namespace orvelo {

class FolderLock {
public:
    // Waits while another holder has the folder. A folder that cannot be opened or locked
    // (missing, or on a file system without locks) leaves this unlocked.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int descriptor_ = -1;
};

}  // namespace orvelo

#pragma once

// One file copied into the Backup's shared show folder, a chunk at a time: into a part file
// beside the destination ("clip.mov.part"), synced, then renamed over the destination, so the
// destination holds either its old content or the whole new file, never a part. Folders are
// made and the part file created without following any symbolic link, and the destination
// must lie below the show folder once its real path is known. The source is read with the
// page cache dropped behind each chunk, so a long copy does not evict what playback reads.

#include <QString>

#include <cstdint>
#include <vector>

namespace orvelo::media {

class ShareFileCopy {
public:
    enum class Step { copied, finished, failed };

    // Opens the source, makes the destination's folders below `showFolder` and creates an
    // empty part file (replacing an old part file). On failure isOpen() is false and error()
    // says why; nothing is left behind and the destination is untouched.
    ShareFileCopy(const QString& source, const QString& destination, const QString& showFolder);
    // Removes the part file unless the copy landed.
    ~ShareFileCopy();
    ShareFileCopy(const ShareFileCopy&) = delete;
    ShareFileCopy& operator=(const ShareFileCopy&) = delete;

    bool isOpen() const { return open_; }
    // What went wrong, with the system's reason and the path ("No space left on device
    // (/share/Clips/a.mov.part)"); empty while nothing has.
    const QString& error() const { return error_; }

    // Reads up to `chunkBytes` (at most 8 MiB) from the source and appends them to the part
    // file. `copied`: the bytes read. `finished` when the source had nothing more to give
    // (nothing was read); `failed` on a read or write error (error() says which), after
    // which the part file is gone.
    Step copyChunk(std::int64_t chunkBytes, std::int64_t& copied);

    // After `finished`: syncs the part file and renames it over the destination. On failure
    // the part file is removed, the destination keeps its old content and error() says why.
    bool land();

private:
    void abandon(const QString& reason);

    QString source_;
    QString destination_;
    QString partName_;
    int sourceFd_ = -1;
    int folderFd_ = -1;
    int partFd_ = -1;
    std::int64_t sourceOffset_ = 0;
    std::vector<char> buffer_;
    bool open_ = false;
    bool landed_ = false;
    QString error_;
};

}  // namespace orvelo::media

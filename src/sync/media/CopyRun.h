#pragma once

// The copy run going into the Backup's shared show folder: its list, the entry being copied
// and that file's copy. Media thread only.

#include "sync/media/ShareFileCopy.h"
#include "sync/media/ShareScan.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace orvelo::media {

struct CopyRun {
    CopyList list;
    // The share the run copies into, as it was when the run began.
    QString showFolder;
    std::size_t index = 0;
    std::unique_ptr<ShareFileCopy> file;
    qint64 copied = 0;

    int length() const { return int(list.size()); }
    // The destination's file name of an entry; "" past the end.
    QString nameAt(std::size_t at) const {
        return at < list.size() ? QFileInfo(list[at].destination).fileName() : QString();
    }
};

}  // namespace orvelo::media

/*
 * Sorts a playlist item into the row variant that decides how it is laid out.
 */
#include "mainwindow/playlist/RowInputs.h"

namespace orvelo {

RowVariant rowVariant(const PlaylistItem& item) {
    if (item.isFolder()) return RowVariant::folder;
    if (item.isAttachedAudio()) return RowVariant::attachedAudio;
    return RowVariant::clip;
}

}  // namespace orvelo

#include "mainwindow/playlist/DefaultDisplayName.h"

#include <QFileInfo>

namespace orvelo {

QString defaultDisplayName(const PlaylistItem& item) {
    if (item.kind == PlaylistItemKind::web && item.webURLString && !item.webURLString->isEmpty()) {
        return PlaylistItem::webHost(*item.webURLString);
    }
    if (item.isFolder()) return item.filename;
    // As a new row names itself: the extension goes, a leading dot is part of the name.
    const QString name = QFileInfo(item.filePath()).fileName();
    const QString extension = pathExtension(name);
    return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

}  // namespace orvelo

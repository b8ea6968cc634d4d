/*
 * Builds test rows with made-up metadata and reads a playlist back as plain name lists. layout()
 * turns short specs into rows through the single-row builders and ties members to folders by id;
 * names(), folderNames() and linkedNames() go the other way, so a test can compare lists of words.
 */
#include "PlaylistRows.h"

namespace orvelo::test {
namespace {

PlaylistItem rowAt(const QString& path, VideoFileInfo info) {
    info.fileInfoVersion = QUuid::createUuid().toString();
    return PlaylistItem(QUrl::fromLocalFile(path), info);
}

}  // namespace

PlaylistItem movieRow(const QString& name, std::int64_t totalFrames) {
    VideoFileInfo info;
    info.frameRate = 25;
    info.totalFrames = totalFrames;
    // 250 frames at 25 fps give 10 s; the cast and 25.0 keep the fraction, so 251 frames give
    // 10.04 s.
    info.duration = static_cast<double>(totalFrames) / 25.0;
    return rowAt(QStringLiteral("/show/%1.mov").arg(name), info);
}

PlaylistItem stillRow(const QString& name) {
    VideoFileInfo info;
    info.frameRate = 1;
    info.totalFrames = 1;
    // A still lasts 10 s although it has one frame at 1 fps, so its duration does not follow from
    // its frames.
    info.duration = 10;
    return rowAt(QStringLiteral("/show/%1.png").arg(name), info);
}

PlaylistItem audioRow(const QString& name, bool linkedToPrev) {
    VideoFileInfo info;
    info.hasAudio = true;
    info.duration = 30;
    PlaylistItem row = rowAt(QStringLiteral("/show/%1.wav").arg(name), info);
    row.audioLinkedToPrev = linkedToPrev;
    return row;
}

PlaylistItem webRow(const QString& name) {
    // The row's URL is made from its id, so the id must exist first and the same one is then set
    // on the row.
    const QUuid id = QUuid::createUuid();
    PlaylistItem row(PlaylistItem::webRowURL(id), PlaylistItem::makeWebFileInfo());
    row.id = id;
    row.kind = PlaylistItemKind::web;
    row.displayName = name;
    row.webURLString = QStringLiteral("https://example.org/") + name;
    return row;
}

PlaylistItem folderRow(const QString& name, bool collapsed) {
    PlaylistItem row = PlaylistItem::folderNamed(name);
    row.isCollapsed = collapsed;
    return row;
}

PlaylistItem inFolder(PlaylistItem row, const PlaylistItem& folder) {
    row.groupID = folder.id;
    return row;
}

QList<PlaylistItem> layout(std::initializer_list<const char*> specs) {
    QList<PlaylistItem> rows;
    QHash<QString, QUuid> folders;
    for (const char* spec : specs) {
        const QString text = QString::fromLatin1(spec);
        // "m:f3@F" splits into kind m, name f3 and folder F.
        const QString kind = text.section(u':', 0, 0);
        const QString name = text.section(u':', 1).section(u'@', 0, 0);
        const QString folder = text.section(u'@', 1);
        // Any kind not listed here, not only F and Fc, ends up as a folder row.
        PlaylistItem row = kind == "m"    ? movieRow(name)
                           : kind == "s"  ? stillRow(name)
                           : kind == "a"  ? audioRow(name)
                           : kind == "a+" ? audioRow(name, true)
                           : kind == "w"  ? webRow(name)
                                          : folderRow(name, kind == "Fc");
        if (row.isFolder()) folders.insert(name, row.id);
        // A folder not yet listed yields a null id, so its spec must come before its members'.
        // With two folders of one name, later members join the second.
        if (!folder.isEmpty()) row.groupID = folders.value(folder);
        rows.append(row);
    }
    return rows;
}

// An empty text gives an empty list rather than one empty word, which matches linkedNames() when
// nothing is linked.
QStringList words(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

QStringList names(const PlaylistManager& playlist) {
    QStringList result;
    for (const auto& row : playlist.items()) result.append(row.displayName);
    return result;
}

QStringList folderNames(const PlaylistManager& playlist) {
    QStringList result;
    for (const auto& row : playlist.items()) {
        const auto folder = row.groupID ? playlist.indexOfId(*row.groupID) : std::nullopt;
        result.append(folder ? playlist.items()[*folder].displayName : QString());
    }
    return result;
}

QStringList linkedNames(const PlaylistManager& playlist) {
    QStringList result;
    for (const auto& row : playlist.items()) {
        if (row.audioLinkedToPrev) result.append(row.displayName);
    }
    return result;
}

}  // namespace orvelo::test

/*
 * Turns the selection into plain values for the panel to draw: a view kind, badges, and
 * label/value lines. The single-clip and multi-selection lines use the same text functions for the
 * fields they share, so a value reads alike in both. Nothing is remembered between calls; the
 * answers follow from the arguments. renameFromPanel() is the one function here that edits the
 * playlist, and the last two pass an address or a path to the desktop.
 */
#include "mainwindow/playlist/InfoPanelRules.h"

#include "mainwindow/playlist/ClipInfoText.h"
#include "mainwindow/playlist/DefaultDisplayName.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "model/UuidText.h"
#include "web/WebPageURL.h"

#include <QSet>

#include <algorithm>

#include <functional>

namespace orvelo {

namespace {

using RowRule = std::function<QString(const PlaylistItem&)>;

struct MultiRule {
    const char* label;
    RowRule text;
};

bool isWeb(const PlaylistItem& row) { return row.kind == PlaylistItemKind::web; }

// Built on the first call and shared afterwards. The order of the entries is the order of the
// lines on screen.
const QList<MultiRule>& multiRules() {
    static const QList<MultiRule> rules{
        {"Name:", [](const PlaylistItem& r) { return r.displayName; }},
        {"File Name:", [](const PlaylistItem& r) { return isWeb(r) ? QStringLiteral("Web Page") : r.filename; }},
        {"File Path:",
         [](const PlaylistItem& r) {
             // Masking happens before agreement() compares the rows, so neither the shown text nor
             // the count is based on the stored address.
             return isWeb(r) ? WebPageURL::withPasswordMasked(r.webURLString.value_or(QString())) : fileFolderPath(r);
         }},
        {"Video Codec:", [](const PlaylistItem& r) { return videoCodecText(r.fileInfo); }},
        {"Resolution:", [](const PlaylistItem& r) { return resolutionText(r.fileInfo); }},
        {"Frame Rate:", [](const PlaylistItem& r) { return frameRateText(r.fileInfo); }},
        {"Duration:", [](const PlaylistItem& r) { return clipDurationText(r); }},
        {"Starting Timecode:", [](const PlaylistItem& r) { return startingTimecodeText(r.fileInfo); }},
        {"Color Space:", [](const PlaylistItem& r) { return colorSpaceText(r.fileInfo); }},
        {"Audio:", [](const PlaylistItem& r) { return audioText(r.fileInfo); }},
        {"Frame Count:", [](const PlaylistItem& r) { return QString::number(r.fileInfo.totalFrames); }},
    };
    return rules;
}

// Compares the texts as shown, not the underlying values. Three rows reading A, B and B give two
// distinct texts, so the line says "Varies (2 values)" and varies is 2. Normalising makes an
// accented letter equal to the same letter followed by a combining accent; when all agree, the
// first row's text is returned unnormalised.
InfoLine agreement(const QString& label, const QList<PlaylistItem>& rows, const RowRule& rule) {
    QSet<QString> distinct;
    QString first;
    for (const PlaylistItem& row : rows) {
        const QString text = rule(row);
        if (distinct.isEmpty()) first = text;
        distinct.insert(text.normalized(QString::NormalizationForm_C));
    }
    if (distinct.size() == 1) return {label, first, 0};
    return {label, variesText(static_cast<int>(distinct.size())), static_cast<int>(distinct.size())};
}

}  // namespace

InfoPanelView chooseInfoPanelView(const PlaylistManager& playlist, bool collapsed) {
    if (collapsed) return InfoPanelView::none;
    // Tested before the single row is looked at, so a folder among several selected rows still
    // gives the multi-selection view.
    if (playlist.selectedIndices().size() > 1) return InfoPanelView::multiSelection;
    const auto selected = playlist.selectedItem();
    if (!selected) return InfoPanelView::placeholder;
    return selected->isFolder() ? InfoPanelView::folder : InfoPanelView::singleClip;
}

// Counts the non-folder rows up to and including rawIndex. For folder, clip, clip, folder, clip,
// index 4 gives 3 and index 0 gives none. The range test comes first because items[rawIndex]
// relies on it.
std::optional<int> clipOnlyIndex(const QList<PlaylistItem>& items, int rawIndex) {
    if (rawIndex < 0 || rawIndex >= items.size() || items[rawIndex].isFolder()) return std::nullopt;
    int position = 0;
    for (int i = 0; i <= rawIndex; ++i) {
        if (!items[i].isFolder()) ++position;
    }
    return position;
}

std::optional<ClipBadges> clipBadges(const PlaylistManager& playlist, const std::optional<QString>& loadedPath,
                                     const QHash<QString, bool>& backupPresence) {
    if (playlist.selectedIndices().size() > 1) return std::nullopt;
    const auto selected = playlist.selectedItem();
    if (!selected || selected->isFolder()) return std::nullopt;

    ClipBadges badges;
    // Matches by path, not by row, so two rows of the same file both count as loaded.
    badges.loaded = loadedPath.has_value() && *loadedPath == selected->filePath();
    if (selected->kind == PlaylistItemKind::clip) {
        // A row without a report leaves onBackup unset, so no badge appears; only a report of
        // false says the file is missing.
        const auto presence = backupPresence.constFind(uuidText(selected->id));
        if (presence != backupPresence.constEnd()) badges.onBackup = *presence;
    }
    if (const auto position = clipOnlyIndex(playlist.items(), playlist.selectedIndex())) {
        // The total leaves out folders as the position does, so the last clip of five always reads
        // "index: 5 / 5" wherever folders stand.
        const auto clips = std::count_if(playlist.items().begin(), playlist.items().end(),
                                         [](const PlaylistItem& row) { return !row.isFolder(); });
        badges.index =
            QString::asprintf("index: %lld / %lld", static_cast<long long>(*position), static_cast<long long>(clips));
    }
    return badges;
}

QString variesText(int distinctValues) {
    return QString::asprintf("Varies (%lld values)", static_cast<long long>(distinctValues));
}

QList<InfoLine> multiSelectionLines(const QList<PlaylistItem>& rows) {
    QList<InfoLine> lines;
    for (const MultiRule& rule : multiRules()) lines.append(agreement(QString::fromUtf8(rule.label), rows, rule.text));
    return lines;
}

QList<InfoLine> fileClipLines(const PlaylistItem& item) {
    const VideoFileInfo& info = item.fileInfo;
    QList<InfoLine> lines{{QStringLiteral("File Name:"), item.filename}};
    // The reason is an extra line and replaces none: nine lines become ten, and the ones after it
    // move down.
    if (!info.problem.isEmpty()) lines.append({unplayableLabel(), info.problem});
    lines += QList<InfoLine>{
        {QStringLiteral("Video Codec:"), videoCodecText(info)},
        {QStringLiteral("Resolution:"), resolutionText(info)},
        {QStringLiteral("Frame Rate:"), frameRateText(info)},
        {QStringLiteral("Duration:"), clipDurationText(item)},
        {QStringLiteral("Starting Timecode:"), startingTimecodeText(info)},
        {QStringLiteral("Color Space:"), colorSpaceText(info)},
        {QStringLiteral("Audio:"), audioText(info)},
        {QStringLiteral("Frame Count:"), QString::number(info.totalFrames)},
    };
    return lines;
}

QString unplayableLabel() { return QStringLiteral("Unplayable:"); }

bool renameFromPanel(PlaylistManager& playlist, ProjectManager& project, const PlaylistItem& row,
                     const QString& editedText) {
    const QString trimmed = editedText.trimmed();
    // "  Intro  " becomes "Intro", and blanks alone become the default name. The comparison below
    // uses this final name, so adding only outer spaces to an already trimmed name makes no edit
    // and does not mark the project unsaved.
    const QString name = trimmed.isEmpty() ? defaultDisplayName(row) : trimmed;
    if (name == row.displayName) return false;
    // The whole row is copied and only its name changed, because updateItem() takes a complete
    // row.
    PlaylistItem renamed = row;
    renamed.displayName = name;
    playlist.updateItem(renamed, row.isFolder() ? QStringLiteral("Rename Folder") : QStringLiteral("Rename Clip"));
    project.setHasUnsavedChanges(true);
    return true;
}

// Gives none both for a row without an address and for one that isOpenableWebAddress() rejects, so
// callers need only one test.
std::optional<QUrl> browsableAddress(const PlaylistItem& item) {
    if (!item.webURLString) return std::nullopt;
    const QUrl url(*item.webURLString);
    if (!isOpenableWebAddress(url)) return std::nullopt;
    return url;
}

void openInBrowser(DesktopServices& desktop, const PlaylistItem& item) {
    if (const auto address = browsableAddress(item)) desktop.openUrl(*address);
}

void revealInFileManager(DesktopServices& desktop, const PlaylistItem& item) { desktop.revealFile(item.filePath()); }

}  // namespace orvelo

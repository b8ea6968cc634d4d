/*
 * Works out a playlist row as data: rectangles, texts, symbols, colours, tooltips and click
 * actions, without painting. layoutRow picks the variant, takes the height from rowHeight and
 * calls the layout function of that variant, which fills the one RowLayout. Those functions work
 * inward from both edges, and the name, elided if need be, gets what is left between. Adding an
 * element returns a reference into the elements vector, so an element must be finished before the
 * next one is added.
 */
#include "mainwindow/playlist/RowLayout.h"

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/playlist/PlaylistRowText.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "web/WebRenderingAvailability.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace rowcolor {
// The fourth value is the opacity out of 255: 217 is about 85 percent here, and 153 in the
// secondary colour is 60 percent.
QColor primary() { return QColor(255, 255, 255, 217); }
QColor secondary() { return QColor(235, 235, 245, 153); }
QColor red() { return QColor(255, 69, 58); }
QColor orange() { return QColor(255, 159, 10); }
QColor green() { return QColor(50, 215, 75); }
QColor blue() { return QColor(10, 132, 255); }
QColor purple() { return QColor(191, 90, 242); }
QColor gray() { return QColor(152, 152, 157); }
}  // namespace rowcolor

namespace {

constexpr double kElementSpacing = 8.0;
constexpr double kPlayingBarWidth = 4.0;
constexpr double kHandleSlotWidth = 28.0;
// This box also sets the least height of folder and clip rows, through rowHeight.
constexpr double kHandleBoxHeight = 34.0;  // 18 high plus 8 above and below
constexpr double kMemberIndent = 30.0;
constexpr double kEdgeInset = 12.0;
// This box is wider than the small symbols, so the auto button and the transition badge keep their
// columns whatever symbol they show.
constexpr double kBadgeBoxWidth = 18.0;
constexpr double kBadgeBoxHeight = 14.0;
constexpr double kCollapseBox = 28.0;
constexpr double kProgressMaxWidth = 80.0;
constexpr double kRenameMaxWidth = 340.0;

const QString kOfflineHelp = QStringLiteral(
    "File isn't readable. Double-click to locate it (the drive may have been unmounted, or mounted again at "
    "another place or with other permissions).");
const QString kGenlockHelp = QStringLiteral(
    "This clip's framerate doesn't match the external genlock rate — the card will free-run on this clip instead "
    "of locking to the reference.");
const QString kCueingHelp =
    QStringLiteral("Being prepared for the output. The clip before it stays on air until it is ready.");
const QString kAutoHelp = QStringLiteral(
    "Auto mode: off → play next clip → jump to first clip (of the folder for clips inside one, of the playlist "
    "otherwise)");

// The red word a row shows when its file cannot be played, with its help: the file is not
// there to read, it is there and its probe found why it will not play, or its web page was
// stopped.
struct FileStateBadge {
    QString text;
    QString help;
};
std::optional<FileStateBadge> fileStateBadge(const RowInputs& inputs) {
    const PlaylistItem& item = inputs.item;
    // The order decides which single problem is shown: a file that cannot be read hides whatever
    // its probe found earlier.
    if (!item.isAvailable()) return FileStateBadge{QStringLiteral("Offline"), kOfflineHelp};
    if (item.kind == PlaylistItemKind::web) {
        // The blocker's own text becomes the help. It comes before the row's page problem because
        // without web rendering no page can play, whatever its own state.
        if (auto blocker = webRenderingBlocker()) return FileStateBadge{QStringLiteral("Offline"), *blocker};
        if (!inputs.webPageProblem.isEmpty()) return FileStateBadge{QStringLiteral("Stopped"), inputs.webPageProblem};
    }
    // Web rows without either problem above also reach this test.
    if (!item.fileInfo.problem.isEmpty()) return FileStateBadge{QStringLiteral("Unplayable"), item.fileInfo.problem};
    return std::nullopt;
}

QFont rowFont(double scale, TextStyle style, std::optional<QFont::Weight> weight = std::nullopt,
              std::optional<FontDesign> design = std::nullopt) {
    return ScaledStyleFont{scale, style, design, weight}.resolved();
}

// The fractional metrics matter because the widths are summed along the line; a text must be
// measured with the very font its element carries, or its neighbours overlap or drift apart.
double lineHeightOf(const QFont& font) { return QFontMetricsF(font).height(); }
double textWidthOf(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
// A symbol drawn at a text style's size.
double symbolSide(const QFont& font) { return designPointSize(font) * 1.2; }

// Places elements on one line, left to right from a start, or right to left from an end,
// centred on the line's middle.
class LinePlacer {
public:
    // Keeps a reference to the layout's vector, so the layout must outlive the placer. Several
    // placers may fill the same vector, as the clip row does for its middle, name and detail
    // lines.
    LinePlacer(std::vector<RowElement>& out, double middleY) : out_(out), middleY_(middleY) {}

    // A negative width means the text is measured; a given width fixes the rectangle, for a column
    // or a name cut to its room. The returned reference is good only until the next element is
    // added, because the vector may move its contents.
    RowElement& text(double x, const QString& text, const QFont& font, const QColor& color, double width = -1) {
        const double w = width >= 0 ? width : textWidthOf(font, text);
        const double h = lineHeightOf(font);
        RowElement element;
        element.kind = RowElement::Kind::text;
        element.rect = QRectF(x, middleY_ - h / 2, w, h);
        element.text = text;
        element.font = font;
        element.color = color;
        out_.push_back(element);
        return out_.back();
    }

    RowElement& symbol(const QRectF& box, const QString& name, const QColor& color) {
        RowElement element;
        element.kind = RowElement::Kind::symbol;
        element.rect = box;
        element.symbol = name;
        element.color = color;
        out_.push_back(element);
        return out_.back();
    }

    // Only computes a rectangle and adds nothing. With the middle at 25, a box 34 high runs from 8
    // to 42.
    QRectF box(double x, double width, double height) const { return QRectF(x, middleY_ - height / 2, width, height); }
    double middleY() const { return middleY_; }

private:
    std::vector<RowElement>& out_;
    double middleY_;
};

// The bar is added for every row and is merely transparent while the row is not actively playing,
// so the element list keeps its start. Its colour follows isActivelyPlaying, while the row's
// background follows isCurrentlyPlaying.
void addPlayingBar(RowLayout& layout, const RowInputs& inputs, double x, double top, double height) {
    RowElement bar;
    bar.kind = RowElement::Kind::fill;
    bar.rect = QRectF(x, top, kPlayingBarWidth, height);
    bar.color = inputs.isActivelyPlaying ? orveloAccent() : QColor(Qt::transparent);
    layout.elements.push_back(bar);
}

// The name, elided into what is left, or the rename field's place while renaming.
void placeName(RowLayout& layout, LinePlacer& line, const RowInputs& inputs, double x, double available,
               const QFont& font, const QColor& color) {
    // Renaming adds no element, only a place for the field, so callers must take the width from
    // renameRect and not from the last element. Room of 500 gives a field 340 wide, 200 gives 200,
    // and negative room gives 0.
    if (inputs.isRenaming) {
        const double height = lineHeightOf(font) + 6;
        layout.renameRect = line.box(x, std::min(kRenameMaxWidth, std::max(available, 0.0)), height);
        return;
    }
    // In a narrow row the badges or buttons can leave negative room, which is held at 0 here.
    const QString shown =
        QFontMetricsF(font).elidedText(inputs.item.displayName, Qt::ElideRight, std::max(available, 0.0));
    // Even a lone ellipsis can be wider than the room, so the rectangle is capped as well;
    // otherwise what follows would be pushed further right.
    line.text(x, shown, font, color, std::min(textWidthOf(font, shown), std::max(available, 0.0)));
}

void layoutFolder(RowLayout& layout, const RowInputs& inputs, double width, double height, double scale) {
    const QFont caption = rowFont(scale, TextStyle::caption);
    const QFont captionSemibold = rowFont(scale, TextStyle::caption, QFont::DemiBold);
    const QFont nameFont = rowFont(scale, TextStyle::body, QFont::DemiBold);
    const double top = 8;
    LinePlacer line(layout.elements, height / 2);
    double x = kEdgeInset;
    addPlayingBar(layout, inputs, x, top, height - 16);
    x += kPlayingBarWidth + kElementSpacing;
    // Without a handle rectangle there is nothing to grab, but x still moves past the slot, so the
    // icon and name do not jump when playback starts or stops. For a folder x goes from 12 to 24
    // after the bar and to 60 after the slot.
    if (!inputs.isActivelyPlaying && !inputs.sortDisabled)
        layout.handleRect = line.box(x, kHandleSlotWidth, kHandleBoxHeight);
    x += kHandleSlotWidth + kElementSpacing;
    const double iconSide = symbolSide(caption);
    line.symbol(line.box(x, iconSide, iconSide), QStringLiteral("folder.fill"), rowcolor::secondary());
    x += iconSide + kElementSpacing;

    // From the right: the remove button, then the collapse button.
    double right = width - kEdgeInset;
    RowElement& remove =
        line.symbol(line.box(right - iconSide, iconSide, iconSide), QStringLiteral("trash"), rowcolor::red());
    remove.toolTip = QStringLiteral("Remove folder and the clips inside it");
    remove.action = RowAction::remove;
    right -= iconSide + kElementSpacing;
    RowElement& collapse =
        line.symbol(line.box(right - kCollapseBox, kCollapseBox, kCollapseBox),
                    inputs.item.isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                    rowcolor::secondary());
    // The button's box is 28 wide for easier clicking, while the glyph is drawn at the caption's
    // size.
    collapse.glyphSide = symbolSide(captionSemibold);
    collapse.toolTip = inputs.item.isCollapsed ? QStringLiteral("Expand folder") : QStringLiteral("Collapse folder");
    collapse.action = RowAction::toggleCollapse;
    right -= kCollapseBox + kElementSpacing;

    const QString count = folderMemberCountText(inputs.folderMemberCount);
    const double countWidth = textWidthOf(caption, count);
    // The count is measured first so that the name cannot push it out. In a row 400 wide, with
    // icons 12 wide and a count 40 wide, x is 80 and right is 332, which leaves 332 - 80 - 40 - 8
    // = 204 for the name.
    const double nameRoom = right - x - countWidth - kElementSpacing;
    placeName(layout, line, inputs, x, nameRoom, nameFont, rowcolor::primary());
    // placeName has just added the name, so the last element is the name; this must be read before
    // anything else is added. The count then follows the name directly instead of standing at the
    // right edge.
    const double nameWidth = inputs.isRenaming ? layout.renameRect.width() : layout.elements.back().rect.width();
    line.text(x + nameWidth + kElementSpacing, count, caption, rowcolor::secondary());
}

void layoutClipNameLine(RowLayout& layout, LinePlacer& line, const RowInputs& inputs, double x, double right,
                        double scale) {
    const PlaylistItem& item = inputs.item;
    const QFont caption = rowFont(scale, TextStyle::caption);
    const QFont mono = rowFont(scale, TextStyle::caption, std::nullopt, FontDesign::monospaced);
    const QFont nameFont = rowFont(scale, TextStyle::body, inputs.isSelected ? QFont::DemiBold : QFont::Normal);
    const std::optional<FileStateBadge> fileState = fileStateBadge(inputs);
    // While renaming, the icon is left out and the field starts in its place.
    if (!inputs.isRenaming) {
        const double iconSide = symbolSide(caption);
        // The kind is tested before the audio and still checks, and film is what remains for every
        // other clip.
        const QString icon = item.kind == PlaylistItemKind::web ? QStringLiteral("globe")
                             : item.isAudioItem()               ? QStringLiteral("waveform")
                             : item.isStillItem()               ? QStringLiteral("photo")
                                                                : QStringLiteral("film");
        line.symbol(line.box(x, iconSide, iconSide), icon, rowcolor::secondary());
        x += iconSide + kElementSpacing;
    }

    // The badges keep their width; the name gives way.
    struct Badge {
        QString text;
        QFont font;
        QColor color;
        QString toolTip;
    };
    // The order here is the order on screen: file problem, cueing, trim, state badges, timecode.
    // Collecting them before the name is placed lets their total width be known first.
    std::vector<Badge> badges;
    if (fileState) badges.push_back({fileState->text, caption, rowcolor::red(), fileState->help});
    if (inputs.isCueing) badges.push_back({QStringLiteral("Cueing\u2026"), caption, orveloAccent(), kCueingHelp});
    if (item.inFrame || item.outFrame) badges.push_back({QStringLiteral("[Trim]"), caption, rowcolor::orange(), {}});
    for (const QString& badge : stateBadges(item)) badges.push_back({badge, caption, rowcolor::secondary(), {}});
    // The trigger time appears only while timecode control is on, so a row can hold a trigger
    // without showing it.
    if (inputs.tcControlEnabled && item.triggerTC) {
        badges.push_back({QLatin1Char('[') + *item.triggerTC + QLatin1Char(']'), mono, orveloAccent(),
                          QStringLiteral("TC Control: starts at ") + *item.triggerTC});
    }
    // Each badge counts with the gap before it, using its own font: badges 30 and 40 wide take 8 +
    // 30 + 8 + 40 = 86 from the name's room.
    double badgesWidth = 0;
    for (const Badge& badge : badges) badgesWidth += kElementSpacing + textWidthOf(badge.font, badge.text);

    placeName(layout, line, inputs, x, right - x - badgesWidth, nameFont,
              fileState ? rowcolor::secondary() : rowcolor::primary());
    // Badges start right after the drawn name, so a short name leaves the free space to their
    // right.
    x += inputs.isRenaming ? layout.renameRect.width() : layout.elements.back().rect.width();
    for (const Badge& badge : badges) {
        x += kElementSpacing;
        RowElement& element = line.text(x, badge.text, badge.font, badge.color);
        element.toolTip = badge.toolTip;
        x += element.rect.width();
    }
}

void layoutClipDetailLine(RowLayout& layout, LinePlacer& line, const RowInputs& inputs, double x, double right,
                          double scale) {
    const PlaylistItem& item = inputs.item;
    const QFont caption = rowFont(scale, TextStyle::caption);
    const QFont caption2Mono = rowFont(scale, TextStyle::caption2, std::nullopt, FontDesign::monospaced);
    x += line.text(x, formatDuration(item.trimmedDuration()), caption, rowcolor::secondary()).rect.width() +
         kElementSpacing;

    // The format group, from the right: genlock slot, rate column, format text.
    const QColor formatColor = inputs.mismatchesGenlock ? rowcolor::orange() : rowcolor::secondary();
    // The slot is reserved even when the warning is not drawn, so rates stay in the same column in
    // all clip rows.
    const QRectF genlockSlot = line.box(right - 14, 14, 12);
    if (inputs.mismatchesGenlock) {
        line.symbol(genlockSlot, QStringLiteral("exclamationmark.triangle.fill"), rowcolor::orange()).toolTip =
            kGenlockHelp;
    }
    // A fixed width keeps the rates aligned whatever their text; it grows by a quarter, from 50 to
    // 62.5, at any scale above 1. With right at 300 and scale 1, the slot starts at 286 and the
    // rate at 232, where the format text ends.
    const double rateWidth = scale > 1.0 ? 62.5 : 50.0;
    const double rateX = genlockSlot.left() - 4 - rateWidth;
    line.text(rateX, clipRateText(item), caption, formatColor, rateWidth);
    const QString format = clipFormatText(item);
    const double formatX = rateX - textWidthOf(caption, format);
    line.text(formatX, format, caption, formatColor);

    // The transcode state takes what the format group leaves; the bar gives way first.
    const double room = formatX - kElementSpacing - x;
    if (inputs.transcodeProgress) {
        const QString help = QStringLiteral("Transcoding to ProRes…");
        // A progress that is not a number shows as not begun rather than as garbage.
        const double progress = *inputs.transcodeProgress;
        // An infinite progress also becomes 0, while 1.4 is held to 1. The finite test is needed
        // because clamp passes a NaN through unchanged.
        const double fraction = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
        const QString percent = transcodePercentText(fraction);
        // The percentage keeps its width and the bar takes the rest. With a percentage 25 wide,
        // room of 100 gives a bar of 70, room of 150 stops at 80, and room of 20 gives no bar at
        // all.
        const double barWidth = std::clamp(room - 5 - textWidthOf(caption2Mono, percent), 0.0, kProgressMaxWidth);
        RowElement bar;
        bar.kind = RowElement::Kind::progress;
        bar.rect = line.box(x, barWidth, 4);
        bar.progress = fraction;
        bar.color = orveloAccent();
        bar.toolTip = help;
        layout.elements.push_back(bar);
        x += barWidth + 5;
        line.text(x, percent, caption2Mono, rowcolor::secondary()).toolTip = help;
    } else if (inputs.transcodeDone) {
        const QString help = QStringLiteral("Transcoded to ProRes. This clears on your next action.");
        const double side = symbolSide(caption);
        line.symbol(line.box(x, side, side), QStringLiteral("checkmark.circle.fill"), rowcolor::green()).toolTip = help;
        line.text(x + side + 3, QStringLiteral("Done"), caption, rowcolor::green()).toolTip = help;
    }
}

void layoutClip(RowLayout& layout, const RowInputs& inputs, double width, double height, double scale) {
    const QFont caption = rowFont(scale, TextStyle::caption);
    const double top = 8;
    LinePlacer middle(layout.elements, height / 2);
    double x = inputs.isMember ? kMemberIndent : kEdgeInset;
    addPlayingBar(layout, inputs, x, top, height - 16);
    x += kPlayingBarWidth + kElementSpacing;
    // A playing clip has no handle, but its slot is kept. x ends at 60 for a top-level clip and at
    // 78 for a folder member, which starts 18 further in.
    if (!inputs.isActivelyPlaying) layout.handleRect = middle.box(x, kHandleSlotWidth, kHandleBoxHeight);
    x += kHandleSlotWidth + kElementSpacing;

    // The control strip, from the right: remove, auto, loop, transition badge.
    const PlaylistItem& item = inputs.item;
    const double side = symbolSide(caption);
    double right = width - kEdgeInset;
    RowElement& remove = middle.symbol(middle.box(right - side, side, side), QStringLiteral("trash"), rowcolor::red());
    remove.toolTip = QStringLiteral("Remove clip");
    remove.action = RowAction::remove;
    right -= side + kElementSpacing;
    // Green covers both auto modes; the symbol tells them apart, and jumping to the first clip
    // wins if both flags are set.
    const bool autoMode = item.autoplayNext || item.autoplayFirst;
    RowElement& autoButton = middle.symbol(middle.box(right - kBadgeBoxWidth, kBadgeBoxWidth, kBadgeBoxHeight),
                                           item.autoplayFirst  ? QStringLiteral("arrow.uturn.up")
                                           : item.autoplayNext ? QStringLiteral("forward.fill")
                                                               : QStringLiteral("forward"),
                                           autoMode ? rowcolor::green() : rowcolor::secondary());
    autoButton.glyphSide = side;
    autoButton.toolTip = kAutoHelp;
    autoButton.action = RowAction::cycleAutoMode;
    right -= kBadgeBoxWidth + kElementSpacing;
    RowElement& loop = middle.symbol(middle.box(right - side, side, side), QStringLiteral("repeat"),
                                     item.isLooping ? rowcolor::blue() : rowcolor::secondary());
    loop.toolTip = QStringLiteral("Toggle loop");
    loop.action = RowAction::toggleLoop;
    right -= side + kElementSpacing;
    if (hasTransitionBadge(item)) {
        middle
            .symbol(middle.box(right - kBadgeBoxWidth, kBadgeBoxWidth, kBadgeBoxHeight),
                    QStringLiteral("square.lefthalf.filled"), rowcolor::purple())
            .toolTip = transitionBadgeHelp(item);
    }
    // The badge's slot is taken off even when there is no transition, so the text area ends at the
    // same place in every clip row. In a row 400 wide with symbols 12 wide, right goes 388, 368,
    // 342, 322 and finally 296.
    right -= kBadgeBoxWidth + kElementSpacing;

    // The body: name line over detail line, centred as a pair.
    const double nameHeight = lineHeightOf(rowFont(scale, TextStyle::body));
    const double detailHeight = lineHeightOf(caption);
    // With a height of 50, a name line of 16 and a detail line of 13, the pair starts at 8.5 and
    // the lines are centred at 16.5 and 35.
    const double bodyTop = (height - (nameHeight + 4 + detailHeight)) / 2;
    // Covers the space between the handle slot and the control strip; in a row too narrow for both
    // its width is held at 0.
    layout.bodyRect = QRectF(x, top, std::max(right - x, 0.0), height - 16);
    LinePlacer nameLine(layout.elements, bodyTop + nameHeight / 2);
    layoutClipNameLine(layout, nameLine, inputs, x, right, scale);
    LinePlacer detailLine(layout.elements, bodyTop + nameHeight + 4 + detailHeight / 2);
    layoutClipDetailLine(layout, detailLine, inputs, x, right, scale);
}

// This variant sets no handle, body or rename rectangle and does not look at isRenaming. It has
// its own, tighter spacing of 6 and margins of 2 above and below instead of 8.
void layoutAttachedAudio(RowLayout& layout, const RowInputs& inputs, double width, double height, double scale) {
    constexpr double kAudioSpacing = 6.0;
    const PlaylistItem& item = inputs.item;
    const QFont caption = rowFont(scale, TextStyle::caption);
    const QFont caption2 = rowFont(scale, TextStyle::caption2);
    const std::optional<FileStateBadge> fileState = fileStateBadge(inputs);
    LinePlacer line(layout.elements, height / 2);
    double x = inputs.isMember ? kMemberIndent : kEdgeInset;
    addPlayingBar(layout, inputs, x, 2, height - 4);
    // The handle slot is skipped without offering a handle, which sets the link symbol in by about
    // as much as a clip's icon.
    x += kPlayingBarWidth + kAudioSpacing + kHandleSlotWidth + kAudioSpacing;
    const double side = symbolSide(caption2);
    line.symbol(line.box(x, side, side), QStringLiteral("link"), rowcolor::secondary()).toolTip =
        QStringLiteral("Connected to the image above — plays with it. Right-click to detach.");
    x += side + kAudioSpacing;
    line.symbol(line.box(x, side, side), QStringLiteral("waveform"), rowcolor::secondary());
    x += side + kAudioSpacing;

    const double right = width - kEdgeInset;
    RowElement& remove =
        line.symbol(line.box(right - side, side, side), QStringLiteral("trash"), withOpacity(rowcolor::red(), 0.85));
    remove.toolTip = QStringLiteral("Remove attached audio");
    remove.action = RowAction::remove;

    // Shows the whole file's length, not the trimmed one that clip rows show.
    const QString duration = formatDuration(item.fileInfo.duration);
    // Sums what must follow the name, each with its gap: a duration 30 wide and a badge 35 wide
    // take 6 + 30 + 6 + 35 = 77 before the name gets any room.
    double trailing = kAudioSpacing + textWidthOf(caption2, duration);
    if (fileState) trailing += kAudioSpacing + textWidthOf(caption2, fileState->text);
    const double nameRoom = std::max(right - side - kAudioSpacing - x - trailing, 0.0);
    const QString shown = QFontMetricsF(caption).elidedText(item.displayName, Qt::ElideRight, nameRoom);
    x += line.text(x, shown, caption, fileState ? rowcolor::secondary() : rowcolor::primary(),
                   std::min(textWidthOf(caption, shown), nameRoom))
             .rect.width();
    if (fileState) {
        x += kAudioSpacing;
        RowElement& badge = line.text(x, fileState->text, caption2, rowcolor::red());
        badge.toolTip = fileState->help;
        x += badge.rect.width();
    }
    line.text(x + kAudioSpacing, duration, caption2, rowcolor::secondary());
}

}  // namespace

// The first state that holds wins, so a playing row that is also selected shows the accent colour
// and not orange. Only a drop target sets the second value, and a row in none of these states gets
// the default highlight.
RowHighlight rowBackground(const RowInputs& inputs, bool isRowHovered) {
    if (inputs.isDropTarget) return {withOpacity(orveloAccent(), 0.35), true};
    if (inputs.isCurrentlyPlaying) return {withOpacity(orveloAccent(), 0.3), false};
    if (inputs.isSelected) return {withOpacity(rowcolor::orange(), 0.3), false};
    if (isRowHovered) return {withOpacity(rowcolor::gray(), 0.12), false};
    return {};
}

double rowHeight(RowVariant variant, double scale) {
    const double body = lineHeightOf(rowFont(scale, TextStyle::body));
    const double caption = lineHeightOf(rowFont(scale, TextStyle::caption));
    switch (variant) {
    // The 16 is the margin of 8 above and below that the folder and clip layouts take off again. A
    // body line up to 34 high gives a folder row of 50.
    case RowVariant::folder: return 16 + std::max({kHandleBoxHeight, body, kCollapseBox});
    // The 4 matches the margins of 2 in layoutAttachedAudio; a caption line up to 18 high gives a
    // row of 22.
    case RowVariant::attachedAudio: return 4 + std::max(18.0, caption);
    // The handle or the two text lines decide: lines of 16 and 13 need 33 with their gap, so the
    // handle's 34 wins and the row is 50 high. The gap of 4 must match the one in layoutClip, or
    // the lines no longer fit.
    case RowVariant::clip: return 16 + std::max(kHandleBoxHeight, body + 4 + caption);
    }
    return 0;
}

RowLayout layoutRow(const RowInputs& inputs, bool isRowHovered, double width, double scale) {
    RowLayout layout;
    const RowVariant variant = rowVariant(inputs.item);
    // Attached-audio rows do not follow the pointer.
    layout.highlight = rowBackground(inputs, isRowHovered && variant != RowVariant::attachedAudio);
    // The height comes from the same function that callers can ask, so a row has to be given
    // exactly rowHeight for this variant and scale, or its contents will sit off centre.
    const double height = rowHeight(variant, scale);
    switch (variant) {
    case RowVariant::folder: layoutFolder(layout, inputs, width, height, scale); break;
    case RowVariant::attachedAudio: layoutAttachedAudio(layout, inputs, width, height, scale); break;
    case RowVariant::clip: layoutClip(layout, inputs, width, height, scale); break;
    }
    return layout;
}

}  // namespace orvelo

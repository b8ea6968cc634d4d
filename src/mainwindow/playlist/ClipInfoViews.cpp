/*
 * Builds the widgets that show what is selected in the playlist: a placeholder, a folder summary,
 * a summary of several rows, and SingleClipView for one clip or web row. Texts are set once while
 * a view is built and nothing here refreshes them, so changed data needs a newly built view.
 * SingleClipView puts a grid of rows beside a thumbnail and a location row below both. It shares
 * PlaylistViewState: a resize writes the width there, and the state's change signal leads back to
 * showing or hiding the thumbnail. Clicks leave through the functions in InfoViewActions, with a
 * copy of the item.
 */
#include "mainwindow/playlist/ClipInfoViews.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/ClipInfoText.h"
#include "mainwindow/playlist/ClipThumbnailView.h"
#include "mainwindow/playlist/InfoPanelRules.h"
#include "mainwindow/playlist/InfoPanelWidgets.h"
#include "mainwindow/playlist/RowLayout.h"
#include "ui/EditableNameField.h"
#include "ui/InterfaceScaling.h"
#include "ui/NotAvailableYet.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"
#include "web/WebPageURL.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvelo {

namespace {

constexpr double kFolderSymbolOpacity = 0.85;

QLabel* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextColor(label, rowcolor::secondary());
    return label;
}

// The label may shorten the text to fit, so the tooltip carries it in full.
ElidedLabel* elidedWithToolTip(const QString& text, Qt::TextElideMode mode, QWidget* parent) {
    auto* label = new ElidedLabel(text, mode, parent);
    label->setToolTip(text);
    return label;
}

// A line whose varies is 0 shows its value in the normal look with a tooltip. Any other number
// gives a small orange italic text, so that fields on which the rows differ stand out.
QWidget* agreementValue(const InfoLine& line, QWidget* parent) {
    if (line.varies == 0) return elidedWithToolTip(line.value, Qt::ElideMiddle, parent);
    auto* varies = new ElidedLabel(line.value, Qt::ElideRight, parent);
    scaledFont(varies, TextStyle::caption);
    varies->setItalic(true);
    setTextColor(varies, rowcolor::orange());
    return varies;
}

// The value of one file-clip line, with the look its field asks for.
QWidget* fileClipValue(const InfoLine& line, const VideoFileInfo& info, QWidget* parent) {
    // Lines are told apart by their label text, so these strings must match the labels
    // fileClipLines produces to the letter. A label that is renamed there falls through to the
    // plain QLabel at the end and loses its look. Eliding in the middle keeps both the start of
    // the name and its extension in view.
    if (line.label == QLatin1String("File Name:")) return elidedWithToolTip(line.value, Qt::ElideMiddle, parent);
    if (line.label == unplayableLabel()) {
        // The reason is read whole: it says what to do.
        auto* reason = new QLabel(line.value, parent);
        reason->setObjectName(QStringLiteral("unplayableReason"));
        reason->setWordWrap(true);
        setTextColor(reason, rowcolor::red());
        return reason;
    }
    // Greyed when the file has no sound; with sound the line falls through to the plain label.
    if (line.label == QLatin1String("Audio:") && !info.hasAudio) return secondaryText(line.value, parent);
    if (line.label == QLatin1String("Video Codec:") || line.label == QLatin1String("Color Space:")) {
        return new ElidedLabel(line.value, Qt::ElideRight, parent);
    }
    return new QLabel(line.value, parent);
}

// An empty nameField would throw when called, so without one the name becomes a read-only label.
QWidget* nameFieldValue(const PlaylistItem& item, const InfoViewActions& actions, QWidget* parent) {
    if (!actions.nameField) return new QLabel(item.displayName, parent);
    return actions.nameField(item, parent);
}

// The row has no parent yet. The caller must give it to a widget or add it to another layout,
// which then owns it.
QHBoxLayout* centredRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

}  // namespace

QWidget* placeholderView(QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* row = centredRow(0);
    view->setLayout(row);
    auto* text = secondaryText(QStringLiteral("(No clip loaded)"), view);
    scaledFont(text, TextStyle::caption);
    row->addWidget(text);
    row->addStretch(1);
    return view;
}

// Two lines: the heading with its symbol, then the name with the member count behind it. The count
// comes from the caller, as the folder item alone is not asked for it.
QWidget* folderView(const PlaylistItem& folder, qsizetype memberCount, const InfoViewActions& actions,
                    QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* lines = new QVBoxLayout(view);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);

    auto* heading = centredRow(8);
    auto* symbol = new QLabel(view);
    QColor orange = rowcolor::orange();
    orange.setAlphaF(static_cast<float>(kFolderSymbolOpacity));
    // The font goes on before its height is read: the symbol is drawn in a square of that height,
    // so it grows with the text when the interface is scaled.
    scaledFont(symbol, TextStyle::body);
    const int side = symbol->fontMetrics().height();
    symbol->setPixmap(symbolIcon(u"folder.fill", orange, side).pixmap(side, side));
    auto* title = new QLabel(QStringLiteral("Folder"), view);
    scaledFont(title, TextStyle::headline);
    heading->addWidget(symbol);
    heading->addWidget(title);
    heading->addStretch(1);
    lines->addLayout(heading);

    auto* nameLine = centredRow(8);
    nameLine->addWidget(nameFieldValue(folder, actions, view));
    auto* count = secondaryText(memberCountText(memberCount), view);
    count->setObjectName(QStringLiteral("memberCount"));
    scaledFont(count, TextStyle::caption);
    nameLine->addWidget(count);
    nameLine->addStretch(1);
    lines->addLayout(nameLine);
    return view;
}

QWidget* multiSelectionView(const QList<PlaylistItem>& rows, QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* titleLine = centredRow(8);
    auto* title = new QLabel(QStringLiteral("Selected Clips Information"), view);
    scaledFont(title, TextStyle::headline);
    // The cast makes the argument fit %lld whatever type qsizetype is on the platform.
    auto* count = new InfoBadge(QString::asprintf("%lld selected", static_cast<long long>(rows.size())), orveloAccent(),
                                BadgeShape::outline, 0.3, view);
    count->setObjectName(QStringLiteral("selectedCount"));
    scaledFont(count, TextStyle::caption2, std::nullopt, QFont::DemiBold);
    titleLine->addWidget(title);
    titleLine->addWidget(count);
    titleLine->addStretch(1);
    stack->addLayout(titleLine);

    auto* block = new QWidget(view);
    QGridLayout* grid = infoRowGrid();
    block->setLayout(grid);
    // multiSelectionLines boils the rows down to one line per field, and agreementValue picks the
    // look from how far the rows agree.
    for (const InfoLine& line : multiSelectionLines(rows)) addInfoRow(grid, line.label, agreementValue(line, block));
    stack->addWidget(block);
    return view;
}

// The state is kept by reference and must outlive the view. The item and the actions are needed
// during construction alone, because the click handlers take copies.
SingleClipView::SingleClipView(const PlaylistItem& item, PlaylistViewState& state, const InfoViewActions& actions,
                               QWidget* parent)
    : QWidget(parent), state_(state) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* rowsPart = new QHBoxLayout;
    rowsPart->setContentsMargins(0, 0, 0, 0);
    rowsPart->setSpacing(10);
    // The rows have stretch 1 and the thumbnail 0, so spare width goes to the rows, and so does
    // the thumbnail's place while it is hidden.
    rowsPart->addWidget(buildRowsBlock(item, actions), 1, Qt::AlignTop);
    thumbnail_ = new ClipThumbnailView(item, this);
    thumbnail_->setContentsMargins(0, 2, 0, 0);
    rowsPart->addWidget(thumbnail_, 0, Qt::AlignTop);
    stack->addLayout(rowsPart);
    stack->addWidget(buildLocationRow(item, actions));

    connect(&state_, &PlaylistViewState::clipInfoPanelWidthChanged, this, &SingleClipView::updateThumbnailVisibility);
    // The signal reports later changes, so the first decision is made here from the width the
    // state already holds.
    updateThumbnailVisibility();
}

// A web row gets a fixed set of lines and returns early; a file row takes its lines from
// fileClipLines, in the order given there. The name comes first for both.
QWidget* SingleClipView::buildRowsBlock(const PlaylistItem& item, const InfoViewActions& actions) {
    auto* block = new QWidget(this);
    QGridLayout* grid = infoRowGrid();
    block->setLayout(grid);
    addInfoRow(grid, QStringLiteral("Name:"), nameFieldValue(item, actions, block));
    if (item.kind == PlaylistItemKind::web) {
        addInfoRow(grid, QStringLiteral("Type:"), new QLabel(QStringLiteral("Web Page"), block));
        // Without a resolution of its own the web row shows "Output format", greyed to set it
        // apart from real numbers.
        const auto raster = webResolutionText(item.fileInfo);
        addInfoRow(grid, QStringLiteral("Resolution:"),
                   raster ? new QLabel(*raster, block) : secondaryText(QStringLiteral("Output format"), block));
        addInfoRow(grid, QStringLiteral("Audio:"), secondaryText(QStringLiteral("Muted"), block));
        return block;
    }
    for (const InfoLine& line : fileClipLines(item)) {
        addInfoRow(grid, line.label, fileClipValue(line, item.fileInfo, block));
    }
    return block;
}

QWidget* SingleClipView::buildLocationRow(const PlaylistItem& item, const InfoViewActions& actions) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    const bool isWeb = item.kind == PlaylistItemKind::web;
    line->addWidget(infoRowLabel(isWeb ? QStringLiteral("URL:") : QStringLiteral("File Path:"), row));

    auto* inner = centredRow(4);
    // The masked address feeds both the label and its tooltip, so the password appears in neither.
    // The click handlers receive the item itself, with its address as stored.
    const QString where =
        isWeb ? WebPageURL::withPasswordMasked(item.webURLString.value_or(QString())) : fileFolderPath(item);
    auto* location = elidedWithToolTip(where, Qt::ElideMiddle, row);
    location->setObjectName(QStringLiteral("location"));
    scaledFont(location, TextStyle::caption);
    // Its own width when there is room, so that the buttons follow the text; shortened when not.
    location->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    inner->addWidget(location);
    // The click comes long after this function has returned, so the inner lambda copies the action
    // and the item instead of holding references. An empty action makes the click do nothing.
    const auto forward = [&item](const std::function<void(const PlaylistItem&)>& action) {
        return [action, item] {
            if (action) action(item);
        };
    };
    if (isWeb) {
        QToolButton* edit = symbolButton(QStringLiteral("pencil"), QStringLiteral("Edit URL"), row);
        connect(edit, &QToolButton::clicked, row, forward(actions.editWebPage));
        // The click is already ignored without a handler; the mark tells the user why.
        if (!actions.editWebPage) markNotAvailableYet(*edit);
        QToolButton* open = symbolButton(QStringLiteral("safari"), QStringLiteral("Open in Browser"), row);
        connect(open, &QToolButton::clicked, row, forward(actions.openInBrowser));
        inner->addWidget(edit);
        inner->addWidget(open);
    } else {
        QToolButton* reveal = symbolButton(QStringLiteral("folder"), QStringLiteral("Open in file manager"), row);
        connect(reveal, &QToolButton::clicked, row, forward(actions.revealFile));
        inner->addWidget(reveal);
    }
    // The stretch takes the spare width at the end, which keeps the buttons right behind the text.
    inner->addStretch(1);
    line->addLayout(inner, 1);
    return row;
}

// The width of the whole view is reported, not that of the rows, which itself changes as the
// thumbnail comes and goes.
void SingleClipView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    state_.setClipInfoPanelWidth(width());
}

// Hiding does not stop the loading begun in the thumbnail's constructor, so the picture may be
// ready by the time the panel is wide enough.
void SingleClipView::updateThumbnailVisibility() {
    thumbnail_->setVisible(showsThumbnail(state_.clipInfoPanelWidth()));
}

}  // namespace orvelo

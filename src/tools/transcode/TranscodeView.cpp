/*
 * Lays out the transcode window and keeps it in step with the clip model and the manager. Their
 * signals lead to updateState(), which works out afresh what is shown and enabled instead of
 * relying on what the signal was about. In the other direction, the buttons tick rows in the model
 * or hand the ticked clips and the picked options to the manager. A row the manager holds as
 * pending is taken up when it is announced and again when the view is shown. The constructor
 * builds all widgets before it connects signals, because updateState() uses them without null
 * checks.
 */
#include "tools/transcode/TranscodeView.h"

#include "model/PlaylistItem.h"
#include "settings/AppSettings.h"
#include "tools/transcode/TranscodeClipRules.h"
#include "tools/transcode/TranscodeClipTable.h"
#include "tools/transcode/TranscodeClipTableModel.h"
#include "tools/transcode/TranscodeManager.h"
#include "ui/Divider.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"
#include "ui/symbols/SymbolPainter.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kInset = 12;
constexpr int kFooterSpacing = 16;
constexpr int kActionSpacing = 12;
constexpr int kPlaceholderSymbolSize = 40;

const char* const kDescription =
    "ProRes is the codec this player is happiest with: every frame stands alone, so "
    "frame-accurate seeks, trims, and reverse shuttle are instant. Long-GOP camera codecs \u2014 especially "
    "H.265/HEVC \u2014 decode from distant keyframes and can stutter under scrubbing and shuttle. Highlighted rows "
    "are transcode candidates. The original files are not modified; the new file lands next to each original as "
    "\u201C<name>_ProRes.mov\u201D and the playlist row switches to it (trim, bookmarks, loop/auto, volume all carry "
    "over).";

// Changes one role in a copy of the label's palette, so its other colours stay as they are.
void paintSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toneColor(Tone::secondary));
    label->setPalette(palette);
}

// The entries carry no data of their own: an entry's index is the value's place in allCases(), and
// pickedValue() relies on that. Sorting or inserting entries here alone would make the picker
// return the wrong value. The initial value must be one of the cases.
template <typename E>
void fillPicker(QComboBox* picker, E initial) {
    const std::vector<E> cases = allCases<E>();
    for (const E value : cases) picker->addItem(displayText(value));
    picker->setCurrentIndex(int(std::find(cases.begin(), cases.end(), initial) - cases.begin()));
}

// Turns the index back into a value through the same list that filled the picker. A picker with
// nothing selected reports -1, which is read as the first case.
template <typename E>
E pickedValue(const QComboBox* picker) {
    return allCases<E>().at(std::size_t(std::max(picker->currentIndex(), 0)));
}

// Two buttons that stand in an invisible layout only to reserve their width.
QWidget* reservedWidth(QWidget* parent, const QList<QWidget*>& widgets) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kActionSpacing);
    // Adding a widget to the layout also makes it a child of the row, so hiding the row hides it.
    for (QWidget* widget : widgets) layout->addWidget(widget);
    QSizePolicy policy = row->sizePolicy();
    // A layout normally gives a hidden widget no space; this makes it keep the row's width.
    policy.setRetainSizeWhenHidden(true);
    row->setSizePolicy(policy);
    row->hide();
    return row;
}

}  // namespace

TranscodeView::TranscodeView(PlaylistManager& playlist, TranscodeManager& manager, AppSettings& settings,
                             QWidget* parent)
    : QWidget(parent), playlist_(playlist), manager_(manager), settings_(settings),
      model_(new TranscodeClipTableModel(playlist, manager, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(horizontalDivider(this));
    // Has to exist before makePlaceholder(), which uses it as the parent.
    body_ = new QStackedWidget(this);
    table_ = new TranscodeClipTable(*model_, body_);
    placeholder_ = makePlaceholder();
    body_->addWidget(table_);
    body_->addWidget(placeholder_);
    // The stretch of 1 gives the body all spare height, while header and footer keep their own.
    layout->addWidget(body_, 1);
    layout->addWidget(horizontalDivider(this));
    layout->addWidget(makeFooter());
    setMinimumHeight(kMinimumHeight);

    // A tick, a new list, a changed row and a manager update can each alter the buttons, so all
    // four lead to the same refresh.
    connect(model_, &TranscodeClipTableModel::selectionChanged, this, &TranscodeView::updateState);
    connect(model_, &QAbstractItemModel::modelReset, this, &TranscodeView::updateState);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TranscodeView::updateState);
    connect(&manager_, &TranscodeManager::changed, this, &TranscodeView::updateState);
    connect(&manager_, &TranscodeManager::pendingPreselectIDChanged, this, &TranscodeView::consumePendingPreselect);
    connect(&settings_.uiFontScale, &SettingBase::changed, this,
            [this] { appFontScale(this, settings_.uiFontScale.value()); });
    // The connection covers later changes only, so the present scale is applied once here.
    appFontScale(this, settings_.uiFontScale.value());
    updateState();
}

// Refreshes the model first, so callers act on the playlist as it is now and not on the rows last
// shown.
QList<PlaylistItem> TranscodeView::clips() const {
    model_->refresh();
    return model_->clips();
}

TranscodePreset TranscodeView::preset() const { return pickedValue<TranscodePreset>(presetPicker_); }
TranscodeResolution TranscodeView::resolution() const { return pickedValue<TranscodeResolution>(resolutionPicker_); }
TranscodeFrameRate TranscodeView::frameRate() const { return pickedValue<TranscodeFrameRate>(frameRatePicker_); }

QWidget* TranscodeView::makeHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Optimize clips for playback"), header);
    scaledFont(title, TextStyle::title3, std::nullopt, QFont::DemiBold);
    // The text is a narrow literal with curly quotes and dashes, so it is decoded as UTF-8.
    auto* description = new QLabel(QString::fromUtf8(kDescription), header);
    description->setObjectName(QStringLiteral("transcodeDescription"));
    description->setWordWrap(true);
    scaledFont(description, TextStyle::caption);
    paintSecondary(description);
    layout->addWidget(title);
    layout->addWidget(description);
    return header;
}

QWidget* TranscodeView::makePlaceholder() {
    auto* placeholder = new QWidget(body_);
    placeholder->setObjectName(QStringLiteral("transcodePlaceholder"));
    auto* layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(kInset * 2, kInset, kInset * 2, kInset);
    layout->setSpacing(6);
    auto* symbol = new QLabel(placeholder);
    symbol->setPixmap(symbolIcon(u"film", toneColor(Tone::secondary), kPlaceholderSymbolSize)
                          .pixmap(kPlaceholderSymbolSize, kPlaceholderSymbolSize));
    symbol->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("No clips to transcode"), placeholder);
    title->setAlignment(Qt::AlignCenter);
    scaledFont(title, kDefaultTextSize, QFont::Bold);
    auto* description = new QLabel(QStringLiteral("Add video clips to the playlist first. Folders, still images and "
                                                  "audio-only files don't appear here."),
                                   placeholder);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    paintSecondary(description);
    // Equal stretches above and below keep the symbol and texts in the middle of the body.
    layout->addStretch(1);
    layout->addWidget(symbol);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addStretch(1);
    return placeholder;
}

// Creates the pickers and, through makeActionGroup(), the buttons that updateState() needs. The
// starting choices are ProRes 422 HQ at the source's own size and frame rate.
QWidget* TranscodeView::makeFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(kFooterSpacing);

    presetPicker_ = new QComboBox(footer);
    presetPicker_->setObjectName(QStringLiteral("presetPicker"));
    fillPicker(presetPicker_, TranscodePreset::proResHQ);
    resolutionPicker_ = new QComboBox(footer);
    resolutionPicker_->setObjectName(QStringLiteral("resolutionPicker"));
    fillPicker(resolutionPicker_, TranscodeResolution::original);
    frameRatePicker_ = new QComboBox(footer);
    frameRatePicker_->setObjectName(QStringLiteral("frameRatePicker"));
    fillPicker(frameRatePicker_, TranscodeFrameRate::original);

    layout->addWidget(makePicker(QStringLiteral("Target codec"), presetPicker_));
    layout->addWidget(makePicker(QStringLiteral("Target resolution"), resolutionPicker_));
    QWidget* frameRate = makePicker(QStringLiteral("Target frame rate"), frameRatePicker_);
    frameRate->setToolTip(
        QStringLiteral("Re-times the picture by repeating or dropping frames; duration and audio "
                       "stay as they are. Embedded timecode is rewritten to the new rate."));
    layout->addWidget(frameRate);
    // Takes the spare width, which pushes the buttons to the trailing edge, and keeps at least 16
    // pixels between them and the pickers.
    layout->addSpacerItem(new QSpacerItem(kFooterSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(makeActionGroup());
    return footer;
}

QWidget* TranscodeView::makePicker(const QString& title, QComboBox* picker) {
    // The picker arrives as a child of the footer; the group takes its place there and the picker
    // then moves into the group.
    auto* group = new QWidget(picker->parentWidget());
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(title, group);
    label->setBuddy(picker);
    scaledFont(label, TextStyle::body);
    scaledFont(picker, TextStyle::body);
    picker->setParent(group);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(label);
    layout->addWidget(picker);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The group is listed and not the bare picker, so disabling it during a run greys the label
    // too.
    pickers_.append(group);
    return group;
}

// Stacks three rows in one grid cell: two hidden ones that only reserve width, and the visible
// one. The cell is as wide as its widest row, so switching between idle and running does not shift
// the footer.
QWidget* TranscodeView::makeActionGroup() {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("transcodeActions"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto trailing = Qt::AlignRight | Qt::AlignVCenter;

    // The group keeps one width whatever it shows, for counts of up to three digits.
    auto* reservedLabel = new QLabel(progressCountText(999, 999), group);
    scaledFont(reservedLabel, TextStyle::caption);
    // The idle row: the select button beside the transcode button with a count of 999. These
    // buttons are measured only and are not connected to anything.
    grid->addWidget(reservedWidth(group, {new QPushButton(QStringLiteral("Select all not optimal"), group),
                                          new QPushButton(transcodeButtonCaption(999), group)}),
                    0, 0, trailing);
    // The row during a run: the select button, the progress text for 999 of 999 and the cancel
    // button.
    grid->addWidget(reservedWidth(group, {new QPushButton(QStringLiteral("Select all not optimal"), group),
                                          reservedLabel, new QPushButton(QStringLiteral("Cancel"), group)}),
                    0, 0, trailing);

    // Holds the real controls. updateState() hides either the transcode button or the progress
    // text and cancel button, so they never show together.
    auto* visible = new QWidget(group);
    auto* row = new QHBoxLayout(visible);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kActionSpacing);
    selectNotOptimalButton_ = new QPushButton(QStringLiteral("Select all not optimal"), visible);
    selectNotOptimalButton_->setObjectName(QStringLiteral("selectNotOptimalButton"));
    progressLabel_ = new QLabel(visible);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    scaledFont(progressLabel_, TextStyle::caption);
    paintSecondary(progressLabel_);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), visible);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    transcodeButton_ = new QPushButton(visible);
    transcodeButton_->setObjectName(QStringLiteral("transcodeButton"));
    // In Qt a default button answers Return only inside a dialog; the shortcuts below work in any
    // window.
    transcodeButton_->setDefault(true);
    row->addWidget(selectNotOptimalButton_);
    row->addWidget(progressLabel_);
    row->addWidget(cancelButton_);
    row->addWidget(transcodeButton_);
    grid->addWidget(visible, 0, 0, trailing);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(selectNotOptimalButton_, &QPushButton::clicked, this, &TranscodeView::selectAllNotOptimal);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { manager_.requestCancel(); });
    connect(transcodeButton_, &QPushButton::clicked, this, &TranscodeView::startTranscode);
    // The transcode button is the window's default button: Return presses it.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are separate keys in Qt, so each gets a shortcut. The
        // context limits both to when the focus is in this view or one of its children.
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The visibility check matters during a run: the button is hidden then but stays
            // enabled while clips are ticked, and click() works on a hidden button, so Return
            // would start a second run.
            if (transcodeButton_->isVisible() && transcodeButton_->isEnabled()) transcodeButton_->click();
        });
    }
    return group;
}

void TranscodeView::selectAllNotOptimal() { model_->setSelectedIDs(idsNotRated(clips(), CodecHealth::optimal)); }

// Matches the ticks against a freshly read list, and does nothing when that leaves no clip.
void TranscodeView::startTranscode() {
    const QList<PlaylistItem> ticked = tickedClips(clips(), model_->selectedIDs());
    if (ticked.isEmpty()) return;
    manager_.start(ticked, preset(), resolution(), frameRate());
}

void TranscodeView::consumePendingPreselect() {
    const std::optional<QUuid> pending = manager_.pendingPreselectID();
    if (!pending) return;
    // Cleared before the run check, so a request that comes during a run is dropped and does not
    // surface later. If clearing emits the change signal, the nested call finds nothing pending
    // and returns.
    manager_.setPendingPreselectID(std::nullopt);
    if (manager_.isRunning()) return;
    // An ID that is not among the listed rows leaves the ticks as they are.
    if (idsOf(clips()).contains(*pending)) model_->setSelectedIDs({*pending});
}

void TranscodeView::preselectPoorPerformers() {
    // Existing ticks win, so showing the view again does not replace the operator's choice.
    if (!model_->selectedIDs().isEmpty() || manager_.isRunning()) return;
    model_->setSelectedIDs(idsRated(clips(), CodecHealth::poor));
}

void TranscodeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and must not change the ticks.
    if (event->spontaneous()) return;
    // The pending row goes first: its tick then keeps the poorly rated rows from being ticked as
    // well. If it ticks nothing, those rows are still offered.
    consumePendingPreselect();
    preselectPoorPerformers();
}

void TranscodeView::updateState() {
    // Reads the model's list as it stands. Going through clips() would refresh the model from
    // within a slot of its own signals.
    const QList<PlaylistItem>& listed = model_->clips();
    const bool running = manager_.isRunning();
    body_->setCurrentWidget(listed.isEmpty() ? placeholder_ : static_cast<QWidget*>(table_));
    for (QWidget* picker : pickers_) picker->setEnabled(!running);
    selectNotOptimalButton_->setEnabled(!running && !idsNotRated(listed, CodecHealth::optimal).isEmpty());
    // What goes away is hidden first: the footer's layout keeps the widest size it was asked
    // for, and the group is never to be wider than its reserved width.
    const QList<QWidget*> runOnly{progressLabel_, cancelButton_};
    // When a run starts, the transcode button is hidden and then the progress text and cancel
    // button appear; when it ends, the same happens the other way round.
    for (QWidget* widget : running ? QList<QWidget*>{transcodeButton_} : runOnly) widget->hide();
    for (QWidget* widget : running ? runOnly : QList<QWidget*>{transcodeButton_}) widget->show();
    progressLabel_->setText(progressCountText(manager_.finishedCount(), manager_.queuedCount()));
    // Counts the clips with the rule startTranscode() uses, on the rows now listed. With 3 ticked
    // clips the caption is made for 3 and the button is enabled; with 0 it is disabled.
    const qsizetype ticked = tickedClips(listed, model_->selectedIDs()).size();
    transcodeButton_->setText(transcodeButtonCaption(ticked));
    transcodeButton_->setEnabled(ticked > 0);
}

}  // namespace orvelo

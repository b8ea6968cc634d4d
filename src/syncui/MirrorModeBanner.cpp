/*
 * Shows one of two rows, the banner of a current pairing or the notice of a lost one, or hides
 * itself. Every signal it follows leads to refresh(), which reads the current state afresh, picks
 * the row and has showBanner() or showNotice() fill it. The buttons act on the mirror, the engine
 * or the settings navigation and leave the bar alone; it changes when their signals come back.
 * Each button row is rebuilt only when its set of buttons differs from the one last placed.
 */
#include "syncui/MirrorModeBanner.h"

#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/StatusDot.h"
#include "settingsui/UnavailabilityBadge.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/media/SyncMedia.h"
#include "syncui/BannerTitleButton.h"
#include "syncui/BarButton.h"
#include "syncui/HoldButton.h"
#include "syncui/SyncPanelMeasures.h"
#include "ui/InterfaceScaling.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace orvelo {
namespace {
constexpr int kBannerPaddingX = 14;
constexpr int kBannerPaddingY = 8;
// With the vertical padding the bar is at least 30 + 2 × 8 = 46 high, whichever row it shows.
constexpr int kRowHeight = 30;
constexpr int kMediaSpacing = 8;
constexpr int kMediaBarWidth = 120;
constexpr int kMediaFileMaxWidth = 260;
constexpr double kBackgroundOpacity = 0.14;
constexpr double kEdgeOpacity = 0.5;

// Gray leaves the switch and takes the return below. Without a default label a compiler can warn
// about a tone that is added but not handled.
QColor toneColor(BannerTone tone) {
    switch (tone) {
    case BannerTone::red: return failureRed();
    case BannerTone::orange: return attentionOrange();
    case BannerTone::green: return liveGreen();
    case BannerTone::gray: break;
    }
    // The dark appearance's system gray.
    return {142, 142, 147};
}

QHBoxLayout* barRow(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Returns the label it was given, so a new one can be styled where it is created. The colour is
// worked out once, from the parent.
QLabel* secondaryCaption(QWidget* parent, QLabel* label) {
    // File names and the peer's name are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    scaledFont(label, TextStyle::caption, FontDesign::monospaced);
    QPalette look = label->palette();
    look.setColor(QPalette::WindowText, secondaryTextColor(*parent));
    label->setPalette(look);
    return label;
}

// A button's own action can change the set it belongs to, so it is deleted only once its
// click has returned.
void clearRow(QHBoxLayout* row) {
    // takeAt() hands the item over to the caller and returns null once the row is empty, which
    // ends the loop.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old button is hidden now; for a hold
            // button this also cancels a hold in progress.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the item frees only the layout's entry, not the widget it refers to.
        delete item;
    }
}

}  // namespace

MirrorModeBanner::MirrorModeBanner(MirrorModeBannerServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // The fixed vertical policy keeps the bar at its row's height when the window has height to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Both rows share this layout. A hidden one takes no space, so the visible row gets the full
    // width.
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(kBannerPaddingX, kBannerPaddingY, kBannerPaddingX, kBannerPaddingY);

    bannerRow_ = new QWidget(this);
    bannerRow_->setMinimumHeight(kRowHeight);
    auto* banner = barRow(bannerRow_, kBannerSpacing);
    titleButton_ = new BannerTitleButton(bannerRow_);
    connect(titleButton_, &QAbstractButton::clicked, this, &MirrorModeBanner::openBackupSettings);
    banner->addWidget(titleButton_, 0, Qt::AlignVCenter);
    // Gathers the count, bar and file name, so that one setVisible() shows or hides the whole copy
    // display.
    mediaGroup_ = new QWidget(bannerRow_);
    auto* media = barRow(mediaGroup_, kMediaSpacing);
    mediaCount_ = secondaryCaption(this, new QLabel(mediaGroup_));
    mediaBar_ = new QProgressBar(mediaGroup_);
    // A progress bar counts in whole numbers, so showMedia() scales the copy's fraction to these
    // steps.
    mediaBar_->setRange(0, kCopyBarSteps);
    mediaBar_->setTextVisible(false);
    mediaBar_->setFixedWidth(kMediaBarWidth);
    mediaFile_ = new MiddleElidedLabel(mediaGroup_);
    secondaryCaption(this, mediaFile_);
    // Its whole text when the bar has room, elided in the middle when not.
    mediaFile_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mediaFile_->setMaximumWidth(kMediaFileMaxWidth);
    mediaFile_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    media->addWidget(mediaCount_);
    media->addWidget(mediaBar_);
    media->addWidget(mediaFile_);
    banner->addWidget(mediaGroup_, 0, Qt::AlignVCenter);
    // Pushes the buttons to the right edge.
    banner->addStretch(1);
    // Created without a parent: addLayout() below hands it to the banner's layout. It stays in
    // place for good, and only the buttons inside it come and go.
    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(kBannerSpacing);
    banner->addLayout(buttonRow_);
    root->addWidget(bannerRow_);

    noticeRow_ = new QWidget(this);
    noticeRow_->setMinimumHeight(kRowHeight);
    auto* notice = barRow(noticeRow_, kBannerSpacing);
    auto* noticeDot = new StatusDot(noticeRow_);
    noticeDot->setDiameter(10);
    noticeDot->setOffColor(toneColor(BannerTone::red));
    noticeText_ = new QLabel(noticeRow_);
    noticeText_->setTextFormat(Qt::PlainText);
    scaledFont(noticeText_, TextStyle::headline, FontDesign::monospaced);
    notice->addWidget(noticeDot, 0, Qt::AlignVCenter);
    notice->addWidget(noticeText_, 0, Qt::AlignVCenter);
    notice->addStretch(1);
    noticeButtonRow_ = new QHBoxLayout;
    noticeButtonRow_->setSpacing(kBannerSpacing);
    notice->addLayout(noticeButtonRow_);
    root->addWidget(noticeRow_);

    // Each connection below names this as its context, so it ends when the banner is destroyed.
    const auto follow = [this] { refresh(); };
    AppSettings& settings = services_.settings;
    connect(&settings.syncEnabled, &SettingBase::changed, this, follow);
    SyncEngine& engine = services_.engine;
    // The loop needs pointers of one type, so a signal with other parameters has to be connected
    // on its own.
    for (auto signal : {&SyncEngine::linkStateChanged, &SyncEngine::pairingChanged, &SyncEngine::candidatesChanged,
                        &SyncEngine::peerChanged, &SyncEngine::lostNoticeChanged})
        connect(&engine, signal, this, follow);
    SyncMirror& mirror = services_.mirror;
    for (auto signal :
         {&SyncMirror::localControlChanged, &SyncMirror::rejoinPendingChanged, &SyncMirror::followBlockedChanged})
        connect(&mirror, signal, this, follow);
    connect(&services_.media, &SyncMedia::progressChanged, this, follow);
    connect(&services_.settingsSync, &ProjectSettingsSync::reportChanged, this, follow);
    // The signals bring only later changes, so the first state is read here.
    refresh();
}

QColor MirrorModeBanner::stateColor() const {
    // While the notice shows, state_ may still hold the tone of the last banner, so it is not
    // consulted.
    return toneColor(shownBar_ == MirrorBar::notice ? BannerTone::red : state_.tone);
}

QString MirrorModeBanner::shownText() const {
    switch (shownBar_) {
    case MirrorBar::banner: return titleButton_->title()->text();
    case MirrorBar::notice: return noticeText_->text();
    case MirrorBar::nothing: break;
    }
    return {};
}

// Lists the shown row's buttons from left to right, and none when the bar shows nothing. It tests
// isHidden() rather than isVisible(), so the buttons count even while the window around the bar is
// not on screen.
std::vector<QAbstractButton*> MirrorModeBanner::buttons() const {
    QHBoxLayout* row = shownBar_ == MirrorBar::notice ? noticeButtonRow_ : buttonRow_;
    std::vector<QAbstractButton*> found;
    if (shownBar_ == MirrorBar::nothing) return found;
    for (int index = 0; index < row->count(); ++index)
        if (auto* button = qobject_cast<QAbstractButton*>(row->itemAt(index)->widget()); button && !button->isHidden())
            found.push_back(button);
    return found;
}

void MirrorModeBanner::refresh() {
    const SyncEngine& engine = services_.engine;
    // showBanner() dereferences the pairing, and showNotice() the notice when no lost peer is
    // kept. The choice made here must therefore name a bar only when the value it needs is
    // present.
    shownBar_ = whichMirrorBar(services_.settings.syncEnabled.value(), engine.pairing().has_value(),
                               engine.lostNotice().has_value());
    // Both rows are set each time, so changing from one to the other hides the old one. Hiding the
    // banner row also hides its hold buttons, which ends a hold without acting.
    bannerRow_->setVisible(shownBar_ == MirrorBar::banner);
    noticeRow_->setVisible(shownBar_ == MirrorBar::notice);
    if (shownBar_ == MirrorBar::banner) showBanner();
    if (shownBar_ == MirrorBar::notice) showNotice();
    setVisible(shownBar_ != MirrorBar::nothing);
    // The background and edge take their colour from the state, so they are repainted even if no
    // child changed.
    update();
}

void MirrorModeBanner::showBanner() {
    const SyncEngine& engine = services_.engine;
    const SyncMirror& mirror = services_.mirror;
    const SyncPairing& pairing = *engine.pairing();
    // The designated initializers have to keep the order in which the struct declares its fields.
    state_ = mirrorBannerState({
        .role = pairing.role,
        .connected = engine.linkState() == SyncLinkState::connected,
        .localControl = mirror.localControl(),
        .rejoinPending = mirror.rejoinPending(),
        .peerMirroring = engine.peerMirroring(),
        .followBlocked = mirror.followBlocked(),
        .peerName = pairing.peerName,
    });
    titleButton_->dot()->setOffColor(toneColor(state_.tone));
    titleButton_->title()->setText(state_.title);
    const QStringList& attention = services_.settingsSync.report().attention;
    const std::optional<QString> attentionLine = attentionText(pairing.role, attention);
    titleButton_->attention()->setVisible(attentionLine.has_value());
    // With nothing to report, the label is emptied as well as hidden, so no old text stays behind.
    titleButton_->attention()->setText(attentionLine.value_or(QString()));
    titleButton_->attention()->setToolTip(attentionTooltip(attention));
    showMedia();
    placeButtons(state_.buttons);
}

void MirrorModeBanner::showMedia() {
    const SyncMedia& media = services_.media;
    mediaGroup_->setVisible(media.isSyncing());
    // Without a copy the group is hidden, and its labels and bar keep their last values until the
    // next one.
    if (!media.isSyncing()) return;
    mediaCount_->setText(mediaCountText(media.doneFiles(), media.totalFiles()));
    // The cast rounds down, so progress just under 1.0 leaves the bar a step short of full.
    mediaBar_->setValue(static_cast<int>(media.overallProgress() * kCopyBarSteps));
    const bool hasFile = !media.currentFileName().isEmpty();
    // Between files there may be no name to show; the count and the bar stay visible then.
    mediaFile_->setVisible(hasFile);
    if (hasFile) mediaFile_->setText(currentFileText(media.currentFileName(), media.currentFileProgress()));
}

void MirrorModeBanner::placeButtons(const std::vector<MirrorButton>& buttons) {
    // Only a change of the set rebuilds them, so a hold in progress survives the media
    // copy's and the peer's other news.
    if (placedButtons_ == buttons) return;
    placedButtons_ = buttons;
    clearRow(buttonRow_);
    for (MirrorButton button : buttons) {
        QWidget* made = makeButton(button);
        buttonRow_->addWidget(made, 0, Qt::AlignVCenter);
        // A child added to a shown bar stays hidden until told otherwise.
        made->show();
    }
}

// The face decides label, look and kind of button, and the switch decides the action. A new
// MirrorButton needs a case here, or its button gets an empty action and a click does nothing.
QWidget* MirrorModeBanner::makeButton(MirrorButton button) {
    const MirrorButtonFace face = mirrorButtonFace(button);
    // The lambdas capture these local references, yet they refer to the mirror and engine
    // themselves and stay valid after the return. Both objects must outlive the buttons.
    SyncMirror& mirror = services_.mirror;
    SyncEngine& engine = services_.engine;
    std::function<void()> action;
    switch (button) {
    case MirrorButton::mirrorFromPrimaryDisabled: break;
    case MirrorButton::mirrorFromPrimary:
    case MirrorButton::mirrorFromPrimaryProminent:
        // Either call may refresh the bar and take this very button off it. The deferred deletion
        // in clearRow() keeps the button, and with it this lambda, alive until both calls are
        // done.
        action = [&mirror] {
            mirror.setLocalControl(false);
            mirror.setRejoinPending(false);
        };
        break;
    // Only drops the pending rejoin; local control stays as it is.
    case MirrorButton::stayIndependent: action = [&mirror] { mirror.setRejoinPending(false); }; break;
    case MirrorButton::unpair: action = [&engine] { engine.unpair(); }; break;
    case MirrorButton::takeLocalControl:
        action = [&mirror] {
            mirror.setLocalControl(true);
            log::line("SYNC-MIRROR", "Take Local Control");
        };
        break;
    case MirrorButton::mirrorToBackup: action = [&mirror] { mirror.requestMirrorFromPrimary(); }; break;
    case MirrorButton::stopMirroring: action = [&mirror] { mirror.requestStopMirroring(); }; break;
    }
    BarButton* made = nullptr;
    // A hold button is never prominent, so face.prominent counts only in the other branch.
    if (face.hold) {
        const QColor tint = toneColor(button == MirrorButton::stopMirroring ? BannerTone::green : BannerTone::orange);
        made = new HoldButton(face.label, tint, std::move(action), services_.settings, bannerRow_);
    } else {
        made = new BarButton(face.label, face.prominent, std::move(action), bannerRow_);
    }
    made->setEnabled(face.enabled);
    return made;
}

void MirrorModeBanner::showNotice() {
    const SyncEngine& engine = services_.engine;
    const std::optional<SyncPairing>& lostPeer = engine.lostPeer();
    // For a kept peer the text also depends on the current candidates, which is why
    // candidatesChanged refreshes the bar. Otherwise the engine's own notice is shown.
    noticeText_->setText(lostPeer ? lostPeerText(*lostPeer, engine.candidates()) : *engine.lostNotice());
    placeNoticeButtons(lostPeer.has_value());
}

// There are two sets: "Re-Pair" and "Dismiss" when the lost peer is kept, "Pair" alone when it is
// not. News that leaves this unchanged keeps the existing buttons.
void MirrorModeBanner::placeNoticeButtons(bool kept) {
    if (noticeKeptPairing_ == kept) return;
    noticeKeptPairing_ = kept;
    clearRow(noticeButtonRow_);
    SyncEngine& engine = services_.engine;
    const auto add = [this](BarButton* button) {
        noticeButtonRow_->addWidget(button);
        // Like the banner's buttons, one added to a row already on screen has to be shown
        // explicitly.
        button->show();
    };
    if (kept) {
        add(new BarButton(
            QStringLiteral("Re-Pair"), true, [&engine] { engine.rePair(); }, noticeRow_));
        add(new BarButton(
            QStringLiteral("Dismiss"), false, [&engine] { engine.clearLostNotice(); }, noticeRow_));
    } else {
        add(new BarButton(
            QStringLiteral("Pair"), true, [this] { openBackupSettings(); }, noticeRow_));
    }
}

void MirrorModeBanner::openBackupSettings() {
    // The tab is requested before the settings open, so the request is in place by then. Without
    // an openSettings callback only the request is made.
    services_.navigation.setRequestedTab(SettingsTab::backup);
    if (services_.openSettings) services_.openSettings();
}

// Lays a faint wash of the state's colour over the whole bar, then a stronger line one pixel high
// along the bottom: at a height of 46 it lies at y = 45. The rows are child widgets and draw
// themselves on top.
void MirrorModeBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = stateColor();
    background.setAlphaF(static_cast<float>(kBackgroundOpacity));
    painter.fillRect(rect(), background);
    QColor edge = stateColor();
    edge.setAlphaF(static_cast<float>(kEdgeOpacity));
    painter.fillRect(QRect(0, height() - 1, width(), 1), edge);
}

}  // namespace orvelo

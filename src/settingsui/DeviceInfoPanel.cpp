/*
 * Builds the tab's column of header, banner, cards, empty notice and formats, and redraws a part
 * when its source changes. Showing the panel with no outputs listed starts a scan; the scan's
 * signals rebuild the cards, and cards_ then decides the empty notice, the Re-engage button and,
 * together with the rows held by navigation, the formats section. The DeckLink driver is read on a
 * detached thread, whose answer crosses back through a shared DeviceInfoPanelReturn that the
 * destructor cuts under its lock.
 */
#include "settingsui/DeviceInfoPanel.h"

#include "core/AppTime.h"
#include "core/ThreadHandOff.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/DeviceCards.h"
#include "settingsui/StatusDot.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvelo {

namespace {

constexpr int kButtonIconSize = 14;
constexpr int kEmptySymbolSize = 40;
const char* const kSupportPage = "https://www.blackmagicdesign.com/support/family/capture-and-playback";

// The orange-tinted, orange-edged surface of the old-driver banner.
class BannerFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The pen is 1 wide and centred on the path, so the path sits half a unit inside: for a
        // width of 100 it runs from 0.5 to 99.5 and the edge covers 0 to 100 without being
        // clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = attentionOrange();
        fill.setAlphaF(0.12f);
        QColor edge = attentionOrange();
        edge.setAlphaF(0.45f);
        // Filled before the edge is drawn, as the inner half of the edge lies over the fill.
        painter.fillPath(shape, fill);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(shape);
    }
};

// Labels wrap unless the caller turns it off. The secondary colour is worked out once, when the
// label is made, and stored in its own palette.
QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, bool secondary = false,
                  std::optional<FontDesign> design = std::nullopt) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, style, design);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryTextColor(*label));
        label->setPalette(palette);
    }
    return label;
}

QLabel* symbolLabel(QStringView symbol, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, color, size).pixmap(size, size));
    return label;
}

// The icon takes its colour from the parent's palette, so parent must not be null.
QPushButton* headerButton(const QString& text, QStringView symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, parent->palette().color(QPalette::ButtonText), kButtonIconSize),
                                   text, parent);
    scaledControlSize(button, ControlSize::regular);
    return button;
}

}  // namespace

// The road from a worker thread back to the panel: cut when the panel goes, so that a
// reading that ends later is dropped rather than posted to a hand-off that is gone.
struct DeviceInfoPanelReturn {
    // Guards handOff, and is held for the whole of a post, so the panel cannot go between the null
    // check and the post.
    std::mutex mutex;
    // Null once the panel's destructor has run; a worker that finds it null drops its reading.
    ThreadHandOff* handOff = nullptr;
};

// The version goes in as the driver gave it: "15.3" makes "Blackmagic Desktop Video 15.3 is too
// old".
QString oldDriverHeadline(const QString& installedVersion) {
    return QStringLiteral("Blackmagic Desktop Video %1 is too old").arg(installedVersion);
}

// Keeps its own copy of services, but settings, navigation and confirmations are references inside
// it and must outlive the panel. Widgets come first, then the connections, then a first drawing of
// each part from the still empty scan.
DeviceInfoPanel::DeviceInfoPanel(const DeviceInfoServices& services, QWidget* parent)
    : QWidget(parent), services_(services), scan_(services.makeScan()),
      attachedDevice_(services.navigation.attachedDeviceName()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeHeader());

    banner_ = new BannerFrame(this);
    banner_->setObjectName(QStringLiteral("oldDriverBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 14, 14, 14);
    bannerRow->setSpacing(10);
    // Aligned to the top so that the symbol stays beside the headline when the text below wraps to
    // more lines.
    bannerRow->addWidget(symbolLabel(u"exclamationmark.triangle.fill", attentionOrange(), 18, banner_), 0,
                         Qt::AlignTop);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(4);
    bannerTitle_ = textLabel({}, TextStyle::headline, banner_);
    bannerTitle_->setObjectName(QStringLiteral("bannerTitle"));
    bannerTexts->addWidget(bannerTitle_);
    bannerTexts->addWidget(textLabel(
        QStringLiteral("ORVELO requires Desktop Video %1 or newer. DeckLink devices will not be detected until the "
                       "driver is updated — install the latest Desktop Video from the Blackmagic Design support "
                       "site, restart the computer, then press Refresh. (Note: very old DeckLink models dropped from "
                       "current Desktop Video releases can't be used with ORVELO.)")
            .arg(QLatin1String(kMinimumDriverVersion)),
        TextStyle::caption, banner_, true));
    auto* support = new QPushButton(QStringLiteral("Open Blackmagic support page"), banner_);
    support->setObjectName(QStringLiteral("supportPage"));
    support->setFlat(true);
    support->setCursor(Qt::PointingHandCursor);
    support->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; text-align: left; }"));
    scaledFont(support, TextStyle::caption);
    connect(support, &QPushButton::clicked, this, [] {
        const QUrl page(QString::fromLatin1(kSupportPage));
        if (page.isValid()) QDesktopServices::openUrl(page);
    });
    bannerTexts->addWidget(support, 0, Qt::AlignLeft);
    bannerRow->addLayout(bannerTexts, 1);
    layout->addWidget(banner_);

    // A layout of its own lets rebuildCards simply append: new cards still land between the banner
    // and the empty notice.
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setSpacing(16);
    layout->addLayout(cardsLayout_);

    emptyState_ = new QWidget(this);
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(emptyState_);
    empty->setContentsMargins(0, 12, 0, 0);
    empty->setSpacing(8);
    const QColor secondary = secondaryTextColor(*this);
    empty->addWidget(symbolLabel(u"cable.connector.slash", secondary, kEmptySymbolSize, emptyState_), 0,
                     Qt::AlignHCenter);
    QLabel* emptyTitle = textLabel(QStringLiteral("No output devices"), TextStyle::title2, emptyState_);
    // textLabel takes no weight, so the font is set a second time to make it semi-bold.
    scaledFont(emptyTitle, TextStyle::title2, std::nullopt, QFont::DemiBold);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyTitle);
    QLabel* emptyText = textLabel(
        QStringLiteral("No AJA or Blackmagic device found. Make sure the vendor driver (AJA driver / Desktop Video) "
                       "is installed and the device is connected. The Refresh button above re-scans."),
        TextStyle::body, emptyState_, true);
    emptyText->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyText);
    layout->addWidget(emptyState_);

    auto* formats = new DeviceCardFrame(this);
    formats->setObjectName(QStringLiteral("supportedFormats"));
    formats->content()->setSpacing(8);
    formatsTitle_ = textLabel({}, TextStyle::headline, formats);
    formatsTitle_->setObjectName(QStringLiteral("formatsTitle"));
    formats->content()->addWidget(formatsTitle_);
    formats->content()->addWidget(textLabel(
        QStringLiteral("Answered by the hardware itself — the same formats as Settings → Output → Format. A clip "
                       "outside this list shows a Format error when it loads; use Fixed output mode (which converts) "
                       "or transcode the clip."),
        TextStyle::caption2, formats, true));
    // showSupportedFormats casts this pointer back to DeviceCardFrame, so it must stay one.
    formatsCard_ = formats;
    layout->addWidget(formatsCard_);
    // Takes the spare height, which keeps the sections together at the top.
    layout->addStretch(1);

    // The slots below use the cards layout, the empty notice, the header's widgets and the formats
    // card, so all of these have to exist by now.
    connect(scan_.get(), &DeviceScan::outputsChanged, this, &DeviceInfoPanel::rebuildCards);
    connect(scan_.get(), &DeviceScan::ajaCardsChanged, this, &DeviceInfoPanel::rebuildAjaCards);
    connect(scan_.get(), &DeviceScan::isScanningChanged, this, &DeviceInfoPanel::showScanning);
    connect(&services_.navigation, &SettingsNavigation::supportedFormatRowsChanged, this,
            &DeviceInfoPanel::showSupportedFormats);
    // The title names the attached device as it is now; a new device asks for its formats.
    connect(&services_.navigation, &SettingsNavigation::deviceCapabilitiesChanged, this, [this] {
        // The signal can also come while the same device stays attached; the formats are not asked
        // for again then.
        if (attachedDevice_ == services_.navigation.attachedDeviceName()) return;
        // Stored before asking, so that if the refresh raises this signal again, the names match
        // and the handler returns.
        attachedDevice_ = services_.navigation.attachedDeviceName();
        services_.navigation.refreshSupportedFormats();
        // Puts the new name in the title at once, over the rows held now; rows that arrive later
        // come through supportedFormatRowsChanged.
        showSupportedFormats();
    });

    auto* handOff = new ThreadHandOff(this);
    // Has to be in place before the first refreshDriverStatus, which copies this pointer into its
    // thread.
    return_ = std::make_shared<DeviceInfoPanelReturn>();
    return_->handOff = handOff;
    rebuildCards();
    showScanning();
    showBanner();
    showSupportedFormats();
}

// The body runs before QWidget deletes the children, so the hand-off still exists while this waits
// for a worker that is posting. Once the pointer is null, later workers return without touching
// the panel.
DeviceInfoPanel::~DeviceInfoPanel() {
    const std::lock_guard lock(return_->mutex);
    return_->handOff = nullptr;
}

// Also creates progress_ and reEngage_, which showScanning and rebuildCards use without a null
// check.
QWidget* DeviceInfoPanel::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = textLabel(QStringLiteral("Connected output devices"), TextStyle::headline, header);
    title->setWordWrap(false);
    row->addWidget(title);
    row->addStretch(1);
    progress_ = new QProgressBar(header);
    progress_->setObjectName(QStringLiteral("scanProgress"));
    // An equal minimum and maximum of 0 makes QProgressBar show a busy indicator instead of a
    // percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(16, 16);
    row->addWidget(progress_);
    reEngage_ = headerButton(QStringLiteral("Re-engage"), u"bolt.horizontal.circle", header);
    reEngage_->setObjectName(QStringLiteral("reEngage"));
    connect(reEngage_, &QPushButton::clicked, this, &DeviceInfoPanel::reEngage);
    row->addWidget(reEngage_);
    QPushButton* refresh = headerButton(QStringLiteral("Refresh"), u"arrow.clockwise", header);
    refresh->setObjectName(QStringLiteral("refresh"));
    connect(refresh, &QPushButton::clicked, this, &DeviceInfoPanel::rescan);
    row->addWidget(refresh);
    return header;
}

void DeviceInfoPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With outputs already listed only the driver is read again; an empty list, as on the first
    // showing, brings a full rescan.
    if (!scan_->outputs().isEmpty())
        refreshDriverStatus();
    else
        rescan();
    // Asked for at once in both cases. After a rescan, checkSupportedFormats may still clear the
    // rows if no SDI device is listed by then.
    services_.navigation.refreshSupportedFormats();
}

void DeviceInfoPanel::rescan() {
    scan_->scan();
    refreshDriverStatus();
    // If the scan still runs after the delay, the previous list decides, since a list is replaced
    // only when its scan ends. The QPointer covers a panel closed within the delay, as the
    // scheduler is not owned by it.
    appScheduler().schedule(std::chrono::milliseconds(kFormatsCheckDelayMs), [panel = QPointer<DeviceInfoPanel>(this)] {
        if (panel) panel->checkSupportedFormats();
    });
}

void DeviceInfoPanel::checkSupportedFormats() {
    const QList<DeviceOutput>& outputs = scan_->outputs();
    // One AJA or DeckLink output is enough: a display plus a DeckLink asks for formats, while a
    // display alone or an empty list clears them.
    const bool sdiDevice = std::any_of(outputs.begin(), outputs.end(), [](const DeviceOutput& output) {
        return output.vendor != OutputTargetVendor::externalDisplay;
    });
    if (sdiDevice)
        services_.navigation.refreshSupportedFormats();
    else
        services_.navigation.clearSupportedFormats();
}

void DeviceInfoPanel::refreshDriverStatus() {
    // A thread of its own per reading: nothing waits for it, and it outlives the panel
    // when the driver answers late.
    std::thread([read = services_.readDeckLinkDriver, back = return_, panel = this] {
        // Read before the lock is taken, so a slow driver never holds up the destructor; it waits
        // at most for a post. The thread uses copies of the reader and of the shared pointer, and
        // leaves the raw panel pointer to the posted function.
        DeckLinkDriverReading reading = read();
        const std::lock_guard lock(back->mutex);
        if (!back->handOff) return;
        // Run on the main thread by the panel's own hand-off, which goes with the panel.
        back->handOff->post([panel, reading = std::move(reading)] {
            panel->driverStatus_ = reading;
            panel->showBanner();
        });
    }).detach();
}

void DeviceInfoPanel::reEngage() {
    // Without an isPlaying function nothing counts as playing, and the output is engaged without a
    // question.
    if (!services_.isPlaying || !services_.isPlaying()) {
        reEngageNow();
        return;
    }
    services_.confirmations.confirm(
        {QStringLiteral("Re-engage the output device?"),
         QStringLiteral("A clip is playing to the output. Re-engaging unloads it and takes the program off air."),
         QStringLiteral("Re-engage")},
        [panel = QPointer<DeviceInfoPanel>(this)](bool confirmed) {
            // The panel may be gone by the time the operator answers.
            if (confirmed && panel) panel->reEngageNow();
        });
}

// The handler is optional; the rescan follows with or without it.
void DeviceInfoPanel::reEngageNow() {
    if (services_.navigation.reEngageDeviceHandler) services_.navigation.reEngageDeviceHandler();
    rescan();
}

QList<DeviceCardFrame*> DeviceInfoPanel::cards() const {
    QList<DeviceCardFrame*> frames;
    for (const auto& entry : cards_) frames.append(entry.second);
    return frames;
}

// Makes the card as a child of the panel but places it nowhere; the callers add it to cardsLayout_
// and cards_.
DeviceCardFrame* DeviceInfoPanel::cardFor(const DeviceOutput& output) {
    switch (output.vendor) {
    case OutputTargetVendor::externalDisplay: return new ExternalDisplayCard(output, services_, this);
    case OutputTargetVendor::blackmagic: return new BMDDeviceCard(output, services_, this);
    case OutputTargetVendor::aja: break;
    }
    // An AJA output belongs to the card whose indexNumber equals its vendorIndex. The unsigned
    // index is widened to 64 bits so that both sides compare as signed numbers. While no listed
    // card matches, the output gets the header alone, and rebuildAjaCards can replace that once
    // the card list changes.
    for (const AjaCardInfo& card : scan_->ajaCards())
        if (qint64(card.indexNumber) == output.vendorIndex) return ajaDeviceCard(card, this);
    return fallbackDeviceCard(output, this);
}

// Starts over on each change of the outputs, so a card's own state, such as details already read,
// is lost with it.
void DeviceInfoPanel::rebuildCards() {
    // Deleting a widget also takes its item out of cardsLayout_.
    for (const auto& entry : cards_) delete entry.second;
    cards_.clear();
    for (const DeviceOutput& output : scan_->outputs()) {
        DeviceCardFrame* card = cardFor(output);
        cardsLayout_->addWidget(card);
        // Kept in the same order as the layout, with the output beside its card so that
        // rebuildAjaCards can make the card again.
        cards_.append({output, card});
    }
    const bool empty = cards_.isEmpty();
    emptyState_->setVisible(empty);
    reEngage_->setEnabled(!empty);
    reEngage_->setToolTip(empty ? QStringLiteral("No output device connected. Connect an AJA or Blackmagic device, "
                                                 "then Refresh.")
                                : QStringLiteral("Attach this app to the connected device and start output. Use "
                                                 "after connecting a device while the app was already open."));
    // The formats card is hidden while cards_ is empty, so it has to be looked at again here.
    showSupportedFormats();
}

void DeviceInfoPanel::rebuildAjaCards() {
    // Bound by reference, so assigning to card changes the entry in cards_. Other vendors' cards
    // stay as they are, with what they have read.
    for (auto& [output, card] : cards_) {
        if (output.vendor != OutputTargetVendor::aja) continue;
        DeviceCardFrame* replacement = cardFor(output);
        // The layout hands back the old card's item, which is ours to delete.
        delete cardsLayout_->replaceWidget(card, replacement);
        delete card;
        // Without this, cards_ would keep the deleted card and the next rebuild would delete it a
        // second time.
        card = replacement;
    }
}

void DeviceInfoPanel::showScanning() { progress_->setVisible(scan_->isScanning()); }

void DeviceInfoPanel::showBanner() {
    // Needs all three: a reading has arrived, the driver is too old, and DeckLink hardware is
    // present. An old driver on a machine without such hardware shows no banner, nor does a
    // missing driver.
    const bool tooOld = driverStatus_ && driverStatus_->status == DeckLinkDriverReading::Status::tooOld &&
                        driverStatus_->hardwarePresent;
    if (tooOld) bannerTitle_->setText(oldDriverHeadline(driverStatus_->version));
    banner_->setVisible(tooOld);
}

// Makes the grid anew on each call, so no row of the previous device stays behind.
void DeviceInfoPanel::showSupportedFormats() {
    const QList<SupportedFormatRow>& rows = services_.navigation.supportedFormatRows();
    formatsCard_->setVisible(!cards_.isEmpty() && !rows.isEmpty());
    formatsTitle_->setText(QStringLiteral("Formats supported by %1").arg(services_.navigation.attachedDeviceName()));
    // Null on the first call, where delete does nothing. Later it also frees the old grid's place
    // in the card's layout.
    delete formatsGrid_;
    formatsGrid_ = new QWidget(formatsCard_);
    formatsGrid_->setObjectName(QStringLiteral("formatRows"));
    auto* grid = new QGridLayout(formatsGrid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (int row = 0; row < rows.size(); ++row) {
        QLabel* family = textLabel(rows[row].family, TextStyle::caption, formatsGrid_, true);
        QLabel* rates = textLabel(rows[row].rates, TextStyle::caption, formatsGrid_, false, FontDesign::monospaced);
        family->setWordWrap(false);
        rates->setWordWrap(false);
        grid->addWidget(family, row, 0);
        grid->addWidget(rates, row, 1);
    }
    // The empty third column takes the spare width, which keeps families and rates side by side at
    // the left.
    grid->setColumnStretch(2, 1);
    // Index 1 lies between the title and the explanatory note; with the old grid deleted, the note
    // has moved back to 1 and is pushed down again.
    static_cast<DeviceCardFrame*>(formatsCard_)->content()->insertWidget(1, formatsGrid_);
}

}  // namespace orvelo

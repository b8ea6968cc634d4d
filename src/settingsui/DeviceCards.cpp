/*
 * Draws the device cards: a rounded frame with a header of dot, name, badges and index, and a grid
 * of attributes below it. Plain functions first turn device details into label and value pairs,
 * which attributeGrid() lays out, so the choice of rows stays apart from the widgets. AJA and
 * fallback cards are complete when made, while DeckLink and external display cards start with a
 * placeholder and replace their body once shown. The external display card also follows the
 * selected output setting and can change it, asking first while a clip plays.
 */
#include "settingsui/DeviceCards.h"

#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/StatusDot.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/Divider.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/Tone.h"
#include "ui/symbols/SymbolPainter.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

namespace {

// Stands in for an absent serial number or an empty list of video inputs, so that the row keeps
// its place.
const QString kDash = QStringLiteral("—");
constexpr int kCardInset = 14;
constexpr double kCardCornerRadius = 8.0;
constexpr int kIconSize = 14;

// Counts of 4 and 2 give "4 in / 2 out". The unit carries its own leading space, so a caller's
// replacement must begin with one too.
QString inOut(uint64_t in, uint64_t out, const QString& unit = QStringLiteral(" out")) {
    return QStringLiteral("%1 in / %2%3").arg(in).arg(out).arg(unit);
}

QString orUnnamed(const QString& name, const QString& unnamed = QStringLiteral("Unnamed device")) {
    return name.isEmpty() ? unnamed : name;
}

QLabel* styledLabel(const QString& text, TextStyle style, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    scaledFont(label, style);
    return label;
}

QLabel* secondaryLabel(const QString& text, TextStyle style, QWidget* parent, const QString& name) {
    QLabel* label = styledLabel(text, style, parent, name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor(*label));
    label->setPalette(palette);
    // Lets a long description break instead of widening the card; attributeGrid() turns this off
    // again for its short labels.
    label->setWordWrap(true);
    return label;
}

// A caption-2 semibold text on a capsule; grey unless given a colour.
QLabel* badge(const QString& text, QWidget* parent, std::optional<QColor> color = std::nullopt) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    scaledFont(label, TextStyle::caption2, std::nullopt, QFont::DemiBold);
    // A given colour is used in full for the text and at 15% opacity for the fill: int(255 * 0.15)
    // is 38, an alpha byte of 0x26.
    const QColor fill =
        color ? QColor(color->red(), color->green(), color->blue(), int(255 * 0.15)) : toneColor(Tone::secondary, 0.2);
    const QColor textColor = color ? *color : label->palette().color(QPalette::WindowText);
    // HexArgb keeps the alpha in the colour's text. The default name() drops it, and the capsule
    // would turn opaque.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 7px; padding: 2px 6px; }")
                             .arg(textColor.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    return label;
}

struct CardHeader {
    QHBoxLayout* row;
    // Where trailing items go: after the spacer, before the index.
    int trailingAt;
};

// Dot, name, badges, then the spacer and the index; returns where trailing items go.
CardHeader cardHeader(DeviceCardFrame& card, const QColor& dotColor, const QString& name, const QStringList& badges,
                      qint64 index) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* dot = new StatusDot(&card);
    // The cards never set the dot live, so its off colour is the one that carries the state.
    dot->setOffColor(dotColor);
    row->addWidget(dot);
    QLabel* title = styledLabel(name, TextStyle::title3, &card, QStringLiteral("cardName"));
    // Set a second time to add the weight, which styledLabel() has no parameter for.
    scaledFont(title, TextStyle::title3, std::nullopt, QFont::DemiBold);
    row->addWidget(title);
    for (const QString& text : badges) row->addWidget(badge(text, &card));
    row->addStretch(1);
    // Counted after the spacer and before the index. With one badge the row holds dot 0, name 1,
    // badge 2 and spacer 3, so this is 4, the place the index label takes next. An item inserted
    // at trailingAt - 1 therefore lands before the spacer.
    const int trailingAt = row->count();
    row->addWidget(
        secondaryLabel(QStringLiteral("Index %1").arg(index), TextStyle::caption, &card, QStringLiteral("cardIndex")));
    card.content()->addLayout(row);
    return {row, trailingAt};
}

// The grid of a card's attributes, caption style: label in medium secondary, value plain.
QWidget* attributeGrid(const AttributeRows& rows, QWidget* parent) {
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("attributes"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(4);
    for (int row = 0; row < rows.size(); ++row) {
        QLabel* label = secondaryLabel(rows[row].first, TextStyle::caption, grid, QStringLiteral("attributeLabel"));
        label->setWordWrap(false);
        scaledFont(label, TextStyle::caption, std::nullopt, QFont::Medium);
        QLabel* value = styledLabel(rows[row].second, TextStyle::caption, grid, QStringLiteral("attributeValue"));
        // Lets a value such as a serial number be selected and copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label, row, 0);
        layout->addWidget(value, row, 1);
    }
    // The empty third column takes the spare width, which keeps the values close to their labels.
    layout->setColumnStretch(2, 1);
    return grid;
}

// Replaces a card's body (what follows its header) with a new one.
QWidget* replaceBody(DeviceCardFrame& card, QWidget* old) {
    // old is null for a card's first body. Otherwise it leaves the layout at once but is deleted
    // later by the event loop, so the caller must overwrite its pointer with the one returned.
    if (old) {
        card.content()->removeWidget(old);
        old->deleteLater();
    }
    auto* body = new QWidget(&card);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Appended at the end of the card, so the body has to be its last item; anything added after
    // it would move above the body at the next replacement.
    card.content()->addWidget(body);
    return body;
}

}  // namespace

// Rows appear on the card in the order they are added here. Analog is listed if either of its
// counts is nonzero, so a card with outputs alone still shows "0 in / 2 out".
AttributeRows ajaCardRows(const AjaCardInfo& card) {
    AttributeRows rows{
        {QStringLiteral("Serial"), card.serialNumber.isEmpty() ? kDash : card.serialNumber},
        {QStringLiteral("Device ID"), QString::asprintf("0x%X", card.deviceID)},
        {QStringLiteral("SDI"), inOut(card.sdiInputs, card.sdiOutputs)},
        {QStringLiteral("HDMI"), inOut(card.hdmiInputs, card.hdmiOutputs)},
    };
    if (card.analogInputs != 0 || card.analogOutputs != 0)
        rows.append({QStringLiteral("Analog"), inOut(card.analogInputs, card.analogOutputs)});
    rows.append(
        {QStringLiteral("Embedded audio"),
         inOut(card.embeddedAudioInputChannels, card.embeddedAudioOutputChannels, QStringLiteral(" out channels"))});
    return rows;
}

QString keyingText(bool internal, bool external) {
    // The pair is tested first; otherwise a device that supports both would be reported as
    // "Internal".
    if (internal && external) return QStringLiteral("Internal + external");
    if (internal) return QStringLiteral("Internal");
    if (external) return QStringLiteral("External");
    return QStringLiteral("None");
}

// The first seven rows are present for any device, with a dash for missing video inputs. The later
// ones, apart from keying, depend on the device having something to report.
AttributeRows deckLinkRows(const DeckLinkDetails& details) {
    const auto yesNo = [](bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); };
    AttributeRows rows{
        {QStringLiteral("Driver (Desktop Video)"), details.apiVersion},
        {QStringLiteral("Connection"), details.deviceInterface},
        {QStringLiteral("Video out"), details.videoOutputs},
        {QStringLiteral("Video in"), details.videoInputs.isEmpty() ? kDash : details.videoInputs},
        {QStringLiteral("Embedded audio"), QStringLiteral("%1 out channels").arg(details.maxAudioChannels)},
        {QStringLiteral("Reference in"), yesNo(details.hasReferenceInput)},
        {QStringLiteral("LTC in"), yesNo(details.hasLTCTimecodeInput)},
    };
    if (details.supportsQuadLinkSDI) rows.append({QStringLiteral("Quad-link SDI"), QStringLiteral("Yes")});
    rows.append({QStringLiteral("Keying"), keyingText(details.supportsInternalKeying, details.supportsExternalKeying)});
    if (details.minPrerollFrames >= 1)
        rows.append({QStringLiteral("Min preroll"), QStringLiteral("%1 frames").arg(details.minPrerollFrames)});
    // The index counts from 0 and is shown from 1: index 0 of 4 reads "1 of 4". A device that is
    // not divided gets no row.
    if (details.numSubDevices >= 2)
        rows.append({QStringLiteral("Sub-device"),
                     QStringLiteral("%1 of %2").arg(details.subDeviceIndex + 1).arg(details.numSubDevices)});
    // A negative ID gives no row. The ID is written in hexadecimal here, whereas the Countdown
    // settings store it in decimal, so an ID of 255 reads 0xFF on the card.
    if (details.persistentID >= 0)
        rows.append({QStringLiteral("Persistent ID"),
                     QString::asprintf("0x%llX", static_cast<unsigned long long>(details.persistentID))});
    return rows;
}

AttributeRows displayRows(const DisplayInfo& info) {
    return {{QStringLiteral("Resolution"), info.resolution},
            {QStringLiteral("Refresh rate"), info.refresh},
            {QStringLiteral("Color space"), info.colorSpace}};
}

DeviceCardFrame::DeviceCardFrame(QWidget* parent) : QWidget(parent), content_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("deviceCard"));
    content_->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    content_->setSpacing(10);
}

// Fills just the rounded shape, so the parent's background shows through at the corners. Child
// widgets are painted afterwards, on top of it.
void DeviceCardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCardCornerRadius, kCardCornerRadius);
    painter.fillPath(shape, orveloSurface());
}

DeviceCardFrame* ajaDeviceCard(const AjaCardInfo& card, QWidget* parent) {
    auto* frame = new DeviceCardFrame(parent);
    // Ready outranks connected, and connected outranks neither. The label below tests the flags in
    // the same order, so the colour and the word always agree.
    const Tone tone = card.isReady ? Tone::green : card.isConnected ? Tone::yellow : Tone::red;
    const QColor stateColor = toneColor(tone);
    const CardHeader header = cardHeader(*frame, stateColor, orUnnamed(card.name), {}, card.indexNumber);
    QLabel* state = styledLabel(card.isReady       ? QStringLiteral("Ready")
                                : card.isConnected ? QStringLiteral("Connected")
                                                   : QStringLiteral("Disconnected"),
                                TextStyle::caption, frame, QStringLiteral("cardState"));
    QPalette palette = state->palette();
    palette.setColor(QPalette::WindowText, stateColor);
    state->setPalette(palette);
    // The state stands before the spacer, beside the name.
    header.row->insertWidget(header.trailingAt - 1, state);
    // Left out when it would merely repeat the name in the header.
    if (!card.description.isEmpty() && card.description != card.name)
        frame->content()->addWidget(
            secondaryLabel(card.description, TextStyle::caption, frame, QStringLiteral("cardSubtitle")));
    frame->content()->addWidget(horizontalDivider(frame));
    frame->content()->addWidget(attributeGrid(ajaCardRows(card), frame));
    return frame;
}

// Uses what the output list already holds and asks the device nothing, so there is a header but no
// attribute grid. The green dot is fixed and does not reflect a state that was read.
DeviceCardFrame* fallbackDeviceCard(const DeviceOutput& output, QWidget* parent) {
    auto* frame = new DeviceCardFrame(parent);
    QString vendor;
    // With no default branch, a compiler can warn when a vendor is added to the enum without a
    // badge text.
    switch (output.vendor) {
    case OutputTargetVendor::aja: vendor = QStringLiteral("AJA"); break;
    case OutputTargetVendor::blackmagic: vendor = QStringLiteral("Blackmagic"); break;
    case OutputTargetVendor::externalDisplay: vendor = QStringLiteral("External Display"); break;
    }
    cardHeader(*frame, toneColor(Tone::green), orUnnamed(output.name), {vendor}, output.unifiedIndex);
    return frame;
}

// Constructing the card does not query the device. It shows a placeholder body that showEvent()
// replaces once the details have arrived.
BMDDeviceCard::BMDDeviceCard(const DeviceOutput& output, const DeviceInfoServices& services, QWidget* parent)
    : DeviceCardFrame(parent), output_(output), services_(services) {
    cardHeader(*this, toneColor(Tone::green), orUnnamed(output.name), {QStringLiteral("Blackmagic")},
               output.unifiedIndex);
    body_ = replaceBody(*this, nullptr);
    body_->layout()->addWidget(secondaryLabel(QStringLiteral("Reading device attributes…"), TextStyle::caption, body_,
                                              QStringLiteral("cardPlaceholder")));
}

void BMDDeviceCard::showEvent(QShowEvent* event) {
    DeviceCardFrame::showEvent(event);
    // Details that were read once are kept for the life of the card, so showing it again neither
    // asks the device nor rebuilds the body.
    if (details_) return;
    details_ = services_.deckLinkDetails(output_.vendorIndex);
    // With no details the placeholder stays, and the next show event tries again.
    if (!details_) return;
    body_ = replaceBody(*this, body_);
    // The driver's own display name is worth a line just when it differs from the name in the
    // header.
    if (!details_->displayName.isEmpty() && details_->displayName != output_.name)
        body_->layout()->addWidget(
            secondaryLabel(details_->displayName, TextStyle::caption, body_, QStringLiteral("cardSubtitle")));
    body_->layout()->addWidget(horizontalDivider(body_));
    body_->layout()->addWidget(attributeGrid(deckLinkRows(*details_), body_));
}

ExternalDisplayCard::ExternalDisplayCard(const DeviceOutput& output, const DeviceInfoServices& services,
                                         QWidget* parent)
    : DeviceCardFrame(parent), output_(output), services_(services) {
    const CardHeader header =
        cardHeader(*this, toneColor(Tone::green), orUnnamed(output.name, QStringLiteral("External Display")),
                   {QStringLiteral("External Display")}, output.unifiedIndex);
    programBadge_ = badge(QStringLiteral("PROGRAM OUTPUT"), this, toneColor(Tone::green));
    programBadge_->setObjectName(QStringLiteral("programOutputBadge"));
    // With one vendor badge trailingAt is 4 and the spacer stands at 3, so the badge goes in at 3,
    // beside the name, and pushes the spacer to 4 and the index to 5.
    header.row->insertWidget(header.trailingAt - 1, programBadge_);
    assign_ = new QPushButton(symbolIcon(u"play.display", palette().color(QPalette::ButtonText), kIconSize),
                              QStringLiteral("Assign output"), this);
    assign_->setObjectName(QStringLiteral("assignOutput"));
    assign_->setToolTip(
        QStringLiteral("Send ORVELO's program output to this display — same as choosing it in "
                       "Settings → Output. Unloads the current clip and starts idle output here."));
    scaledControlSize(assign_, ControlSize::small);
    // The badge inserted above has moved everything after it by one. Position 5 in that example is
    // now the index, so the button lands between the spacer and the index. Swapping the two
    // insertions would need other positions.
    header.row->insertWidget(header.trailingAt + 1, assign_);
    connect(assign_, &QPushButton::clicked, this, &ExternalDisplayCard::assignOutput);
    // Added before the first body, so the divider stays in place when replaceBody() exchanges what
    // is below it.
    content()->addWidget(horizontalDivider(this));
    body_ = replaceBody(*this, nullptr);
    body_->layout()->addWidget(secondaryLabel(QStringLiteral("Reading display info…"), TextStyle::caption, body_,
                                              QStringLiteral("cardPlaceholder")));
    // The selection can also change elsewhere, such as in the output settings, so the badge
    // follows the setting and not this card's button.
    connect(&services_.settings.selectedOutputStableID, &SettingBase::changed, this,
            &ExternalDisplayCard::showSelection);
    showSelection();
}

// Compares stable IDs as stored, so the answer follows the setting and does not tell whether the
// engine is actually sending to the display.
bool ExternalDisplayCard::isProgramOutput() const {
    return services_.settings.selectedOutputStableID.value() == output_.stableID;
}

void ExternalDisplayCard::showSelection() {
    // The two take opposite values, so a display that already carries the programme does not offer
    // to be assigned again.
    programBadge_->setVisible(isProgramOutput());
    assign_->setVisible(!isProgramOutput());
}

void ExternalDisplayCard::showEvent(QShowEvent* event) {
    DeviceCardFrame::showEvent(event);
    // Read anew at each show event, unlike the DeckLink details, so a changed resolution or
    // refresh rate appears when the card is next shown.
    info_ = DisplayInfo::fetch(output_.stableID);
    showInfo();
}

// Expects info_ to be filled, which showEvent() does just before the call. The first call removes
// the placeholder, later ones the previous grid.
void ExternalDisplayCard::showInfo() {
    body_ = replaceBody(*this, body_);
    body_->layout()->addWidget(attributeGrid(displayRows(*info_), body_));
}

void ExternalDisplayCard::assignOutput() {
    // With no isPlaying function, or nothing playing, there is no programme to interrupt and the
    // question is skipped.
    if (!services_.isPlaying || !services_.isPlaying()) {
        assignNow();
        return;
    }
    // The answer arrives through the callback, so nothing may be assigned after this call in the
    // method itself.
    services_.confirmations.confirm(
        {QStringLiteral("Send the program output to this display?"),
         QStringLiteral("A clip is playing to the output. Assigning this display unloads it and takes the program "
                        "off air."),
         QStringLiteral("Assign output")},
        [card = QPointer<ExternalDisplayCard>(this)](bool confirmed) {
            // The card may be destroyed while the question is open. The QPointer then reads as
            // null and the answer is dropped, where a captured this would dangle.
            if (confirmed && card) card->assignNow();
        });
}

void ExternalDisplayCard::assignNow() {
    // Stored before the handler runs, so that a handler reading the setting finds the new output.
    // The setting's changed signal is what updates the badge and button through showSelection().
    services_.settings.selectedOutputStableID.set(output_.stableID);
    // The handler is optional; without one, the choice is stored and nothing further is called
    // from here.
    if (services_.navigation.reEngageDeviceHandler) services_.navigation.reEngageDeviceHandler();
}

}  // namespace orvelo

/*
 * Shows the current row's volume and sends each click, slider step and typed gain to the
 * controller. The click and slider handlers do not touch the widgets themselves: refresh runs on
 * the playlist's itemsChanged and currentIndexChanged and copies the stored values back into them.
 * The gain field holds a draft, so refresh remembers the row and gain it last saw and uses them to
 * decide whether the text may be replaced.
 */
#include "mainwindow/column/ClipVolumeRow.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "mainwindow/column/DraftField.h"
#include "mainwindow/column/DraftNumbers.h"
#include "mainwindow/column/SymbolButton.h"
#include "model/PlaylistManager.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"
#include "ui/ViewDimming.h"

namespace orvelo {

namespace {

constexpr int kVolumeRowSpacing = 6;
constexpr double kMuteSymbolSize = 10.0;
constexpr double kMuteWidth = 14.0;
constexpr double kResetSymbolSize = 9.0;
constexpr double kGainFieldWidth = 44.0;
constexpr double kSliderWidth = 110.0;
constexpr double kVolumeDimmedOpacity = 0.4;
// At or below this the engine plays nothing: the field shows the gain in red.
constexpr double kSilentGainDB = -59.5;

// Sets both roles because a QLabel draws its text with WindowText and a QLineEdit with Text.
// Starting from the widget's own palette keeps its other colours.
void setWidgetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Exactly 0 is neutral; −60 and −59.5 come out red, −59 and +3 orange.
QColor gainColour(double gain) {
    if (gain == 0.0) return toneColor(Tone::secondary);
    return gain <= kSilentGainDB ? toneColor(Tone::red) : toneColor(Tone::orange);
}

}  // namespace

// Both references must outlive the row, and the controller must also outlive the child widgets,
// since the field's callbacks hold a plain pointer to it.
ClipVolumeRow::ClipVolumeRow(ClipVolumeController& controller, PlaylistManager& playlist, QWidget* parent)
    : QWidget(parent), controller_(controller), playlist_(playlist),
      muteButton_(new SymbolButton(kMuteSymbolSize, kMuteWidth, this)), slider_(new QSlider(Qt::Horizontal, this)),
      // The field reaches the controller itself: it may lose the focus while this row is torn down.
      gainField_(new DraftField(
          QStringLiteral("dB"), [volume = &controller] { return volume->formattedClipGain(); },
          [volume = &controller](const QString& draft) { return volume->commitClipGainDraft(draft); }, this)),
      resetButton_(new SymbolButton(kResetSymbolSize, 0, this)) {
    setFocusPolicy(Qt::NoFocus);
    slider_->setFixedWidth(int(kSliderWidth));

    auto* label = new QLabel(QStringLiteral("VOL"), this);
    scaledFont(label, 9.0, QFont::DemiBold);
    setWidgetTextColour(label, toneColor(Tone::secondary));

    connect(muteButton_, &QAbstractButton::clicked, this, [this] {
        // The stored state is read at the click, not taken from the button. Without a current row
        // this asks for a mute, which the controller ignores.
        const ClipVolumeValues values = controller_.values();
        controller_.applyClipMute(!values.muted);
    });

    // Set before valueChanged is connected, so a value moved by the new range cannot reach the
    // controller.
    slider_->setRange(int(kClipGainMinDB), int(kClipGainMaxDB));
    slider_->setFocusPolicy(Qt::NoFocus);
    slider_->setToolTip(
        QStringLiteral("Volume for this clip only (−60…+20 dB; the −60 stop is a full mute, −∞). 0 dB = "
                       "the clip's own level. Applies to SDI, XLR, and monitor audio — never to LTC "
                       "timecode channels."));
    // The slider moves in whole dB, so each step it takes is already rounded.
    connect(slider_, &QSlider::valueChanged, this, [this](int dB) { controller_.applyClipGain(dB); });

    gainField_->setFrame(false);
    scaledFont(gainField_, TextStyle::caption2, FontDesign::monospaced);
    gainField_->setWidthInPoints(kGainFieldWidth);

    auto* unit = new QLabel(QStringLiteral("dB"), this);
    scaledFont(unit, TextStyle::caption2, FontDesign::monospaced);
    setWidgetTextColour(unit, toneColor(Tone::secondary));

    resetButton_->setToolTip(QStringLiteral("Reset this clip's volume to 0 dB"));
    connect(resetButton_, &QAbstractButton::clicked, this, [this] { controller_.applyClipGain(0.0); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kVolumeRowSpacing);
    // The list names QWidget* because the children have different types; its order is the order
    // from left to right.
    for (QWidget* child : std::initializer_list<QWidget*>{label, muteButton_, slider_, gainField_, unit, resetButton_})
        row->addWidget(child, 0, Qt::AlignVCenter);

    connect(&playlist_, &PlaylistManager::itemsChanged, this, &ClipVolumeRow::refresh);
    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &ClipVolumeRow::refresh);
    refresh();
}

double ClipVolumeRow::rowOpacity() const {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

void ClipVolumeRow::refresh() {
    const ClipVolumeValues values = controller_.values();
    setDimmed(this, "not editable", !values.editable, kVolumeDimmedOpacity);

    muteButton_->setSymbol(values.muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
                           values.muted ? toneColor(Tone::red) : toneColor(Tone::secondary));
    muteButton_->setToolTip(values.muted ? QStringLiteral("Unmute this clip (returns to the dialed volume)")
                                         : QStringLiteral("Mute this clip (keeps the dialed volume for unmute)"));
    {
        // Without the blocker, setValue would send the whole number back through applyClipGain and
        // overwrite a stored fraction such as −3.4.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(wholeDB(values.gain));
    }
    setWidgetTextColour(gainField_, gainColour(values.gain));
    resetButton_->setSymbol(QStringLiteral("arrow.counterclockwise"), toneColor(Tone::secondary),
                            values.gain == 0.0 ? kVolumeDimmedOpacity : 1.0);
    resetButton_->setEnabled(values.gain != 0.0);

    // A new row replaces any draft; a gain changed elsewhere shows unless the user is typing.
    const auto row = playlist_.currentItem();
    const std::optional<QUuid> rowId = row ? std::optional(row->id) : std::nullopt;
    // On the first call shownGain_ is empty and so differs from any gain: the field is filled even
    // without a current row, when both ids are empty.
    if (rowId != shownRowId_)
        gainField_->reload();
    else if (shownGain_ != values.gain)
        gainField_->reloadUnlessEditing();
    // Recorded even when the field was being edited and kept its draft; it reloads by itself when
    // it loses the focus.
    shownRowId_ = rowId;
    shownGain_ = values.gain;
}

// The window's scale reaches the row as a new font; the slider's width follows.
void ClipVolumeRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // 110 at a scale of 1.25 gives 137.5, cut to 137 pixels.
    if (event->type() == QEvent::FontChange) slider_->setFixedWidth(int(kSliderWidth * uiFontScaleValue(this)));
}

void ClipVolumeRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Replaces the text even if the field has the focus, so a draft does not survive hiding the
    // row and showing it again.
    gainField_->reload();
}

}  // namespace orvelo

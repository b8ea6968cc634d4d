/*
 * Shows the current row's transition controls on one of two stacked faces: a menu face with type,
 * direction, colour and length, and a fade face with the fade lengths. User input goes to the
 * controller, and signals from the playlist, the view state and the output settings lead back to
 * refresh, which sets every control from the controller's values. The number fields are the
 * exception: they are reloaded only when they appear or when the current row changes, so an
 * ordinary refresh leaves typed text alone.
 */
#include "mainwindow/column/TransitionRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/column/ColourWell.h"
#include "mainwindow/column/DraftField.h"
#include "mainwindow/column/SymbolButton.h"
#include "mainwindow/column/TransitionColour.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"
#include "ui/ViewDimming.h"

namespace orvelo {

namespace {

constexpr int kTransitionRowSpacing = 8;
constexpr double kSecondsFieldWidth = 46.0;
constexpr double kDirectionSymbolSize = 12.0;
constexpr double kDirectionPickerWidth = 100.0;
constexpr double kNotEditableOpacity = 0.4;

QHBoxLayout* rowLayout(QWidget* face) {
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTransitionRowSpacing);
    // The controls sit at the trailing edge, at least the row's spacing from the leading one.
    row->addStretch(1);
    return row;
}

QLabel* secondaryCaption(const QString& text, std::optional<FontDesign> design, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption2, design);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toneColor(Tone::secondary));
    label->setPalette(palette);
    return label;
}

DraftField* numberField(const QString& placeholder, DraftField::Reload reload, DraftField::Commit commit,
                        QWidget* parent) {
    auto* field = new DraftField(placeholder, std::move(reload), std::move(commit), parent);
    scaledFont(field, TextStyle::callout, FontDesign::monospaced);
    scaledControlSize(field, ControlSize::regular);
    field->setWidthInPoints(kSecondsFieldWidth);
    return field;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // A button that takes no focus leaves it in the field being edited, so a click here does not
    // end that edit; the OK handler therefore commits the fields itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaledControlSize(button, ControlSize::regular);
    return button;
}

}  // namespace

// Both faces are built before the first refresh, which uses widgets from each of them. The field
// callbacks keep the controller's address, so the controller must outlive the row.
TransitionRow::TransitionRow(TransitionController& controller, PlaylistManager& playlist, AppSettings& settings,
                             PlaylistViewState& state, QWidget* parent)
    : QWidget(parent), controller_(controller), playlist_(playlist), state_(state) {
    setFocusPolicy(Qt::NoFocus);
    faces_ = new QStackedLayout(this);
    faces_->setContentsMargins(0, 0, 0, 0);
    menuFace_ = buildMenuFace();
    fadeFace_ = buildFadeFace();
    // The first widget added becomes the stack's current one, so the row starts on the menu face
    // until refresh decides.
    faces_->addWidget(menuFace_);
    faces_->addWidget(fadeFace_);

    connect(&playlist_, &PlaylistManager::itemsChanged, this, &TransitionRow::refresh);
    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &TransitionRow::refresh);
    connect(&state_, &PlaylistViewState::showingFTBChanged, this, &TransitionRow::refresh);
    // The output mode and the selected output decide whether transitions are available at all, so
    // a change to either can switch the face and disable controls without any change to the
    // playlist.
    connect(&settings.outputMode, &SettingBase::changed, this, &TransitionRow::refresh);
    connect(&settings.selectedOutputStableID, &SettingBase::changed, this, &TransitionRow::refresh);
    refresh();
}

QWidget* TransitionRow::buildMenuFace() {
    auto* face = new QWidget(this);
    QHBoxLayout* row = rowLayout(face);

    typePicker_ = new QComboBox(face);
    typePicker_->setFocusPolicy(Qt::NoFocus);
    // The items follow the order of allTransitionTypes(), which refresh relies on when it turns a
    // type into an index. The type's number is also stored as item data, and the handler below
    // reads that and not the position.
    for (const TransitionType type : allTransitionTypes())
        typePicker_->addItem(transitionTypeLabel(type), QVariant::fromValue(int(type)));
    typePicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    scaledControlSize(typePicker_, ControlSize::regular);
    // activated fires only for a choice made by the user. With currentIndexChanged, the
    // setCurrentIndex call in refresh would write the type back as an edit.
    connect(typePicker_, &QComboBox::activated, this,
            [this](int index) { controller_.setTransitionType(TransitionType(typePicker_->itemData(index).toInt())); });
    row->addWidget(typePicker_);

    directionPicker_ = new QWidget(face);
    auto* segments = new QHBoxLayout(directionPicker_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the one before it.
    auto* group = new QButtonGroup(directionPicker_);
    // The segments share the picker's width equally, with no spacing between them, so the total
    // stays the same whatever their number.
    const double segmentWidth = kDirectionPickerWidth / double(directionSegments_.size());
    for (const TransitionDirection direction : allTransitionDirections()) {
        auto* segment = new SymbolButton(kDirectionSymbolSize, segmentWidth, directionPicker_);
        segment->setCheckable(true);
        segment->setSymbol(directionSymbol(direction), toneColor(Tone::secondary));
        segment->setToolTip(directionHelp(direction));
        group->addButton(segment);
        segments->addWidget(segment);
        // Indexed by the enum's value, not by loop position; directionSegment looks segments up
        // the same way.
        directionSegments_[std::size_t(direction)] = segment;
        // clicked is not emitted by setChecked, so refresh can move the check mark without
        // starting an edit.
        connect(segment, &QAbstractButton::clicked, this,
                [this, direction] { controller_.setTransitionDirection(direction); });
    }
    row->addWidget(directionPicker_);

    colourWell_ = new ColourWell(face);
    colourWell_->setToolTip(colourWellHelp());
    connect(colourWell_, &ColourWell::colourPicked, this,
            [this](const QColor& colour) { controller_.setTransitionColour(colour); });
    row->addWidget(colourWell_);

    // The fields reach the controller itself: they may lose the focus while this row is torn down.
    lengthField_ = numberField(
        QStringLiteral("s"), [transitions = &controller_] { return transitions->formattedTransitionSeconds(); },
        [transitions = &controller_](const QString& draft) { return transitions->commitTransitionSeconds(draft); },
        face);
    lengthField_->setToolTip(transitionLengthHelp());
    row->addWidget(lengthField_);
    lengthUnit_ = secondaryCaption(QStringLiteral("s"), FontDesign::monospaced, face);
    row->addWidget(lengthUnit_);

    ftbButton_ = textButton(QStringLiteral("FTB"), face);
    // Only the view state changes here; its signal brings refresh round to swap the face.
    connect(ftbButton_, &QAbstractButton::clicked, this, [this] { state_.setShowingFTB(true); });
    row->addWidget(ftbButton_);
    return face;
}

QWidget* TransitionRow::buildFadeFace() {
    auto* face = new QWidget(this);
    QHBoxLayout* row = rowLayout(face);
    // Adds a caption and its field for one of the two fades. The field's callbacks take isIn by
    // value because they run long after this lambda has returned.
    const auto addFade = [&](bool isIn) {
        row->addWidget(
            secondaryCaption(isIn ? QStringLiteral("Fade in") : QStringLiteral("Fade out"), std::nullopt, face));
        DraftField* field = numberField(
            QStringLiteral("0"), [transitions = &controller_, isIn] { return transitions->formattedFade(isIn); },
            [transitions = &controller_, isIn](const QString& draft) {
                return transitions->commitFTBDraft(isIn, draft);
            },
            face);
        field->setToolTip(isIn ? fadeInHelp() : fadeOutHelp());
        row->addWidget(field);
        return field;
    };
    fadeInField_ = addFade(true);
    fadeOutField_ = addFade(false);
    row->addWidget(secondaryCaption(QStringLiteral("s"), FontDesign::monospaced, face));

    okButton_ = textButton(QStringLiteral("OK"), face);
    okButton_->setToolTip(fadeDoneHelp());
    connect(okButton_, &QAbstractButton::clicked, this, [this] {
        // Both drafts are stored before the face changes, because that change makes refresh reload
        // the fields from the stored values. A refresh set off by the first commit does not touch
        // the second draft, since the face and the row are still the same.
        fadeInField_->commit();
        fadeOutField_->commit();
        state_.setShowingFTB(false);
    });
    row->addWidget(okButton_);
    return face;
}

bool TransitionRow::showingFadeEditor() const { return faces_->currentWidget() == fadeFace_; }

SymbolButton& TransitionRow::directionSegment(TransitionDirection direction) const {
    return *directionSegments_[std::size_t(direction)];
}

double TransitionRow::rowOpacity() const {
    // Reads the opacity back from the widget's effect; with no opacity effect installed the row
    // counts as fully opaque.
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

// Can run at any time after construction and sets the controls from scratch. The comparisons with
// the previous state, faceChanged and lengthAppears, must be made before the calls that overwrite
// that state.
void TransitionRow::refresh() {
    const bool unavailable = controller_.transitionsUnavailable();
    const TransitionRowValues values = controller_.values();
    setFaded(this, "not editable", !values.editable, kNotEditableOpacity);

    // An output without transitions forces the menu face but leaves showingFTB as it is, so the
    // fade face returns once transitions are available again.
    QWidget* face = state_.showingFTB() && !unavailable ? fadeFace_ : menuFace_;
    const bool faceChanged = faces_->currentWidget() != face;
    faces_->setCurrentWidget(face);

    typePicker_->setCurrentIndex(int(allTransitionTypes().indexOf(values.type)));
    typePicker_->setEnabled(values.available);
    typePicker_->setToolTip(typePickerHelp(values, unavailable));

    directionPicker_->setVisible(values.available && usesDirection(values.type));
    directionPicker_->setToolTip(directionPickerHelp(values.loopTransition));
    for (const TransitionDirection direction : allTransitionDirections()) {
        SymbolButton& segment = directionSegment(direction);
        // In an exclusive group, unchecking the checked segment has no effect; the old one is
        // released when the new one is checked. The symbol colour is therefore taken from the
        // value and not from the checked state.
        segment.setChecked(direction == values.direction);
        segment.setSymbol(directionSymbol(direction),
                          direction == values.direction ? QColor(Qt::white) : toneColor(Tone::secondary));
    }
    colourWell_->setVisible(values.available && values.type == TransitionType::dipToColor);
    colourWell_->setColour(transitionColour(values.colourRGB));
    const bool showLength = values.available && values.type != TransitionType::none;
    // isHidden reports the field's own hidden flag. isVisible would also be false while the fade
    // face covers the menu face, and each refresh would then count as the field appearing.
    const bool lengthAppears = showLength && lengthField_->isHidden();
    lengthField_->setVisible(showLength);
    lengthUnit_->setVisible(showLength);

    // Only the underline is set, so the button keeps following the window's scaled font.
    QFont underline;
    underline.setUnderline(values.fadesSet);
    ftbButton_->setFont(underline);
    ftbButton_->setEnabled(values.editable && !unavailable);
    ftbButton_->setToolTip(ftbButtonHelp(unavailable, values.fadesSet));
    fadeInField_->setEnabled(values.editable);
    fadeOutField_->setEnabled(values.editable);

    // The fields show the stored values when they appear and when another row becomes current.
    const auto row = playlist_.currentItem();
    // No current row is a value of its own here, so going from a row to none, or back, also counts
    // as a change and reloads the fields.
    const std::optional<QUuid> rowId = row ? std::optional(row->id) : std::nullopt;
    if (faceChanged || lengthAppears || rowId != shownRowId_) reloadShownFields();
    shownRowId_ = rowId;
}

// Reloads the fields of both faces, including the hidden one, so neither keeps text from a row
// that is no longer current.
void TransitionRow::reloadShownFields() {
    lengthField_->reload();
    fadeInField_->reload();
    fadeOutField_->reload();
}

void TransitionRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Covers the row being shown again while the same item and face are current, a case in which
    // refresh finds nothing to reload.
    reloadShownFields();
}

}  // namespace orvelo

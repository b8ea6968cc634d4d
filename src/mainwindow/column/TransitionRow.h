#pragma once

// The transition row: two faces sharing one place. The transition menu (type picker, then the
// direction segments or the dip colour well, the length field and "FTB") and the fade editor
// ("Fade in", "Fade out", "OK") that "FTB" opens. It always shows the current row and the
// output settings; without an editable row it is drawn at opacity 0.4. Every edit goes
// through the transition controller.

#include <QUuid>
#include <QWidget>

#include <array>
#include <optional>

#include "mainwindow/column/TransitionController.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace orvelo {

class AppSettings;
class ColourWell;
class DraftField;
class PlaylistManager;
class PlaylistViewState;
class SymbolButton;

class TransitionRow final : public QWidget {
    Q_OBJECT
public:
    TransitionRow(TransitionController& controller, PlaylistManager& playlist, AppSettings& settings,
                  PlaylistViewState& state, QWidget* parent = nullptr);

    bool showingFadeEditor() const;
    QComboBox& typePicker() const { return *typePicker_; }
    SymbolButton& directionSegment(TransitionDirection direction) const;
    QWidget& directionPicker() const { return *directionPicker_; }
    ColourWell& colourWell() const { return *colourWell_; }
    DraftField& lengthField() const { return *lengthField_; }
    QPushButton& ftbButton() const { return *ftbButton_; }
    DraftField& fadeField(bool isIn) const { return isIn ? *fadeInField_ : *fadeOutField_; }
    QPushButton& okButton() const { return *okButton_; }
    double rowOpacity() const;

    // Re-reads the current row, the output settings and which face shows.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildMenuFace();
    QWidget* buildFadeFace();
    void reloadShownFields();

    TransitionController& controller_;
    PlaylistManager& playlist_;
    PlaylistViewState& state_;
    QStackedLayout* faces_ = nullptr;
    QWidget* menuFace_ = nullptr;
    QWidget* fadeFace_ = nullptr;
    QComboBox* typePicker_ = nullptr;
    QWidget* directionPicker_ = nullptr;
    std::array<SymbolButton*, 4> directionSegments_{};
    ColourWell* colourWell_ = nullptr;
    DraftField* lengthField_ = nullptr;
    QLabel* lengthUnit_ = nullptr;
    QPushButton* ftbButton_ = nullptr;
    DraftField* fadeInField_ = nullptr;
    DraftField* fadeOutField_ = nullptr;
    QPushButton* okButton_ = nullptr;
    std::optional<QUuid> shownRowId_;
};

}  // namespace orvelo

#pragma once

// The per-clip volume row: "VOL", the mute button, the gain slider (whole dB), the gain field
// with its draft and "dB", and the reset button. It always shows the current row; without
// an editable row it is disabled and drawn at opacity 0.4. Every action goes through the
// volume controller.

#include <QUuid>
#include <QWidget>

#include <optional>

#include "mainwindow/column/ClipVolumeController.h"

class QSlider;

namespace orvelo {

class DraftField;
class PlaylistManager;
class SymbolButton;

class ClipVolumeRow final : public QWidget {
    Q_OBJECT
public:
    ClipVolumeRow(ClipVolumeController& controller, PlaylistManager& playlist, QWidget* parent = nullptr);

    SymbolButton& muteButton() const { return *muteButton_; }
    QSlider& slider() const { return *slider_; }
    DraftField& gainField() const { return *gainField_; }
    SymbolButton& resetButton() const { return *resetButton_; }
    double rowOpacity() const;

    // Re-reads the current row.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ClipVolumeController& controller_;
    PlaylistManager& playlist_;
    SymbolButton* muteButton_;
    QSlider* slider_;
    DraftField* gainField_;
    SymbolButton* resetButton_;
    std::optional<QUuid> shownRowId_;
    std::optional<double> shownGain_;
};

}  // namespace orvelo

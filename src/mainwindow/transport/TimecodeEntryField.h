#pragma once

// The timecode entry that stands in for the centre readout while the operator types a
// position: a borderless line edit in the bold monospaced title font, cyan, centred. It shows
// itself while the entry is open and hides when it closes, takes the focus on the next turn
// after it appears (selecting all of its text when a double click opened it), submits on
// Return and closes without a seek on Escape or when it loses the focus.

#include <QLineEdit>

namespace orvelo {

class PlaylistViewState;
class TimecodeEntryController;

class TimecodeEntryField : public QLineEdit {
    Q_OBJECT
public:
    TimecodeEntryField(PlaylistViewState& state, TimecodeEntryController& entry, QWidget* parent = nullptr);

    static constexpr int kSelectAllDelayMs = 20;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followEditing();
    void selectAllLater(int delayMs);

    PlaylistViewState& state_;
    TimecodeEntryController& entry_;
};

}  // namespace orvelo

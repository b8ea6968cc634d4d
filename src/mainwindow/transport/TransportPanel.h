#pragma once

// The transport panel under the preview: the readouts row (elapsed, the centre timecode with
// its mode label, which says instead when the clip's source is not responding, remaining,
// and the shuttle pill), the seek bar, the button row (LOOP, previous, J, play/pause, L,
// next, AUTO) and, in review mode, the review jog row. It binds
// to the shared view state, the playlist and the player, and forwards each action to its
// controller; it takes no keyboard focus. Play/pause carries the Space key.
//
// The timecode entry field and the review jog row belong to other members: they are handed
// in (setTimecodeEntryWidget, setReviewJogRow). A click on the centre readout asks for the
// entry through timecodeEditRequested; the field shows in the readout's place while
// isEditingTimecode is set.

#include <QWidget>

#include "mainwindow/transport/TransportContext.h"

class QStackedWidget;

namespace orvelo {

class AutoModeController;
class AutoModeLabel;
class ClipNavigator;
class LoopButton;
class PlayPauseController;
class ReadoutBlock;
class ScrubController;
class SeekBarPanel;
class ShuttleController;
class SpeedIndicatorPill;
class TransportRoundButton;

struct TransportPanelControllers {
    PlayPauseController& playPause;
    ShuttleController& shuttle;
    ClipNavigator& navigator;
    AutoModeController& autoMode;
    ScrubController& scrub;
};

class TransportPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 12;
    static constexpr int kButtonSpacing = 8;
    static constexpr double kCornerRadius = 12;

    TransportPanel(TransportContext context, TransportPanelControllers controllers, QWidget* parent = nullptr);

    // The field that edits the centre timecode; shown in the readout's place while editing.
    void setTimecodeEntryWidget(QWidget* entry);
    // The row shown under the buttons while review mode is on.
    void setReviewJogRow(QWidget* row);

    SeekBarPanel& seekBar() const { return *seekBar_; }
    ReadoutBlock& elapsedReadout() const { return *elapsed_; }
    ReadoutBlock& remainingReadout() const { return *remaining_; }
    ReadoutBlock& modeLabel() const { return *modeLabel_; }
    ReadoutBlock& timecodeReadout() const { return *timecode_; }
    ReadoutBlock& countdownReadout() const { return *countdown_; }
    QStackedWidget& centreStack() const { return *centreStack_; }
    LoopButton& loopButton() const { return *loop_; }
    TransportRoundButton& previousButton() const { return *previous_; }
    TransportRoundButton& rewindButton() const { return *rewind_; }
    TransportRoundButton& playPauseButton() const { return *playPause_; }
    TransportRoundButton& fastForwardButton() const { return *fastForward_; }
    TransportRoundButton& nextButton() const { return *next_; }
    AutoModeLabel& autoButton() const { return *auto_; }
    QWidget& reviewRow() const { return *reviewRow_; }

    // Brings every readout and button up to the state, the row and the player.
    void refresh();

signals:
    // The operator clicked the centre readout; selectAll after a double click.
    void timecodeEditRequested(bool selectAll);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildReadoutsRow();
    QWidget* buildCentreColumn();
    QWidget* buildButtonRow();
    void refreshReadouts();
    void refreshButtons();
    void toggleTimeDisplayMode();

    TransportContext context_;
    TransportPanelControllers controllers_;
    SeekBarPanel* seekBar_ = nullptr;
    ReadoutBlock* elapsed_ = nullptr;
    ReadoutBlock* remaining_ = nullptr;
    ReadoutBlock* modeLabel_ = nullptr;
    ReadoutBlock* timecode_ = nullptr;
    ReadoutBlock* countdown_ = nullptr;
    QStackedWidget* centreStack_ = nullptr;
    QWidget* entryPage_ = nullptr;
    SpeedIndicatorPill* reversePill_ = nullptr;
    SpeedIndicatorPill* forwardPill_ = nullptr;
    LoopButton* loop_ = nullptr;
    TransportRoundButton* previous_ = nullptr;
    TransportRoundButton* rewind_ = nullptr;
    TransportRoundButton* playPause_ = nullptr;
    TransportRoundButton* fastForward_ = nullptr;
    TransportRoundButton* next_ = nullptr;
    AutoModeLabel* auto_ = nullptr;
    QWidget* reviewRow_ = nullptr;
};

}  // namespace orvelo

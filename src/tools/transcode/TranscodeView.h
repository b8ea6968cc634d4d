#pragma once

// The content of the "Transcode to ProRes" window: a header, the table of the playlist's
// playable video clips, and a footer with the three conversion options and the buttons that
// tick clips, start a run and cancel it. It converts nothing itself: it hands the ticked
// clips to the TranscodeManager and shows the manager's progress. Ticks and choices live as
// long as the view. Main thread.

#include "tools/transcode/TranscodeFrameRate.h"
#include "tools/transcode/TranscodePreset.h"
#include "tools/transcode/TranscodeResolution.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvelo {

class AppSettings;
class PlaylistManager;
class TranscodeClipTable;
class TranscodeClipTableModel;
class TranscodeManager;
struct PlaylistItem;

class TranscodeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 420;

    TranscodeView(PlaylistManager& playlist, TranscodeManager& manager, AppSettings& settings,
                  QWidget* parent = nullptr);

    TranscodeClipTableModel& tableModel() const { return *model_; }
    TranscodeClipTable* table() const { return table_; }
    // The listed rows, read afresh from the playlist.
    QList<PlaylistItem> clips() const;

    TranscodePreset preset() const;
    TranscodeResolution resolution() const;
    TranscodeFrameRate frameRate() const;

    // Ticks the row the manager holds as pending, unless a run is in progress; clears it either way.
    void consumePendingPreselect();
    // With nothing ticked and no run in progress, ticks the rows whose codec is rated poor.
    void preselectPoorPerformers();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePlaceholder();
    QWidget* makeFooter();
    QWidget* makePicker(const QString& title, QComboBox* picker);
    QWidget* makeActionGroup();
    void selectAllNotOptimal();
    void startTranscode();
    void updateState();

    PlaylistManager& playlist_;
    TranscodeManager& manager_;
    AppSettings& settings_;
    TranscodeClipTableModel* model_;
    TranscodeClipTable* table_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QComboBox* presetPicker_ = nullptr;
    QComboBox* resolutionPicker_ = nullptr;
    QComboBox* frameRatePicker_ = nullptr;
    QList<QWidget*> pickers_;
    QPushButton* selectNotOptimalButton_ = nullptr;
    QPushButton* transcodeButton_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace orvelo

#pragma once

// The audio section of the preview column's lower panel: the header ("Audio", the "SDI audio
// off" notice while the column says so, "16 ch"), the meter row and, below it, the volume row
// handed in by whoever builds the column.

#include <QWidget>

class QLabel;

namespace orvelo {

class AppSettings;
class AudioMeterRow;
class AudioMeterState;
class PlaylistViewState;
class VideoPlayer;

class AudioMeterSection final : public QWidget {
    Q_OBJECT
public:
    AudioMeterSection(AudioMeterState& meters, VideoPlayer& player, AppSettings& settings, PlaylistViewState& state,
                      QWidget* volumeRow = nullptr, QWidget* parent = nullptr);

    AudioMeterRow& meterRow() const { return *meterRow_; }
    // Shows the notice while the programme output's SDI audio is off.
    void setSdiAudioIsOff(bool off);
    bool sdiAudioNoticeShown() const;

private:
    AudioMeterRow* meterRow_;
    QLabel* sdiAudioOffNotice_;
};

}  // namespace orvelo

#pragma once

// A Timecode panel row for an LTC level: its label with the stored level as "-6 dBFS",
// then a slider over -30…0 dB between its end labels. Moving the slider stores the level in
// whole decibels; a level changed elsewhere shows at once.

#include <QWidget>

class QLabel;
class QSlider;

namespace orvelo {

template <typename T>
class Setting;

class TimecodeLevelRow final : public QWidget {
    Q_OBJECT
public:
    // The slider works in tenths of a decibel, so that it follows the pointer smoothly.
    static constexpr int kSliderStepsPerDB = 10;

    TimecodeLevelRow(const QString& label, Setting<double>& level, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return value_; }

private:
    void moved(int position);
    void redraw();

    Setting<double>& level_;
    QSlider* slider_;
    QLabel* value_;
};

}  // namespace orvelo

#pragma once

// The Countdown panel's "Appearance" rows: the preview window's button, the digit format,
// the bookmark and clip-name lines, the colours and sizes of the digits and of each line,
// and the two colour-change thresholds. Every control is bound both ways to its setting;
// a line or threshold whose switch is off is dimmed and keeps its values.

#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QLabel;
class QSlider;

namespace orvelo {

class AppSettings;
template <typename T>
class Setting;

class CountdownLookSection final : public QWidget {
    Q_OBJECT
public:
    // A slider moves in hundredths of a size unit, so that it rounds as a continuous one.
    static constexpr int kSliderStepsPerUnit = 100;

    CountdownLookSection(AppSettings& settings, std::function<void()> showPreview, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* previewRow(std::function<void()> showPreview);
    QWidget* digitsSizeRow();
    QWidget* lineStyleRow(const char* name, const QString& title, Setting<QString>& color, Setting<qint64>& size);
    QWidget* thresholdRow(const char* name, Setting<qint64>& seconds, Setting<QString>& color);
    QSlider* sizeSlider(Setting<qint64>& size, std::pair<qint64, qint64> range, QWidget* parent);
    void redraw();
    // The line titles as wide as the widest of them, so that their sliders line up at
    // every text size.
    void alignLineTitles();

    AppSettings& settings_;
    std::array<QLabel*, 3> lineTitles_{};
    QWidget* currentRow_;
    QWidget* nextRow_;
    QWidget* bookmarkRow_;
    QWidget* threshold1Row_;
    QWidget* threshold2Row_;
};

}  // namespace orvelo

#pragma once

// What an output shows while no clip is loaded: the "When idle" picker and, for a custom
// image, the image's path with "Choose…" and "Clear", and a note on how it is shown. Bound
// to the idle settings both ways; choosing the file is left to the owner.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvelo {

class MiddleElidedLabel;

class AppSettings;

class IdleContentRows final : public QWidget {
    Q_OBJECT
public:
    IdleContentRows(AppSettings& settings, std::function<void()> chooseImage, QWidget* parent = nullptr);

    QComboBox& picker() const { return *picker_; }
    // The whole path text, before it is shortened to fit.
    QString pathText() const;

private:
    void refresh();

    AppSettings& settings_;
    QComboBox* picker_;
    QWidget* imageRows_;
    MiddleElidedLabel* path_;
    QPushButton* clear_;
};

}  // namespace orvelo

#include "mainwindow/ContentView.h"

#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvelo {
namespace {
constexpr double kMinimumWidth = 1150.0;
// Deliberately less than 1150 × 1.25 (1437.5).
constexpr double kMinimumWidthEnlarged = 1293.75;
constexpr int kMinimumHeight = 520;
}  // namespace

ContentView::ContentView(AppSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    connect(&settings_.uiFontScale, &SettingBase::changed, this, &ContentView::applyScale);
    applyScale();
}

QSize ContentView::minimumContentSize(double scale) {
    const double width = scale == 1.0 ? kMinimumWidth : kMinimumWidthEnlarged;
    return {int(std::ceil(width)), kMinimumHeight};
}

void ContentView::applyScale() {
    const UIFontScale scale = settings_.uiFontScale.value();
    appFontScale(this, scale);
    setMinimumSize(minimumContentSize(scaleFactor(scale)));
}

}  // namespace orvelo

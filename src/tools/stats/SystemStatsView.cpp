/*
 * Builds the header and the five cards once, then keeps them up to date through refresh(), which
 * runs at the end of construction and on each changed() of the monitor. Fixed labels and bars just
 * get new values. The GPU and drive rows vary in number, so showGPUs and showDrives compare the
 * new list with the one last shown, rebuild the rows when their fixed parts differ, and then write
 * the moving figures into them by object name.
 */
#include "tools/stats/SystemStatsView.h"

#include "settings/AppSettings.h"
#include "tools/stats/CoreLoadBars.h"
#include "tools/stats/StatsCard.h"
#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsTexts.h"
#include "tools/stats/SystemUptime.h"
#include "tools/stats/UsageBar.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelo {
namespace {

QLabel* caption(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, style);
    setTextTone(label, Tone::secondary);
    return label;
}

// The green dot of the live indicator, 7 × 7 points.
class LiveDot final : public QWidget {
public:
    explicit LiveDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toneColor(Tone::green));
        painter.drawEllipse(QRectF(rect()));
    }
};

// A symbol drawn at the height of the caption text.
class SymbolLabel final : public QWidget {
public:
    // Takes the caption font although it draws no text, because sizeHint measures that font to get
    // the side of the square.
    SymbolLabel(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
        scaledFont(this, TextStyle::caption);
    }
    const QString& name() const { return name_; }
    QSize sizeHint() const override {
        const int side = fontMetrics().height();
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, name_, QRectF(rect()), toneColor(Tone::secondary));
    }

private:
    QString name_;
};

// A one-line text cut in the middle when it does not fit.
class MiddleElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // Lets the layout squeeze the label down to about one letter on each side of the ellipsis. A
    // plain QLabel asks for the width of its whole text and would push the rest of the row aside.
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(QStringLiteral("M…M")), 0}; }

protected:
    // The cut is made at paint time from the current width, so text() still returns the full name
    // and a wider window shows more of it again.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, width()));
    }
};

// Deletes each item's widget, and with it the widget's children, before the item that leads to it.
// An item that is itself a layout has no widget, so widgets placed in a nested layout would stay
// behind; the lists cleared here hold one plain widget per row. Callers must also empty their
// vector of row pointers, which dangle afterwards.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Compares what a row is built from, not the utilisation, so a changed percentage does not rebuild
// the rows. Lists of different lengths count as different.
bool sameGPURows(const std::vector<stats::GPUStat>& a, const std::vector<stats::GPUStat>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.id == y.id && x.name == y.name; });
}

// The name, the icon and the badge are set when a row is built, so a change in what they come from
// must lead to a rebuild. Sizes are left out because showDrives writes them on every call.
bool sameDriveRows(const std::vector<stats::DriveStat>& a, const std::vector<stats::DriveStat>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.id == y.id && x.name == y.name && x.isInternal == y.isInternal && x.isRemovable == y.isRemovable;
    });
}

}  // namespace

// Reads under "/" whatever root the monitor has; a caller that needs another figure passes its own
// source to the constructor.
std::optional<double> SystemStatsView::systemUptime() { return stats::readSystemUptime("/"); }

SystemStatsView::SystemStatsView(SystemStatsMonitor& monitor, AppSettings& settings, UptimeSource uptime,
                                 QWidget* parent)
    : QScrollArea(parent), monitor_(monitor), uptimeSource_(std::move(uptime)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the content's width steady when rows or cards come and go
    // and change the height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMinimumSize(480, 480);
    auto* content = new QWidget;
    stack_ = new QVBoxLayout(content);
    stack_->setContentsMargins(16, 16, 16, 16);
    stack_->setSpacing(12);
    // The make functions append to stack_, so it must exist before them, and the order of these
    // calls is the order on screen.
    stack_->addWidget(makeHeader());
    makeCPUCard();
    makeGPUCard();
    makeRAMCard();
    makeSystemCard();
    makeDrivesCard();
    // Takes up the spare height at the bottom, so the cards stay together at the top of a tall
    // window.
    stack_->addStretch();
    setWidget(content);

    // With `this` as the context object the connection ends with the view, so the lambda never
    // runs on a destroyed one.
    connect(&settings.uiFontScale, &SettingBase::changed, this,
            [this, &settings] { appFontScale(this, settings.uiFontScale.value()); });
    appFontScale(this, settings.uiFontScale.value());
    connect(&monitor_, &SystemStatsMonitor::changed, this, &SystemStatsView::refresh);
    // Fills the cards at once instead of leaving them blank until the next sample. It must come
    // after all the make functions, because refresh() uses their widgets without checking the
    // pointers.
    refresh();
}

QWidget* SystemStatsView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("System Load"), header);
    scaledFont(title, TextStyle::title2, std::nullopt, QFont::DemiBold);
    row->addWidget(title);
    row->addStretch();
    // The dot and its caption share one widget, so refresh() can show or hide them together.
    live_ = new QWidget(header);
    auto* live = new QHBoxLayout(live_);
    live->setContentsMargins(0, 0, 0, 0);
    live->setSpacing(5);
    live->addWidget(new LiveDot(live_));
    live->addWidget(caption(QStringLiteral("live · 1 s"), TextStyle::caption2, live_));
    row->addWidget(live_);
    return header;
}

void SystemStatsView::makeCPUCard() {
    cpuCard_ = new StatsCard(QStringLiteral("CPU"));
    cpuBar_ = new UsageBar(cpuCard_);
    coreBars_ = new CoreLoadBars(cpuCard_);
    coresCaption_ = caption({}, TextStyle::caption2, cpuCard_);
    cpuCard_->content()->addWidget(cpuBar_);
    cpuCard_->content()->addWidget(coreBars_);
    cpuCard_->content()->addWidget(coresCaption_);
    stack_->addWidget(cpuCard_);
}

void SystemStatsView::makeGPUCard() {
    gpuCard_ = new StatsCard(QStringLiteral("GPU"));
    // The list is a layout of its own inside the card, so its rows can be cleared and rebuilt
    // without touching the name label below it.
    gpuList_ = new QVBoxLayout;
    gpuList_->setSpacing(8);
    gpuCard_->content()->addLayout(gpuList_);
    // Serves the case of a single GPU; with several, each row carries its own name.
    gpuName_ = caption({}, TextStyle::caption2, gpuCard_);
    gpuCard_->content()->addWidget(gpuName_);
    stack_->addWidget(gpuCard_);
}

void SystemStatsView::makeRAMCard() {
    ramCard_ = new StatsCard(QStringLiteral("Memory"));
    ramBar_ = new UsageBar(ramCard_);
    ramCaption_ = caption({}, TextStyle::caption2, ramCard_);
    ramCard_->content()->addWidget(ramBar_);
    ramCard_->content()->addWidget(ramCaption_);
    stack_->addWidget(ramCard_);
}

void SystemStatsView::makeSystemCard() {
    systemCard_ = new StatsCard(QStringLiteral("System"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(caption(QStringLiteral("Thermal state"), TextStyle::caption, systemCard_));
    thermalBadge_ = new CapsuleBadge(8, 2, systemCard_);
    scaledFont(thermalBadge_, TextStyle::caption, std::nullopt, QFont::DemiBold);
    thermalBadge_->setToolTip(QStringLiteral(
        "The kernel's thermal state. Anything past Nominal means the machine is throttling — dropped frames become "
        "likely on heavy clips."));
    row->addWidget(thermalBadge_);
    row->addStretch();
    uptime_ = caption({}, TextStyle::caption2, systemCard_);
    row->addWidget(uptime_);
    systemCard_->content()->addLayout(row);
    stack_->addWidget(systemCard_);
}

void SystemStatsView::makeDrivesCard() {
    drivesCard_ = new StatsCard(QStringLiteral("Drives"));
    // Stands in for the rows while the list of drives is empty, as it is until the first volume
    // sizes arrive.
    scanning_ = caption(QStringLiteral("Scanning volumes…"), TextStyle::caption, drivesCard_);
    drivesCard_->content()->addWidget(scanning_);
    driveList_ = new QVBoxLayout;
    driveList_->setSpacing(8);
    drivesCard_->content()->addLayout(driveList_);
    stack_->addWidget(drivesCard_);
}

void SystemStatsView::refresh() {
    // Hidden until the monitor has taken its first sample.
    live_->setVisible(monitor_.lastSample().has_value());

    const double cpu = monitor_.cpuTotal();
    cpuCard_->setValue(stats::cpuValueText(cpu), stats::usageTone(cpu));
    cpuBar_->setFraction(cpu);
    const std::vector<double>& cores = monitor_.cpuPerCore();
    // Before the first successful processor reading there are no cores, and the caption would read
    // "0 cores".
    coreBars_->setVisible(!cores.empty());
    coresCaption_->setVisible(!cores.empty());
    coreBars_->setLoads(cores);
    coresCaption_->setText(stats::coresCaption(cores.size(), monitor_.loadAverage()));

    showGPUs(monitor_.gpus());

    const double memory = stats::memoryShare(monitor_.ramUsedBytes(), monitor_.ramTotalBytes());
    ramCard_->setValue(
        stats::byteText(monitor_.ramUsedBytes()) + QStringLiteral(" / ") + stats::byteText(monitor_.ramTotalBytes()),
        stats::usageTone(memory));
    ramBar_->setFraction(memory);
    ramCaption_->setText(stats::memoryCaption(monitor_.ramCacheBytes(), monitor_.ramSwapUsedBytes()));

    const stats::ThermalLook thermal = stats::thermalLook(monitor_.thermalState());
    thermalBadge_->setLook(thermal.text, thermal.tone, toneColor(thermal.tone, 0.18));
    const std::optional<double> uptime = uptimeSource_();
    // The fraction of a second is cut off, so 3599.9 seconds read "59m". Without an answer from
    // the source the label reads "Uptime 0m".
    uptime_->setText(QStringLiteral("Uptime ") + stats::uptimeText(int64_t(uptime.value_or(0))));

    showDrives(monitor_.drives());
}

// Has three forms. Without a GPU the whole card is hidden. With one, its percentage stands in the
// card's title line and its name below the bar. With two or more the title line has no value, and
// each row shows its own name and percentage above its bar.
void SystemStatsView::showGPUs(const std::vector<stats::GPUStat>& gpus) {
    gpuCard_->setVisible(!gpus.empty());
    const bool several = gpus.size() >= 2;
    if (gpus.size() == 1) {
        const int percent = gpus.front().utilizationPercent;
        gpuCard_->setValue(QString::number(percent) + '%', stats::usageTone(percent / 100.0));
    } else {
        // Clears the percentage left from a time when a single GPU was shown.
        gpuCard_->setValue({}, Tone::secondary);
    }
    gpuName_->setVisible(gpus.size() == 1);
    if (gpus.size() == 1) gpuName_->setText(QString::fromStdString(gpus.front().name));
    // Going from one GPU to two changes the list, so the first row is rebuilt too and gains its
    // name and percentage. The size check keeps the indexing of gpuRows_ below within range.
    if (!sameGPURows(gpus, shownGPUs_) || gpuRows_.size() != gpus.size()) {
        clearLayout(gpuList_);
        gpuRows_.clear();
        for (const stats::GPUStat& gpu : gpus) {
            auto* row = new QWidget(gpuCard_);
            auto* column = new QVBoxLayout(row);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(3);
            if (several) {
                auto* line = new QHBoxLayout;
                auto* name = new QLabel(QString::fromStdString(gpu.name), row);
                scaledFont(name, TextStyle::caption);
                auto* percent = new QLabel(row);
                // The update loop finds the label by this name, since the row holds a second
                // QLabel for the GPU's name.
                percent->setObjectName(QStringLiteral("percent"));
                scaledFont(percent, TextStyle::caption, FontDesign::monospaced);
                line->addWidget(name);
                line->addStretch();
                line->addWidget(percent);
                column->addLayout(line);
            }
            auto* bar = new UsageBar(row);
            bar->setObjectName(QStringLiteral("bar"));
            column->addWidget(bar);
            gpuList_->addWidget(row);
            gpuRows_.push_back(row);
        }
    }
    shownGPUs_ = gpus;
    for (size_t i = 0; i < gpus.size(); ++i) {
        const int percent = gpus[i].utilizationPercent;
        // A single GPU's row has no such label, so the result may be null here; the bar below is
        // made for every row and needs no check.
        if (auto* text = gpuRows_[i]->findChild<QLabel*>(QStringLiteral("percent"))) {
            text->setText(QString::number(percent) + '%');
            // Dividing by 100.0 keeps the fraction: 85 gives 0.85, which is already red, while an
            // integer division would give 0.
            setTextTone(text, stats::usageTone(percent / 100.0));
        }
        gpuRows_[i]->findChild<UsageBar*>(QStringLiteral("bar"))->setFraction(percent / 100.0);
    }
}

void SystemStatsView::showDrives(const std::vector<stats::DriveStat>& drives) {
    scanning_->setVisible(drives.empty());
    // A drive that merely fills up keeps its row and gets new text below; one that is renamed,
    // added or removed causes all rows to be built again.
    if (!sameDriveRows(drives, shownDrives_) || driveRows_.size() != drives.size()) {
        clearLayout(driveList_);
        driveRows_.clear();
        for (const stats::DriveStat& drive : drives) {
            auto* row = new QWidget(drivesCard_);
            auto* column = new QVBoxLayout(row);
            column->setContentsMargins(0, 2, 0, 2);
            column->setSpacing(3);
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            auto* icon = new SymbolLabel(stats::driveSymbol(drive), row);
            icon->setObjectName(QStringLiteral("icon"));
            auto* name = new MiddleElidedLabel(row);
            name->setObjectName(QStringLiteral("name"));
            scaledFont(name, TextStyle::callout);
            // Set once per row, which is why sameDriveRows compares names.
            name->setText(QString::fromStdString(drive.name));
            name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            auto* badge = new CapsuleBadge(5, 1, row);
            badge->setObjectName(QStringLiteral("badge"));
            scaledFont(badge, TextStyle::caption2);
            badge->setLook(stats::driveBadgeText(drive), Tone::secondary, toneColor(Tone::secondary, 0.12));
            auto* space = new QLabel(row);
            // The name, badge and space labels are all QLabels, so the object name is what lets
            // the loop below pick the right one.
            space->setObjectName(QStringLiteral("space"));
            scaledFont(space, TextStyle::caption2, FontDesign::monospaced);
            line->addWidget(icon);
            line->addWidget(name);
            line->addWidget(badge);
            // The stretch pushes the space text to the trailing end and keeps the badge beside the
            // name.
            line->addStretch();
            line->addWidget(space);
            column->addLayout(line);
            auto* bar = new UsageBar(row);
            bar->setObjectName(QStringLiteral("bar"));
            column->addWidget(bar);
            driveList_->addWidget(row);
            driveRows_.push_back(row);
        }
    }
    // Stored together with the rows, so the next call compares against what is on screen.
    shownDrives_ = drives;
    for (size_t i = 0; i < drives.size(); ++i) {
        auto* space = driveRows_[i]->findChild<QLabel*>(QStringLiteral("space"));
        // Written on every call, because free space and whether the volume answers can change
        // while the row stays the same.
        space->setText(stats::driveSpaceText(drives[i]));
        setTextTone(space, stats::driveSpaceTone(drives[i]));
        driveRows_[i]->findChild<UsageBar*>(QStringLiteral("bar"))->setFraction(stats::driveUsedShare(drives[i]));
    }
}

}  // namespace orvelo

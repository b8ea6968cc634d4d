#pragma once

// The Device tab's card of one output: an AJA card with its identity and connectors, the
// header alone for an AJA output the card scan does not list, a DeckLink device with what
// its driver tells, and an external display with its mode and the "Assign output" action.

#include "settingsui/DeviceInfoServices.h"
#include "settingsui/DisplayInfo.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvelo {

// A card's attribute grid, label and value, top to bottom.
using AttributeRows = QList<std::pair<QString, QString>>;

AttributeRows ajaCardRows(const AjaCardInfo& card);
AttributeRows deckLinkRows(const DeckLinkDetails& details);
AttributeRows displayRows(const DisplayInfo& info);
QString keyingText(bool internal, bool external);

// The card's surface: content top to bottom, 10 points apart, 14 points in from a grey
// rounded rectangle.
class DeviceCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit DeviceCardFrame(QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

// The card of an AJA card the card scan lists.
DeviceCardFrame* ajaDeviceCard(const AjaCardInfo& card, QWidget* parent);
// The header alone, for an output without more to show.
DeviceCardFrame* fallbackDeviceCard(const DeviceOutput& output, QWidget* parent);

// A DeckLink device's card; reads the device's attributes as it first comes on screen,
// and again at each showing until a reading succeeds.
class BMDDeviceCard final : public DeviceCardFrame {
    Q_OBJECT
public:
    BMDDeviceCard(const DeviceOutput& output, const DeviceInfoServices& services, QWidget* parent = nullptr);
    const std::optional<DeckLinkDetails>& details() const { return details_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DeviceOutput output_;
    const DeviceInfoServices& services_;
    std::optional<DeckLinkDetails> details_;
    QWidget* body_;
};

// An external display's card; reads its screen each time it comes on screen.
class ExternalDisplayCard final : public DeviceCardFrame {
    Q_OBJECT
public:
    ExternalDisplayCard(const DeviceOutput& output, const DeviceInfoServices& services, QWidget* parent = nullptr);
    const std::optional<DisplayInfo>& info() const { return info_; }
    bool isProgramOutput() const;
    // Makes this display the program output and engages it; while a clip plays, only once
    // the operator agrees to take it off air.
    void assignOutput();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSelection();
    void showInfo();
    void assignNow();

    DeviceOutput output_;
    const DeviceInfoServices& services_;
    std::optional<DisplayInfo> info_;
    QLabel* programBadge_;
    QPushButton* assign_;
    QWidget* body_;
};

}  // namespace orvelo

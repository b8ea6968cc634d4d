#pragma once

// The connected screens as window placement sees them (the main window's rescue from the
// programme screen). The display number is the stable number used in "display:<n>"
// output identifiers.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace orvelo {

struct ScreenInfo {
    QString name;
    quint32 displayNumber = 0;
    QRect frame;
    QRect visibleFrame;  // the frame less panels and docks

    bool operator==(const ScreenInfo&) const = default;
};

class ScreenProvider {
public:
    virtual ~ScreenProvider() = default;
    virtual QList<ScreenInfo> connectedScreens() const = 0;
};

// The screens Qt reports, numbered by connector name and serial so that a setting finds
// the same screen after a restart or a re-plug.
class QtScreenProvider final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override;
};

// The screen that holds the largest part of the frame, or none when it touches no screen.
std::optional<ScreenInfo> screenHolding(const QRect& frame, const QList<ScreenInfo>& screens);

// A stable, non-zero 32-bit number for a screen (0 means "not selected" in settings).
quint32 stableDisplayNumber(const QString& connectorName, const QString& serialNumber);

}  // namespace orvelo

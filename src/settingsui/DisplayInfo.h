#pragma once

// What the Device tab's card of an external display says of its screen: resolution,
// refresh rate and colour space, each "—" when the system does not tell it.

#include <QString>

namespace orvelo {

struct DisplayInfo {
    QString resolution;
    QString refresh;
    QString colorSpace;

    // The screen of a "display:<n>" identifier as Qt reports it now; all "—" for any other
    // identifier or a screen that is not connected.
    static DisplayInfo fetch(const QString& stableID);

    bool operator==(const DisplayInfo&) const = default;
};

}  // namespace orvelo

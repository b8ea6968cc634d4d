#pragma once

// The playlist row whose trigger-timecode editor is open. Two targets with the same row
// are the same editor.

#include <QString>
#include <QUuid>

#include <optional>

namespace orvelo {

struct TriggerTCEditTarget {
    QUuid itemID;
    QString displayName;
    // The row's trigger when the editor opens.
    std::optional<QString> currentTrigger;

    bool operator==(const TriggerTCEditTarget& other) const { return itemID == other.itemID; }
};

}  // namespace orvelo

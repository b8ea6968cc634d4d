#pragma once

// The setup guide's tables: the checklist of what both machines need before pairing and
// media copies work, and the answers to the common problems.

#include <QString>

#include <vector>

namespace orvelo {

struct SetupChecklistRow {
    int number = 0;
    QString item;
    // Where the item is checked.
    QString where;
    bool operator==(const SetupChecklistRow&) const = default;
};

struct SetupQuestion {
    QString question;
    QString answer;
};

// The twelve rows, numbered 1 to 12 in order.
const std::vector<SetupChecklistRow>& setupChecklist();
// The number right-aligned in two characters (" 3", "12"), so that all end in one column.
QString checklistNumber(int number);

const std::vector<SetupQuestion>& setupTroubleshooting();

// The Backup machine's name on the local network in the guide's examples.
QString exampleBackupHostName();

}  // namespace orvelo

/*
 * Orders drives in place by two keys, the internal flag and then the name.
 */
#include "tools/stats/DriveStat.h"

#include <QString>

#include <algorithm>

namespace orvelo::stats {

void sortDrives(std::vector<DriveStat>& drives) {
    std::stable_sort(drives.begin(), drives.end(), [](const DriveStat& a, const DriveStat& b) {
        // The name decides only between drives of the same kind: an internal "Zeta" comes before
        // an external "alpha".
        if (a.isInternal != b.isInternal) return a.isInternal;
        // The user's locale rules, with case folded.
        return QString::fromStdString(a.name).toCaseFolded().localeAwareCompare(
                   QString::fromStdString(b.name).toCaseFolded()) < 0;
    });
}

}  // namespace orvelo::stats

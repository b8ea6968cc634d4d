#pragma once

// One mounted volume as sampled, and the order the drives are shown in.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelo::stats {

struct DriveStat {
    // The mount path.
    std::string id;
    // The volume's label, else the mount path's last component.
    std::string name;
    // Greater than 0 for a volume that answered.
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
    bool isInternal = false;
    bool isRemovable = false;
    // False while the volume has not answered the question of its size (a network mount
    // that went away): it is listed without sizes and not asked again until it answers.
    bool isAnswering = true;
    bool operator==(const DriveStat&) const = default;
};

// Internal volumes first, then by name compared without regard to case; a stable sort, so
// volumes that compare equal keep their mount order.
void sortDrives(std::vector<DriveStat>& drives);

}  // namespace orvelo::stats

#pragma once

// The mounted volumes a user would call drives, from the mount table (root/proc/self/mounts).
// Left out, as hidden: the kernel's own file systems (proc, sysfs, cgroup, tmpfs, …) and
// anything mounted under /proc, /sys, /dev or /run, which no one browses. A path mounted
// twice is listed once, at its first place (the later mount covers the earlier).
// Internal: a block device that the kernel does not call removable and that is not on USB;
// removable: one the kernel calls removable, or one on USB (ejectable). Network and other
// mounts are neither.

#include <filesystem>
#include <string>
#include <vector>

namespace orvelo::stats {

struct MountedVolume {
    std::string path;
    std::string name;
    bool isInternal = false;
    bool isRemovable = false;
    bool operator==(const MountedVolume&) const = default;
};

// In mount order; empty when the mount table cannot be read. Labels come from
// root/dev/disk/by-label, the kind of disk from root/sys/class/block.
std::vector<MountedVolume> readMountedVolumes(const std::filesystem::path& root);

}  // namespace orvelo::stats

/*
 * Turns the mount table into a filtered list of volumes with names and disk kinds. Each line is
 * split, its path decoded, and hidden or repeated mounts dropped before any device lookup. For a
 * source under /dev, the kernel's device name is the key that joins the label map with the block
 * device entry. Everything is resolved below the given root, and lookups that fail leave the
 * defaults in place.
 */
#include "tools/stats/MountedVolumes.h"

#include "tools/stats/StatsFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

namespace orvelo::stats {
namespace {

// Types are compared whole, so "fuse.portal" is hidden while other "fuse." types stay listed.
constexpr std::array<std::string_view, 25> kHiddenTypes = {
    "proc",        "sysfs",    "devtmpfs", "devpts",     "tmpfs",    "ramfs",     "cgroup",     "cgroup2", "securityfs",
    "pstore",      "bpf",      "debugfs",  "tracefs",    "mqueue",   "hugetlbfs", "configfs",   "fusectl", "autofs",
    "binfmt_misc", "efivarfs", "nsfs",     "rpc_pipefs", "squashfs", "selinuxfs", "fuse.portal"};

constexpr std::array<std::string_view, 4> kSystemAreas = {"/proc", "/sys", "/dev", "/run"};

bool underSystemArea(std::string_view path) {
    return std::any_of(kSystemAreas.begin(), kSystemAreas.end(), [path](std::string_view area) {
        // The character after the prefix must end the component: "/dev" and "/dev/shm" match,
        // "/devices" does not.
        return path.starts_with(area) && (path.size() == area.size() || path[area.size()] == '/');
    });
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// The mount table writes space, tab, newline and backslash as \ and three octal digits;
// by-label names write unsafe bytes as \x and two hex digits.
std::string unescape(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test keeps all three digits inside the text. "\040" becomes 0 * 64 + 4 * 8 +
        // 0 = 32, a space; a backslash that starts neither form is copied as it is.
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            plain.push_back(char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            // Three here and one from the loop step past the whole four-character escape.
            i += 3;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && std::isxdigit(text[i + 2]) &&
                   std::isxdigit(text[i + 3])) {
            plain.push_back(char(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
            i += 3;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

// The kernel's name of a device node ("/dev/mapper/data" → "dm-0"), found through its links.
std::string kernelName(const std::filesystem::path& root, const std::string& device) {
    std::error_code error;
    // The leading slash is dropped because joining an absolute path would discard root. The weak
    // form also accepts a node that does not exist, and its last component then serves as the
    // name.
    const std::filesystem::path node = std::filesystem::weakly_canonical(root / device.substr(1), error);
    return error ? std::filesystem::path(device).filename().string() : node.filename().string();
}

std::map<std::string, std::string> labelsByKernelName(const std::filesystem::path& root) {
    std::map<std::string, std::string> labels;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / "dev/disk/by-label", error)) {
        // The link's own name is the label and its target is the device: a link "Photos" to
        // "../../sdb1" stores "Photos" under "sdb1". Entries that are not links set the error and
        // are skipped.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error) labels[target.filename().string()] = unescape(entry.path().filename().string());
    }
    return labels;
}

struct DiskKind {
    bool isBlockDevice = false;
    bool isRemovable = false;
    bool isOnUSB = false;
};

DiskKind diskKind(const std::filesystem::path& root, const std::string& name) {
    std::error_code error;
    // Resolving the class link gives the place in the device tree, which both the step to the
    // parent and the USB test below rely on.
    std::filesystem::path block = std::filesystem::canonical(root / "sys/class/block" / name, error);
    // A name without a block device entry keeps all flags false, so its volume is neither internal
    // nor removable.
    if (error) return {};
    // A partition's removable flag is its disk's.
    if (std::filesystem::exists(block / "partition", error)) block = block.parent_path();
    DiskKind kind;
    kind.isBlockDevice = true;
    kind.isRemovable = readIntegerFile(block / "removable").value_or(0) == 1;
    kind.isOnUSB = block.string().find("/usb") != std::string::npos;
    return kind;
}

}  // namespace

std::vector<MountedVolume> readMountedVolumes(const std::filesystem::path& root) {
    const std::optional<std::string> table = readSmallFile(root, "proc/self/mounts");
    if (!table) return {};
    std::map<std::string, std::string> labels;
    bool labelsRead = false;
    std::vector<MountedVolume> volumes;
    std::istringstream lines(*table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Fields are split before decoding, since a decoded space in a path would break the path
        // in two.
        if (!(fields >> device >> mountPoint >> type)) continue;
        const std::string path = unescape(mountPoint);
        if (std::find(kHiddenTypes.begin(), kHiddenTypes.end(), type) != kHiddenTypes.end()) continue;
        if (underSystemArea(path)) continue;
        // Only volumes already kept are compared, so a hidden mount does not keep a later visible
        // one at the same path off the list.
        if (std::any_of(volumes.begin(), volumes.end(), [&](const MountedVolume& v) { return v.path == path; }))
            continue;
        MountedVolume volume;
        volume.path = path;
        const std::string source = unescape(device);
        if (source.starts_with("/dev/")) {
            // The label folder is read at most once per call, and not at all when no kept volume
            // has a source under /dev.
            if (!labelsRead) {
                labels = labelsByKernelName(root);
                labelsRead = true;
            }
            const std::string name = kernelName(root, source);
            const DiskKind kind = diskKind(root, name);
            volume.isRemovable = kind.isRemovable || kind.isOnUSB;
            // Being on USB counts as removable even when the kernel's flag is 0, so the two flags
            // are never both true.
            volume.isInternal = kind.isBlockDevice && !volume.isRemovable;
            if (const auto label = labels.find(name); label != labels.end()) volume.name = label->second;
        }
        if (volume.name.empty()) {
            // As a URL's last path component: "/" for the root.
            const std::filesystem::path asPath(path);
            // The root path has no last component, so it needs its own case; "/media/Photos" gives
            // "Photos".
            volume.name = path == "/" ? "/" : asPath.filename().string();
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

}  // namespace orvelo::stats

/*
 * Finds the numbered cards, sorts them, and builds an entry for each one that gives a usable busy
 * figure. The name is taken from the first source that yields text, and every call reads the files
 * again.
 */
#include "tools/stats/GPUStat.h"

#include "tools/stats/StatsFiles.h"

#include <algorithm>
#include <system_error>

namespace orvelo::stats {
namespace {

// "card0" → 0; connectors ("card0-DP-1") and other entries → -1.
int cardNumber(const std::string& name) {
    // "card" alone has no digits and would otherwise pass the loop as number 0.
    if (!name.starts_with("card") || name.size() == 4) return -1;
    int number = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string firstLine(std::optional<std::string> text) {
    if (!text) return {};
    const size_t end = text->find('\n');
    if (end != std::string::npos) text->resize(end);
    while (!text->empty() && text->back() == ' ') text->pop_back();
    return *text;
}

}  // namespace

std::vector<GPUStat> sampleGPUs(const std::filesystem::path& root) {
    std::error_code error;
    std::vector<std::pair<int, std::filesystem::path>> cards;
    // With the error argument, a folder that cannot be opened gives an empty loop and no
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root / "sys/class/drm", error)) {
        const int number = cardNumber(entry.path().filename().string());
        if (number >= 0) cards.emplace_back(number, entry.path());
    }
    // Directory order is unspecified. Pairs compare by number first, so card2 comes before card10,
    // which sorting by name would reverse.
    std::sort(cards.begin(), cards.end());
    std::vector<GPUStat> gpus;
    for (size_t position = 0; position < cards.size(); ++position) {
        const std::filesystem::path device = cards[position].second / "device";
        const std::optional<long long> busy = readIntegerFile(device / "gpu_busy_percent");
        // A skipped card still uses up its position: if only the second of two cards reports, its
        // id is "gpu1" and its last-resort name "GPU 2".
        if (!busy || *busy < 0) continue;
        std::string name = firstLine(readSmallFile(device, "product_name"));
        // The link's target ends in the driver's name; a failed read gives an empty path and so an
        // empty name.
        if (name.empty()) name = std::filesystem::read_symlink(device / "driver", error).filename().string();
        if (name.empty()) name = "GPU " + std::to_string(position + 1);
        gpus.push_back({"gpu" + std::to_string(position), name, int(std::min<long long>(*busy, 100))});
    }
    return gpus;
}

}  // namespace orvelo::stats

#pragma once

// Ordinary threads spinning on every core while it lives: a machine busy with other work.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvelo::bench {

class BusyCores {
public:
    explicit BusyCores(bool busy) {
        if (!busy) return;
        for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core)
            spinners_.emplace_back([this] {
                while (!stopping_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores() {
        stopping_ = true;
        for (std::thread& spinner : spinners_) spinner.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> spinners_;
};

}  // namespace orvelo::bench

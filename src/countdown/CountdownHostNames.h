#pragma once

// The names a Host header may give for this machine (countdownHostNames), kept between
// requests: gathering them scans every interface, too much for each poll of every page on
// the server's one thread. They are gathered again once older than the refresh time, so an
// address the machine gains is allowed within that time.

#include <QStringList>

#include <chrono>
#include <optional>

namespace orvelo {

class CountdownHostNames {
public:
    explicit CountdownHostNames(std::chrono::milliseconds refreshTime);

    const QStringList& current();

private:
    const std::chrono::milliseconds refreshTime_;
    QStringList names_;
    std::optional<std::chrono::steady_clock::time_point> gatheredAt_;
};

}  // namespace orvelo

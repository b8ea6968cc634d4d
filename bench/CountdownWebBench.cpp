// The countdown page server's "/state" under many phones polling at once over loopback: each
// iteration, every client (each from a loopback address of its own) sends one request on a
// connection of its own, as the page does, and waits for the whole answer. Reports requests
// per second and the mean and 99th-percentile latency of one request; the main thread
// publishes a new countdown state every iteration.

#include "core/UserDefaults.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownWebServer.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace orvelo;
using Clock = std::chrono::steady_clock;

// One poll as the page makes it, from the loopback address 127.0.0.<source> (one per client,
// as each phone on the network has its own); false when the answer is not the state.
bool pollState(quint16 port, int source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl((127u << 24) | unsigned(source));
    // The port is chosen at connect, so that many polls do not run out of ports.
    const int noPort = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        static constexpr char kRequest[] = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
        if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1)) {
            char buffer[4096];
            bool first = true;
            ssize_t n = 0;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                if (first) answered = std::string_view(buffer, std::size_t(n)).starts_with("HTTP/1.1 200 OK");
                first = false;
            }
        }
    }
    ::close(fd);
    return answered;
}

// Client threads that each make one poll per round, all at once.
class PollingClients {
public:
    PollingClients(int count, quint16 port) : start_(count + 1), done_(count + 1) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, port, source = 10 + i] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stopping_.load()) return;
                    const auto began = Clock::now();
                    const bool answered = pollState(port, source);
                    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - began).count();
                    {
                        std::lock_guard lock(mutex_);
                        latencies_.push_back(micros);
                        failures_ += answered ? 0 : 1;
                    }
                    done_.arrive_and_wait();
                }
            });
    }

    ~PollingClients() {
        stopping_.store(true);
        start_.arrive_and_wait();
        for (std::thread& thread : threads_) thread.join();
    }

    void round() {
        start_.arrive_and_wait();
        done_.arrive_and_wait();
    }

    // Latencies in microseconds, sorted, and the count of polls that got no state.
    std::pair<std::vector<double>, int> results() {
        std::lock_guard lock(mutex_);
        std::vector<double> sorted = latencies_;
        std::sort(sorted.begin(), sorted.end());
        return {sorted, failures_};
    }

private:
    std::barrier<> start_;
    std::barrier<> done_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<double> latencies_;
    int failures_ = 0;
    std::vector<std::thread> threads_;
};

void BM_StateWithPollingClients(benchmark::State& state) {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{defaults};
    settings.countdownShowClipNames.set(true);
    CountdownEngine engine{settings};
    CountdownWebServer server{engine};
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    server.setEnabled(true, port, QStringLiteral("127.0.0.1"));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!server.isRunning() && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!server.isRunning()) {
        state.SkipWithError("the server did not start");
        return;
    }

    PollingClients clients(int(state.range(0)), port);
    std::int64_t framesLeft = 25 * 3600;
    for (auto _ : state) {
        engine.publish(true, true, --framesLeft, 25.0, QStringLiteral("Opening titles.mov"),
                       QStringLiteral("Interview.mov"), std::nullopt, std::nullopt);
        clients.round();
    }
    const auto [latencies, failures] = clients.results();
    if (failures > 0) state.SkipWithError("some polls got no state");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
    if (!latencies.empty()) {
        double sum = 0;
        for (double latency : latencies) sum += latency;
        state.counters["mean_us"] = sum / double(latencies.size());
        state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
}
BENCHMARK(BM_StateWithPollingClients)->Arg(1)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

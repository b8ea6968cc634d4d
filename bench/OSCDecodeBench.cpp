// What one received datagram costs the OSC receiver's thread at worst: the largest datagram
// packed with the smallest messages, and the deepest nesting it still decodes.
#include "remote/osc/OSCCommand.h"
#include "remote/osc/OSCDecode.h"
#include "remote/osc/OSCSender.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtEndian>

namespace {

void appendSize(QByteArray& data, qsizetype size) {
    char bytes[4];
    qToBigEndian(static_cast<qint32>(size), bytes);
    data.append(bytes, 4);
}

QByteArray bundleOf(const std::vector<QByteArray>& elements) {
    QByteArray data("#bundle\0\0\0\0\0\0\0\0\1", 16);
    for (const QByteArray& element : elements) {
        appendSize(data, element.size());
        data += element;
    }
    return data;
}

std::span<const std::byte> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::byte*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// Decodes and matches every message as the receiver does for each datagram.
void decodeAndMatch(benchmark::State& state, const QByteArray& datagram) {
    const QString prefix = QStringLiteral("orvelo");
    std::size_t messages = 0;
    for (auto _ : state) {
        const std::vector<OSCMessage> decoded = OSCDecode::packet(bytesOf(datagram));
        for (const OSCMessage& message : decoded) {
            benchmark::DoNotOptimize(OSCCommand::from(message, prefix));
        }
        messages = decoded.size();
    }
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["datagramBytes"] = static_cast<double>(datagram.size());
}

void largestDatagramOfMinimalMessages(benchmark::State& state) {
    // "/a" with its NUL and padding: four bytes, plus four for its size field.
    const QByteArray minimal("/a\0\0", 4);
    const auto count = static_cast<std::size_t>((OSCSender::kLargestDatagram - 16) / (minimal.size() + 4));
    decodeAndMatch(state, bundleOf(std::vector<QByteArray>(count, minimal)));
}
BENCHMARK(largestDatagramOfMinimalMessages)->Unit(benchmark::kMicrosecond);

void deepestAcceptedNesting(benchmark::State& state) {
    QByteArray datagram("/orvelo/play\0\0\0\0", 16);
    for (int level = 0; level < OSCDecode::kMaxBundleDepth; ++level) {
        datagram = bundleOf({datagram});
    }
    decodeAndMatch(state, datagram);
}
BENCHMARK(deepestAcceptedNesting)->Unit(benchmark::kMicrosecond);

// As deep as the largest datagram holds: everything below the bound is skipped.
void nestingAsDeepAsTheDatagramAllows(benchmark::State& state) {
    QByteArray datagram("/orvelo/play\0\0\0\0", 16);
    while (datagram.size() + 20 <= OSCSender::kLargestDatagram) {
        datagram = bundleOf({datagram});
    }
    decodeAndMatch(state, datagram);
}
BENCHMARK(nestingAsDeepAsTheDatagramAllows)->Unit(benchmark::kMicrosecond);

}  // namespace

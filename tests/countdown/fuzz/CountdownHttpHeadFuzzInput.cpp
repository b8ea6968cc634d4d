/*
 * Checks the reading of a request head against properties that hold whatever the bytes are, and
 * aborts on the first one broken. The first input byte is a seed and the rest is the head. The
 * head goes into one buffer whole and into a second in seeded pieces, and each outcome is compared
 * with a plain search for the blank line. The parsed request is then routed and its Host judged,
 * and a head completed in pieces must parse to the same request.
 */
#include "CountdownHttpHeadFuzzInput.h"

#include "countdown/CountdownHttpHead.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvelo;
using Progress = CountdownHeadBuffer::Progress;

void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "countdown head fuzz property broken: %s\n", property);
        std::abort();
    }
}

// Feeds the bytes in pieces of 1 to 64 bytes, their sizes drawn from the seed, until the
// buffer decides.
CountdownHeadBuffer gatherInPieces(QByteArrayView bytes, unsigned seed, Progress& progress) {
    CountdownHeadBuffer buffer;
    progress = Progress::incomplete;
    // The same seed gives the same pieces, so a failing input fails again. Seed 0 starts at state
    // 1; the first step makes it 1015568748, whose top byte is 60, so the first piece is up to 61
    // bytes.
    std::uint32_t state = seed * 2654435761u + 1;
    qsizetype at = 0;
    while (at < bytes.size() && progress == Progress::incomplete) {
        state = state * 1664525u + 1013904223u;
        const qsizetype size = std::min<qsizetype>(1 + (state >> 24) % 64, bytes.size() - at);
        progress = buffer.append(bytes.sliced(at, size));
        at += size;
    }
    return buffer;
}

void exerciseRequest(const CountdownRequest& request) {
    switch (routeCountdownRequest(request)) {
    case CountdownRoute::page:
        require(request.method == QLatin1String("GET") &&
                    (request.path == QLatin1String("/") || request.path == QLatin1String("/index.html")),
                "only GET of / or /index.html is the page");
        break;
    case CountdownRoute::state:
        require(request.method == QLatin1String("GET") && request.path == QLatin1String("/state"),
                "only GET of /state is the state");
        break;
    case CountdownRoute::notFound: break;
    }
    require(!request.method.contains(u' ') && !request.target.contains(u' '), "no piece holds a space");
    if (request.host) {
        const bool allowed = countdownHostAllowed(*request.host, {QStringLiteral("localhost")});
        require(!allowed || request.host->startsWith(QLatin1String("localhost"), Qt::CaseInsensitive),
                "an allowed Host names an allowed name");
    }
}

}  // namespace

void exerciseCountdownHttpHeadInput(std::span<const std::byte> input) {
    if (input.empty()) return;
    const unsigned seed = std::to_integer<unsigned>(input.front());
    // With the seed as the only byte this is an empty view, which still runs through the checks
    // below.
    const QByteArrayView bytes(reinterpret_cast<const char*>(input.data()) + 1, qsizetype(input.size() - 1));
    const qsizetype headEnd = bytes.indexOf(QByteArrayView("\r\n\r\n"));

    CountdownHeadBuffer whole;
    const Progress wholeProgress = whole.append(bytes);
    require((wholeProgress == Progress::complete) == (headEnd >= 0), "complete exactly when the blank line is there");
    require(wholeProgress != Progress::tooLarge || bytes.size() > kCountdownHeadLimit, "too large only past the limit");

    Progress progress;
    const CountdownHeadBuffer pieces = gatherInPieces(bytes, seed, progress);
    require(bytes.startsWith(pieces.bytes()), "the pieces gather the bytes in order");
    // Searched in what was gathered, not in the input: gathering may stop as too large before the
    // blank line is reached.
    const bool piecesHaveEnd = pieces.bytes().contains(QByteArrayView("\r\n\r\n"));
    require((progress == Progress::complete) == piecesHaveEnd, "pieces complete exactly at the blank line");
    require(progress != Progress::tooLarge || pieces.bytes().size() > kCountdownHeadLimit,
            "pieces too large only past the limit");
    // headEnd + 4 is the head's length with its blank line. At one byte past the limit it still
    // completes, because the pieces before the one holding its last byte add up to no more than
    // the limit.
    if (headEnd >= 0 && headEnd + 4 <= kCountdownHeadLimit + 1)
        require(progress == Progress::complete, "a head ending inside the limit is complete in any pieces");

    const CountdownRequest request = parseCountdownRequest(bytes);
    exerciseRequest(request);
    // The two buffers may hold different amounts of what follows the blank line, so equality also
    // shows that those bytes do not affect the request.
    if (progress == Progress::complete)
        require(parseCountdownRequest(pieces.bytes()) == request, "the request does not depend on its pieces");
}

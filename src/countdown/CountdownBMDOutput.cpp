#include "countdown/CountdownBMDOutput.h"

#include "countdown/CountdownBMDPicture.h"
#include "countdown/CountdownEngine.h"
#include "engine/player_api.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace orvelo {

namespace {

// Decimal text with an optional leading sign, digits only; none for anything else or a
// number beyond 64 bits.
std::optional<std::int64_t> parsePersistentId(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const std::string_view whole(bytes.constData(), static_cast<size_t>(bytes.size()));
    const bool hasSign = !whole.empty() && (whole.front() == '+' || whole.front() == '-');
    const std::string_view digits = whole.substr(hasSign ? 1 : 0);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes a minus but no plus.
    const std::string_view number = whole.front() == '+' ? digits : whole;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace

CountdownBMDOutput::CountdownBMDOutput(CountdownEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

CountdownBMDOutput::~CountdownBMDOutput() {
    if (running_) zk_cd_bmd_stop();
}

void CountdownBMDOutput::setEnabled(bool enabled, const QString& subDevicePersistentID, bool use5994) {
    const std::optional<std::int64_t> persistentId = parsePersistentId(subDevicePersistentID);
    if (!enabled || !persistentId || *persistentId == 0) {
        if (running_) stop();
        return;
    }
    if (running_ && *persistentId == currentPersistentId_ && use5994 == currentUse5994_) return;
    if (running_) stop();
    start(*persistentId, use5994);
}

QImage CountdownBMDOutput::render(const CountdownState& state) { return renderCountdownPicture(state); }

void CountdownBMDOutput::start(std::int64_t persistentId, bool use5994) {
    std::array<char, 256> error{};
    if (!zk_cd_bmd_start(persistentId, use5994, error.data(), static_cast<int>(error.size()))) {
        setStatus(false, QString::fromUtf8(error.data()));
        return;
    }
    currentPersistentId_ = persistentId;
    currentUse5994_ = use5994;
    setStatus(true, QString());
    pushCurrentState();
    // The state just shown is the first delivery: an equal one published next is dropped.
    lastDelivered_ = engine_.state();
    // Queued, so a burst of publishes costs one render: each delivery reads the state
    // current when it runs, and the next finds it equal.
    subscription_ =
        connect(&engine_, &CountdownEngine::stateChanged, this, &CountdownBMDOutput::deliver, Qt::QueuedConnection);
}

void CountdownBMDOutput::stop() {
    disconnect(subscription_);
    lastDelivered_.reset();
    zk_cd_bmd_stop();
    currentPersistentId_ = 0;
    setStatus(false, lastError_);
}

void CountdownBMDOutput::deliver() {
    if (!running_) return;
    const CountdownState& state = engine_.state();
    if (lastDelivered_ && *lastDelivered_ == state) return;
    lastDelivered_ = state;
    pushCurrentState();
}

void CountdownBMDOutput::pushCurrentState() {
    if (!running_) return;
    const QImage picture = render(engine_.state());
    if (picture.isNull()) return;
    zk_cd_bmd_update_frame(picture.constBits(), picture.width(), picture.height());
}

void CountdownBMDOutput::setStatus(bool running, const QString& lastError) {
    if (running == running_ && lastError == lastError_) return;
    running_ = running;
    lastError_ = lastError;
    emit statusChanged();
}

}  // namespace orvelo

/*
 * Turns the provider's screens into the engine's fixed-size records and installs the whole list,
 * first on construction and then on Qt's screen signals. Nothing is kept between calls: each
 * publish reads the provider again, so the provider must outlive this object.
 */
#include "app/OutputScreenPublisher.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace orvelo {

std::vector<COutputScreen> outputScreenRecords(const QList<ScreenInfo>& screens) {
    std::vector<COutputScreen> records;
    for (const ScreenInfo& screen : screens) {
        COutputScreen record{};
        const QByteArray name = screen.name.toUtf8();
        // The record starts zeroed and at most one byte less than the field is copied, so the name
        // always ends in a zero byte. "HDMI-1" copies six bytes; a longer name than fits is cut.
        std::memcpy(record.name, name.constData(), std::min<size_t>(size_t(name.size()), sizeof record.name - 1));
        record.number = screen.displayNumber;
        records.push_back(record);
    }
    return records;
}

OutputScreenPublisher::OutputScreenPublisher(const ScreenProvider& screens, QObject* parent)
    : QObject(parent), screens_(screens) {
    publish();
    // Without a GUI application there are no signals to follow, and the list stays as first
    // published unless publish() is called again.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto republish = [this] { publish(); };
        connect(application, &QGuiApplication::screenAdded, this, republish);
        connect(application, &QGuiApplication::screenRemoved, this, republish);
        connect(application, &QGuiApplication::primaryScreenChanged, this, republish);
    }
}

void OutputScreenPublisher::publish() const {
    const std::vector<COutputScreen> records = outputScreenRecords(screens_.connectedScreens());
    zk_set_output_screens(records.data(), int32_t(records.size()));
}

}  // namespace orvelo

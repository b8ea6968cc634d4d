#pragma once

// Messages of every case with their JSON form as this system writes it (members in declared
// order, compact), shared by the tests of writing and reading.

#include "sync/model/SyncMessage.h"

#include <QByteArray>

#include <vector>

namespace orvelo::test {

struct SyncMessageSample {
    const char* name;
    SyncMessage message;
    QByteArray json;
};

// Every case at least once, every record with its optional members present and absent.
std::vector<SyncMessageSample> syncMessageSamples();

SyncMessage::OutputSettingsSnapshot displaySnapshot();

}  // namespace orvelo::test

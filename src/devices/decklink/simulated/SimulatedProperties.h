#pragma once

// Values a simulated device answers by four-character code: its attributes, its status and
// the API's information share this shape.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

struct SimulatedProperties {
    std::map<uint32_t, bool> flags;
    std::map<uint32_t, int64_t> ints;
    std::map<uint32_t, double> floats;
    std::map<uint32_t, std::string> strings;
};

// Answers GetFlag, GetInt, GetFloat and GetString from a table; a code it lacks is not
// implemented, as on a device without that feature. Texts are handed over malloc'ed, as
// the Linux API does.
template <typename Interface, typename Id>
class SimulatedPropertyObject : public SimulatedObject<Interface> {
public:
    SimulatedPropertyObject(REFIID iid, SimulatedProperties properties)
        : iid_(iid), properties_(std::move(properties)) {}

    HRESULT GetFlag(Id id, bool* value) override { return answer(properties_.flags, id, value); }
    HRESULT GetInt(Id id, int64_t* value) override { return answer(properties_.ints, id, value); }
    HRESULT GetFloat(Id id, double* value) override { return answer(properties_.floats, id, value); }
    HRESULT GetString(Id id, const char** value) override {
        if (value == nullptr) return E_POINTER;
        const auto found = properties_.strings.find(uint32_t(id));
        if (found == properties_.strings.end()) return E_NOTIMPL;
        *value = strdup(found->second.c_str());
        return *value != nullptr ? S_OK : E_OUTOFMEMORY;
    }

protected:
    REFIID ownInterface() const override { return iid_; }

private:
    template <typename Value>
    static HRESULT answer(const std::map<uint32_t, Value>& table, Id id, Value* value) {
        if (value == nullptr) return E_POINTER;
        const auto found = table.find(uint32_t(id));
        if (found == table.end()) return E_NOTIMPL;
        *value = found->second;
        return S_OK;
    }

    const REFIID iid_;
    const SimulatedProperties properties_;
};

}  // namespace orvelo::devices::decklink::simulated

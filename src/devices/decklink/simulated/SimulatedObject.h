#pragma once

// The reference counting every simulated DeckLink object shares: born with one
// reference, deleted by its last Release. A count of live objects lets a test see that
// the program released everything it obtained.

#include <LinuxCOM.h>

#include <atomic>
#include <cstring>

namespace orvelo::devices::decklink::simulated {

inline bool sameInterface(const REFIID& a, const REFIID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The number of simulated objects not yet released.
std::atomic<long>& liveSimulatedObjects();

template <typename Interface>
class SimulatedObject : public Interface {
public:
    SimulatedObject() { ++liveSimulatedObjects(); }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (sameInterface(iid, IID_IUnknown) || sameInterface(iid, ownInterface())) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        return queryOther(iid, out);
    }

protected:
    virtual ~SimulatedObject() { --liveSimulatedObjects(); }
    virtual REFIID ownInterface() const = 0;
    // Other interfaces of the same device, as new objects; E_NOINTERFACE by default.
    virtual HRESULT queryOther(REFIID, LPVOID*) { return E_NOINTERFACE; }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace orvelo::devices::decklink::simulated

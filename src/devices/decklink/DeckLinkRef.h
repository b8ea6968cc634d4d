#pragma once

// Holding the DeckLink API's reference-counted objects and reading its texts, so that
// every object obtained is released on every path.

#include <DeckLinkAPI.h>

#include <optional>
#include <string>
#include <utility>

namespace orvelo::devices::decklink {

// Owns one reference to a DeckLink object and releases it when it goes.
template <typename Interface>
class DeckLinkRef {
public:
    DeckLinkRef() = default;
    // Takes over a reference the caller already holds (a factory's or Next's result).
    explicit DeckLinkRef(Interface* object) : object_(object) {}
    DeckLinkRef(DeckLinkRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    DeckLinkRef& operator=(DeckLinkRef&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    DeckLinkRef(const DeckLinkRef&) = delete;
    DeckLinkRef& operator=(const DeckLinkRef&) = delete;
    ~DeckLinkRef() { reset(); }

    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // The slot an out-parameter writes into; any object held before is released.
    Interface** put() {
        reset();
        return &object_;
    }
    void reset(Interface* object = nullptr) {
        if (object_ != nullptr) object_->Release();
        object_ = object;
    }

private:
    Interface* object_ = nullptr;
};

// Asks `object` for another of its interfaces; empty when it has none.
template <typename Wanted>
DeckLinkRef<Wanted> queryDeckLinkInterface(IUnknown* object, REFIID iid) {
    DeckLinkRef<Wanted> wanted;
    if (object->QueryInterface(iid, reinterpret_cast<void**>(wanted.put())) != S_OK) wanted.reset();
    return wanted;
}

// A text the API handed over (its caller frees it): copied, then freed. Empty when the
// call failed or gave none. `text` is taken by reference so that it is read after the call
// that fills it, whichever argument is evaluated first.
std::optional<std::string> takeDeckLinkString(HRESULT result, const char* const& text);

// The DeckLink devices of the loaded API in iterator order; empty without the API or when
// its iterator factory gives none.
DeckLinkRef<IDeckLinkIterator> createDeckLinkIterator();

}  // namespace orvelo::devices::decklink

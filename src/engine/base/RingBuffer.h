#pragma once

// A double-ended FIFO over one block of storage that is reused, so that pushing and
// popping in steady state never allocates (std::deque allocates and frees blocks as
// it moves). It grows, doubling, only when more items are held than ever before.

#include <cstddef>
#include <utility>
#include <vector>

namespace orvelo::engine {

template <typename T>
class RingBuffer {
public:
    explicit RingBuffer(size_t initialCapacity = 16) : slots_(initialCapacity > 0 ? initialCapacity : 1) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // i = 0 is the oldest item.
    T& operator[](size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    const T& operator[](size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }

    void pushBack(T item) {
        if (count_ == slots_.size()) grow();
        slots_[(head_ + count_) % slots_.size()] = std::move(item);
        ++count_;
    }
    T popFront() {
        T item = std::move(slots_[head_]);
        slots_[head_] = T();
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return item;
    }
    T popBack() {
        T& slot = back();
        T item = std::move(slot);
        slot = T();
        --count_;
        return item;
    }
    // Puts `item` at the back; `item` takes what the slot held, the leftovers of an item
    // taken by exchangeFront, so that storage inside items circulates instead of being
    // freed and made again.
    void exchangeBack(T& item) {
        if (count_ == slots_.size()) grow();
        std::swap(slots_[(head_ + count_) % slots_.size()], item);
        ++count_;
    }
    // Takes the oldest item into `out`, leaving what `out` held in the freed slot.
    void exchangeFront(T& out) {
        std::swap(slots_[head_], out);
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    void clear() {
        while (count_ > 0) popFront();
        head_ = 0;
    }

private:
    void grow() {
        std::vector<T> larger(slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) larger[i] = std::move((*this)[i]);
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace orvelo::engine

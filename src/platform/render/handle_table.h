#pragma once
// A table of owned objects addressed by integer handles, as the engine keeps
// soft images and image handles. A handle is (generation << kSlotBits) | slot:
// a freed slot is reused with the next generation, so a handle kept after its
// object was deleted finds nothing instead of a newer object. Handles are
// non-negative and never 0x7FFFFFFF or more; -1 means none. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

namespace orvo::platform {

template <typename T>
class HandleTable {
 public:
  static constexpr int kSlotBits = 20;
  static constexpr int kMaxSlots = 1 << kSlotBits;
  static constexpr int kMaxGeneration = 2047;  // keeps handles below 2^31

  // The new handle, or -1 when the table is full.
  [[nodiscard]] int Add(std::unique_ptr<T> item) {
    int slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (static_cast<int>(slots_.size()) >= kMaxSlots) return -1;
      slot = static_cast<int>(slots_.size());
      slots_.push_back({});
    }
    slots_[slot].item = std::move(item);
    return (slots_[slot].generation << kSlotBits) | slot;
  }

  T* Get(int handle) const {
    int slot = Find(handle);
    return slot >= 0 ? slots_[slot].item.get() : nullptr;
  }

  // Calls f(T&) for every live object, in slot order.
  template <typename F>
  void ForEach(F&& f) {
    for (Slot& s : slots_)
      if (s.item) f(*s.item);
  }

  // False when the handle is unknown or stale.
  bool Remove(int handle) {
    int slot = Find(handle);
    if (slot < 0) return false;
    Slot& s = slots_[slot];
    s.item.reset();
    s.generation = s.generation >= kMaxGeneration ? 1 : s.generation + 1;
    free_.push_back(slot);
    return true;
  }

 private:
  struct Slot {
    std::unique_ptr<T> item;
    int generation = 1;
  };

  // The slot of a live handle, or -1.
  int Find(int handle) const {
    if (handle < 0) return -1;
    int slot = handle & (kMaxSlots - 1);
    if (slot >= static_cast<int>(slots_.size())) return -1;
    const Slot& s = slots_[slot];
    if (!s.item || s.generation != (handle >> kSlotBits)) return -1;
    return slot;
  }

  std::vector<Slot> slots_;
  std::vector<int> free_;
};

}  // namespace orvo::platform

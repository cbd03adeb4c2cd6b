#pragma once
// The live handles of one kind. A handle is the address of its record; every call checks it here
// first, so a closed, forged or foreign handle is refused (ERROR_INVALID_HANDLE) instead of
// being followed.
#include <mutex>
#include <optional>
#include <unordered_map>

namespace marvo::spooler {

template <class Record>
class HandleTable {
 public:
  void* Add(Record record) {
    auto* made = new Record(std::move(record));
    std::lock_guard lock(mutex_);
    live_.emplace(made, made);
    return made;
  }
  // A copy of the handle's record, or nothing for a handle that is not live.
  std::optional<Record> Get(const void* handle) const {
    std::lock_guard lock(mutex_);
    const auto found = live_.find(handle);
    if (found == live_.end()) return std::nullopt;
    return *found->second;
  }
  bool Remove(const void* handle) {
    Record* record = nullptr;
    {
      std::lock_guard lock(mutex_);
      const auto found = live_.find(handle);
      if (found == live_.end()) return false;
      record = found->second;
      live_.erase(found);
    }
    delete record;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const void*, Record*> live_;
};

}  // namespace marvo::spooler

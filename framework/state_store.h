#pragma once
// The managed-state store: one value per type, kept for the life of the application. The first value
// registered for a type stays; later registrations are refused.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace zv::fw::detail {

class StateStore {
 public:
  // True when stored; false (and `value` dropped) when the type already has a value.
  bool insert(std::type_index type, std::shared_ptr<void> value);
  void* find(std::type_index type) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace zv::fw::detail

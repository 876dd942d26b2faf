#include "framework/state_store.h"

namespace zv::fw::detail {

bool StateStore::insert(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(mutex_);
  return values_.try_emplace(type, std::move(value)).second;
}

void* StateStore::find(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto found = values_.find(type);
  return found == values_.end() ? nullptr : found->second.get();
}

}  // namespace zv::fw::detail

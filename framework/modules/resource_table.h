#pragma once
// The resources that pages hold by id (images, and whatever else a module hands out), until they close
// them. Main thread only. Ids are looked up as pages send them, any 64-bit number; one the table never
// issued names nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>

namespace zv::fw {

class ResourceTable {
 public:
  template <class T>
  std::uint32_t add(std::shared_ptr<T> value) {
    std::uint32_t id = next_++;
    entries_.emplace(id, Entry{std::static_pointer_cast<void>(value), &typeid(T)});
    return id;
  }
  // The resource under `id` when it is a T, else null.
  template <class T>
  std::shared_ptr<T> get(std::uint64_t id) const {
    auto found = entries_.find(id);
    if (found == entries_.end() || *found->second.type != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(found->second.value);
  }
  bool close(std::uint64_t id) { return entries_.erase(id) > 0; }

 private:
  struct Entry {
    std::shared_ptr<void> value;
    const std::type_info* type;
  };
  std::uint32_t next_ = 1;
  std::map<std::uint64_t, Entry> entries_;
};

}  // namespace zv::fw

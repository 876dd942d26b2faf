#pragma once
// Overwriting memory that held a secret before it is given back. The compiler may not drop these writes.
#include <cstddef>
#include <string>
#include <vector>

namespace zv::signin {

void secure_wipe(void* data, std::size_t size) noexcept;

// Zeroes every byte the string owns, its spare capacity included, and leaves it empty.
template <typename Char, typename Traits, typename Alloc>
void secure_wipe(std::basic_string<Char, Traits, Alloc>& text) noexcept {
  text.resize(text.capacity());
  secure_wipe(text.data(), text.size() * sizeof(Char));
  text.clear();
}

template <typename T, typename Alloc>
void secure_wipe(std::vector<T, Alloc>& bytes) noexcept {
  bytes.resize(bytes.capacity());
  secure_wipe(bytes.data(), bytes.size() * sizeof(T));
  bytes.clear();
}

// An allocator that zeroes each block before freeing it, for buffers filled by code we do not control.
template <typename T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <typename U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    secure_wipe(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <typename U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

// A text whose heap buffer is zeroed whenever it is freed or grown.
using WipedString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

}  // namespace zv::signin

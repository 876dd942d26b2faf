#pragma once
// Input for the JSON parser that leaves no copy of a secret in freed memory. The parser keeps the raw
// bytes of the token it is reading in a std::vector of its input's character type, with the standard
// allocator; fed WipedByte, that vector's memory is zeroed before it is freed, as every other buffer that
// held a reply or a stored record is (secure_wipe.h).
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

// One byte of a reply's body, as the parser reads it.
enum class WipedByte : unsigned char {};

// Walks a text in memory, giving its bytes as WipedByte values.
class WipedByteIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = WipedByte;
  using difference_type = std::ptrdiff_t;
  using pointer = const WipedByte*;
  using reference = WipedByte;

  WipedByteIterator() = default;
  explicit WipedByteIterator(const char* at) noexcept : at_(at) {}

  WipedByte operator*() const noexcept { return static_cast<WipedByte>(static_cast<unsigned char>(*at_)); }
  WipedByteIterator& operator++() noexcept {
    ++at_;
    return *this;
  }
  WipedByteIterator operator++(int) noexcept { return WipedByteIterator(at_++); }
  friend bool operator==(WipedByteIterator a, WipedByteIterator b) noexcept { return a.at_ == b.at_; }

 private:
  const char* at_ = nullptr;
};

}  // namespace zv::signin

// The parser reads characters through std::char_traits of its input's character type.
template <>
struct std::char_traits<zv::signin::WipedByte> {
  using char_type = zv::signin::WipedByte;
  using int_type = int;
  static constexpr int_type to_int_type(char_type c) noexcept { return static_cast<unsigned char>(c); }
  static constexpr char_type to_char_type(int_type i) noexcept { return static_cast<char_type>(i); }
  static constexpr int_type eof() noexcept { return -1; }
  static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
  static constexpr int_type not_eof(int_type i) noexcept { return i == eof() ? 0 : i; }
  static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
  static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
};

// The standard allocator of WipedByte zeroes every block before it gives it back.
template <>
struct std::allocator<zv::signin::WipedByte> {
  using value_type = zv::signin::WipedByte;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  constexpr allocator() noexcept = default;
  constexpr allocator(const allocator&) noexcept = default;
  template <typename U>
  constexpr allocator(const std::allocator<U>&) noexcept {}

  [[nodiscard]] value_type* allocate(std::size_t n) { return static_cast<value_type*>(::operator new(n)); }
  void deallocate(value_type* p, std::size_t n) noexcept {
    zv::signin::secure_wipe(p, n);
    ::operator delete(p, n);
  }
  friend constexpr bool operator==(const allocator&, const allocator&) noexcept { return true; }
};

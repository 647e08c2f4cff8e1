// A text of at most 255 code page 437 bytes in fixed storage, the capacity of every text of the program.
// Appending past the capacity keeps the first 255 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorti {

class ShortString {
 public:
  static constexpr int kCapacity = 255;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view s) { Append(s); }  // NOLINT: texts convert freely

  constexpr ShortString& Append(std::string_view s) {
    for (char c : s) Append(c);
    return *this;
  }
  constexpr ShortString& Append(char c) {
    if (length_ < kCapacity) bytes_[length_++] = c;
    return *this;
  }
  constexpr ShortString& operator+=(std::string_view s) { return Append(s); }

  constexpr int size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr char operator[](int i) const { return bytes_[i]; }
  constexpr std::string_view view() const { return {bytes_.data(), static_cast<size_t>(length_)}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

  friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, kCapacity> bytes_{};
  int length_ = 0;
};

}  // namespace vorti

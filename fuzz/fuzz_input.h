// Reads a fuzz input as values: the few readings of libFuzzer's FuzzedDataProvider that the
// harnesses use, with the same results for the same bytes (so the committed corpora mean
// the same under the fuzzer and under the corpus driver), but without needing clang's
// headers, so that the normal GCC build compiles the harnesses too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace qinghe {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // A whole number from min to max, from up to sizeof(T) bytes taken from the end of the
  // input (the last byte the most significant); min when no byte is left.
  template <typename T>
  T ConsumeIntegralInRange(T min, T max) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(std::uint64_t));
    const std::uint64_t range = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
    std::uint64_t result = 0;
    std::size_t offset = 0;
    while (offset < sizeof(T) * 8 && (range >> offset) > 0 && size_ != 0) {
      --size_;
      result = (result << 8) | data_[size_];
      offset += 8;
    }
    if (range != std::numeric_limits<std::uint64_t>::max()) result = result % (range + 1);
    return static_cast<T>(static_cast<std::uint64_t>(min) + result);
  }

  template <typename T>
  T ConsumeIntegral() {
    return ConsumeIntegralInRange(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }

  // Up to max_length bytes from the front: a backslash followed by another byte than a
  // backslash ends the string (both are used up); two backslashes give one.
  std::string ConsumeRandomLengthString(std::size_t max_length) {
    std::string result;
    for (std::size_t i = 0; i < max_length && size_ != 0; ++i) {
      char next = Front();
      if (next == '\\' && size_ != 0) {
        next = Front();
        if (next != '\\') break;
      }
      result.push_back(next);
    }
    return result;
  }

  // Every byte that is left.
  std::string ConsumeRemainingBytesAsString() {
    std::string result(reinterpret_cast<const char*>(data_), size_);
    data_ += size_;
    size_ = 0;
    return result;
  }

 private:
  char Front() {
    const char byte = static_cast<char>(*data_);
    ++data_;
    --size_;
    return byte;
  }

  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace qinghe

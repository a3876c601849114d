// A fuzz input read as a stream of small decisions. Past the end of the input every read gives 0
// (an empty text), so any byte string is a valid input and a shorter one is a shorter scenario.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::size_t Remaining() const { return Empty() ? 0 : size_ - at_; }

    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }

    std::uint16_t U16() {
        const auto low = static_cast<unsigned>(Byte());
        const auto high = static_cast<unsigned>(Byte());
        return static_cast<std::uint16_t>(low | (high << 8));
    }

    std::int32_t I32() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        }
        std::int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    double F64() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A text of at most maxLength bytes: a length byte, then that many bytes (fewer at the end).
    std::string Text(std::size_t maxLength) {
        std::size_t length = Byte();
        if (length > maxLength) {
            length %= maxLength + 1;
        }
        std::string text;
        while (length-- > 0 && !Empty()) {
            text += static_cast<char>(Byte());
        }
        return text;
    }

    // Everything not read yet.
    std::string Rest() {
        std::string rest;
        if (!Empty()) {
            rest.assign(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
            at_ = size_;
        }
        return rest;
    }

    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& choices) {
        return choices[Byte() % N];
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Where a target keeps its scratch profile: a memory file system when there is one, since every
// save of the profile store is synced to the disk, and that would set the pace of the fuzzer.
inline std::filesystem::path ScratchBase() {
    std::error_code error;
    const std::filesystem::path shm("/dev/shm");
    if (std::filesystem::is_directory(shm, error)) {
        return shm;
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace fuzz

// Little-endian numbers in a run of bytes, as MSTS, BMP, ACE and the elevation formats
// store them. Every read goes through one primitive, ReadBytes, which checks that the
// bytes are there: a size or an offset taken from a file can never make a reader look
// past what it holds. A failed read answers false and leaves the reader where it was.
//
// Header-only, so the texture library uses it without linking the platform layer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }
    std::size_t Offset() const { return offset_; }
    std::size_t BytesLeft() const { return bytes_.size() - offset_; }

    // Moves to `offset`; false (and unmoved) when it lies past the end.
    bool SetOffset(std::size_t offset) {
        if (offset > bytes_.size()) return false;
        offset_ = offset;
        return true;
    }
    bool Skip(std::size_t count) {
        std::span<const std::uint8_t> skipped;
        return ReadBytes(count, skipped);
    }

    // The one read primitive: the next `count` bytes, or false when fewer are left.
    bool ReadBytes(std::size_t count, std::span<const std::uint8_t>& out) {
        if (count > BytesLeft()) return false;
        out = bytes_.subspan(offset_, count);
        offset_ += count;
        return true;
    }

    // An integer of T's width, least significant byte first.
    template <class T>
    requires std::is_integral_v<T>
    bool ReadInteger(T& out) {
        std::span<const std::uint8_t> b;
        if (!ReadBytes(sizeof(T), b)) return false;
        std::make_unsigned_t<T> value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // The bytes are checked to be there; copied whole, they are one load.
            std::memcpy(&value, b.data(), sizeof(T));
        } else {
            for (std::size_t i = sizeof(T); i-- > 0;)
                value = static_cast<std::make_unsigned_t<T>>((value << 8) | b[i]);
        }
        out = static_cast<T>(value);
        return true;
    }

    // IEEE floats stored little-endian.
    bool ReadFloat(float& out) {
        std::uint32_t bits = 0;
        if (!ReadInteger(bits)) return false;
        out = std::bit_cast<float>(bits);
        return true;
    }
    bool ReadDouble(double& out) {
        std::uint64_t bits = 0;
        if (!ReadInteger(bits)) return false;
        out = std::bit_cast<double>(bits);
        return true;
    }

    // `units` UTF-16LE code units.
    bool ReadUtf16(std::size_t units, std::u16string& out) {
        if (units > BytesLeft() / 2) return false;
        std::u16string text(units, u'\0');
        for (char16_t& unit : text) {
            std::uint16_t value = 0;
            ReadInteger(value);
            unit = char16_t(value);
        }
        out = std::move(text);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

// One value at a fixed offset of `bytes`; nullopt when the bytes do not hold it.
template <class T>
requires std::is_integral_v<T> std::optional<T> ReadIntegerAt(std::span<const std::uint8_t> bytes,
                                                              std::size_t offset) {
    ByteReader reader(bytes);
    T value{};
    if (!reader.SetOffset(offset) || !reader.ReadInteger(value)) return std::nullopt;
    return value;
}
inline std::optional<std::uint16_t> ReadU16At(std::span<const std::uint8_t> bytes,
                                              std::size_t offset) {
    return ReadIntegerAt<std::uint16_t>(bytes, offset);
}
inline std::optional<std::uint32_t> ReadU32At(std::span<const std::uint8_t> bytes,
                                              std::size_t offset) {
    return ReadIntegerAt<std::uint32_t>(bytes, offset);
}
inline std::optional<float> ReadFloatAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    const auto bits = ReadU32At(bytes, offset);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

// The little-endian bytes of a value, for writers.
template <class T>
requires std::is_integral_v<T> std::array<std::uint8_t, sizeof(T)> LittleEndianBytes(T value) {
    std::array<std::uint8_t, sizeof(T)> out{};
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::uint8_t& b : out) {
        b = static_cast<std::uint8_t>(bits & 0xFF);
        bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
    }
    return out;
}
inline std::array<std::uint8_t, 4> LittleEndianBytes(float value) {
    return LittleEndianBytes(std::bit_cast<std::uint32_t>(value));
}

}  // namespace plat

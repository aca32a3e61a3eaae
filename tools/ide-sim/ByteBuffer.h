#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Little-endian binary building and reading for the resource and image formats.
class TByteWriter {
public:
    void Put8(std::uint8_t Value) { FBytes.push_back(char(Value)); }
    void Put16(std::uint16_t Value) {
        Put8(std::uint8_t(Value));
        Put8(std::uint8_t(Value >> 8));
    }
    void Put32(std::uint32_t Value) {
        Put16(std::uint16_t(Value));
        Put16(std::uint16_t(Value >> 16));
    }
    void PutBytes(std::string_view Bytes) { FBytes.append(Bytes); }
    // Pads with zeros up to the next multiple of Alignment.
    void Align(std::size_t Alignment) {
        while (FBytes.size() % Alignment != 0)
            FBytes.push_back('\0');
    }
    void Patch16(std::size_t Offset, std::uint16_t Value) {
        FBytes[Offset] = char(Value);
        FBytes[Offset + 1] = char(Value >> 8);
    }
    void Patch32(std::size_t Offset, std::uint32_t Value) {
        Patch16(Offset, std::uint16_t(Value));
        Patch16(Offset + 2, std::uint16_t(Value >> 16));
    }
    std::size_t Size() const { return FBytes.size(); }
    const std::string& Bytes() const { return FBytes; }
    std::string Take() { return std::move(FBytes); }

private:
    std::string FBytes;
};

// Reads past the end raise std::out_of_range; callers turn that into their own format error.
class TByteReader {
public:
    explicit TByteReader(std::string_view Bytes) : FBytes(Bytes) {}
    std::uint16_t Get16() {
        Need(2);
        const std::uint16_t Value = std::uint8_t(FBytes[FPos]) | std::uint8_t(FBytes[FPos + 1]) << 8;
        FPos += 2;
        return Value;
    }
    std::uint32_t Get32() {
        const std::uint32_t Low = Get16();
        return Low | std::uint32_t(Get16()) << 16;
    }
    std::string_view GetBytes(std::size_t Count) {
        Need(Count);
        const std::string_view Result = FBytes.substr(FPos, Count);
        FPos += Count;
        return Result;
    }
    void Align(std::size_t Alignment) {
        while (FPos % Alignment != 0 && FPos < FBytes.size())
            ++FPos;
    }
    std::size_t Position() const { return FPos; }
    void Seek(std::size_t Position) { FPos = Position; }
    std::size_t Remaining() const { return FPos < FBytes.size() ? FBytes.size() - FPos : 0; }

private:
    void Need(std::size_t Count) const {
        if (FPos > FBytes.size() || FBytes.size() - FPos < Count)
            throw std::out_of_range("unexpected end of data");
    }
    std::string_view FBytes;
    std::size_t FPos = 0;
};

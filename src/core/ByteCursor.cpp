#include "core/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace vek {

const std::uint8_t* ByteReader::take(std::size_t n)
{
    if (!has(n)) {
        ok_ = false;
        return nullptr;
    }
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

bool ByteReader::seek(std::size_t offset)
{
    if (!ok_ || offset > size_)
        return ok_ = false;
    pos_ = offset;
    return true;
}

bool ByteReader::skip(std::size_t n)
{
    take(n);
    return ok_;
}

std::uint8_t ByteReader::u8()
{
    const std::uint8_t* p = take(1);
    return p ? p[0] : 0;
}

std::uint16_t ByteReader::u16be()
{
    const std::uint8_t* p = take(2);
    return p ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : 0;
}

std::uint16_t ByteReader::u16le()
{
    const std::uint8_t* p = take(2);
    return p ? static_cast<std::uint16_t>(p[1] << 8 | p[0]) : 0;
}

std::uint32_t ByteReader::u24be()
{
    const std::uint8_t* p = take(3);
    return p ? (std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]) : 0;
}

std::uint32_t ByteReader::u32be()
{
    const std::uint8_t* p = take(4);
    return p ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                std::uint32_t(p[2]) << 8 | p[3])
             : 0;
}

std::uint32_t ByteReader::u32le()
{
    const std::uint8_t* p = take(4);
    return p ? (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 |
                std::uint32_t(p[1]) << 8 | p[0])
             : 0;
}

bool ByteReader::bytes(void* out, std::size_t n)
{
    const std::uint8_t* p = take(n);
    if (!ok_)
        return false;
    if (n)
        std::memcpy(out, p, n);
    return true;
}

std::span<const std::uint8_t> ByteReader::view(std::size_t n)
{
    const std::uint8_t* p = take(n);
    return p ? std::span<const std::uint8_t>(p, n) : std::span<const std::uint8_t>();
}

std::string ByteReader::fixedText(std::size_t n)
{
    const std::uint8_t* p = take(n);
    if (!p)
        return {};
    const auto* end = std::find(p, p + n, std::uint8_t(0));
    return std::string(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
}

bool ByteReader::fixedText(char* dst, std::size_t dstSize, std::size_t n)
{
    const std::uint8_t* p = take(n);
    if (!p || dstSize == 0)
        return false;
    std::size_t len = std::min(n, dstSize - 1);
    const auto* end = std::find(p, p + len, std::uint8_t(0));
    len = static_cast<std::size_t>(end - p);
    std::memcpy(dst, p, len);
    std::memset(dst + len, 0, dstSize - len);
    return true;
}

std::uint8_t* ByteWriter::take(std::size_t n)
{
    if (!ok_ || n > capacity_ - pos_) {
        ok_ = false;
        return nullptr;
    }
    std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

bool ByteWriter::seek(std::size_t offset)
{
    if (!ok_ || offset > capacity_)
        return ok_ = false;
    pos_ = offset;
    return true;
}

bool ByteWriter::skip(std::size_t n)
{
    take(n);
    return ok_;
}

bool ByteWriter::u8(std::uint8_t v)
{
    std::uint8_t* p = take(1);
    if (p)
        p[0] = v;
    return p != nullptr;
}

bool ByteWriter::u16be(std::uint16_t v)
{
    std::uint8_t* p = take(2);
    if (p) {
        p[0] = std::uint8_t(v >> 8);
        p[1] = std::uint8_t(v);
    }
    return p != nullptr;
}

bool ByteWriter::u16le(std::uint16_t v)
{
    std::uint8_t* p = take(2);
    if (p) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
    return p != nullptr;
}

bool ByteWriter::u24be(std::uint32_t v)
{
    std::uint8_t* p = take(3);
    if (p) {
        p[0] = std::uint8_t(v >> 16);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v);
    }
    return p != nullptr;
}

bool ByteWriter::u32be(std::uint32_t v)
{
    std::uint8_t* p = take(4);
    if (p) {
        p[0] = std::uint8_t(v >> 24);
        p[1] = std::uint8_t(v >> 16);
        p[2] = std::uint8_t(v >> 8);
        p[3] = std::uint8_t(v);
    }
    return p != nullptr;
}

bool ByteWriter::u32le(std::uint32_t v)
{
    std::uint8_t* p = take(4);
    if (p) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
        p[3] = std::uint8_t(v >> 24);
    }
    return p != nullptr;
}

bool ByteWriter::bytes(const void* src, std::size_t n)
{
    std::uint8_t* p = take(n);
    if (p && n)
        std::memcpy(p, src, n);
    return ok_;
}

bool ByteWriter::fill(std::uint8_t value, std::size_t n)
{
    std::uint8_t* p = take(n);
    if (p && n)
        std::memset(p, value, n);
    return ok_;
}

bool ByteWriter::fixedText(const std::string& text, std::size_t n)
{
    std::uint8_t* p = take(n);
    if (!p)
        return false;
    std::memset(p, 0, n);
    if (n)
        std::memcpy(p, text.data(), std::min(text.size(), n - 1));
    return true;
}

void ByteBuilder::u16be(std::uint16_t v)
{
    u8(std::uint8_t(v >> 8));
    u8(std::uint8_t(v));
}

void ByteBuilder::u16le(std::uint16_t v)
{
    u8(std::uint8_t(v));
    u8(std::uint8_t(v >> 8));
}

void ByteBuilder::u32be(std::uint32_t v)
{
    u16be(std::uint16_t(v >> 16));
    u16be(std::uint16_t(v));
}

void ByteBuilder::u32le(std::uint32_t v)
{
    u16le(std::uint16_t(v));
    u16le(std::uint16_t(v >> 16));
}

void ByteBuilder::bytes(const void* src, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(src);
    buf_.insert(buf_.end(), p, p + n);
}

void ByteBuilder::fixedText(const std::string& text, std::size_t n)
{
    if (n == 0)
        return;
    std::size_t len = std::min(text.size(), n - 1);
    bytes(text.data(), len);
    fill(0, n - len);
}

}  // namespace vek

/*
 * Moves a cursor over a byte buffer, and turns numbers into bytes and back in either byte order.
 * In the reader and the writer each access goes through take, which checks the room left, advances
 * the position and hands out the old one, or clears ok_ and returns null. Once ok_ is false
 * nothing sets it again, so a caller may make a run of calls and test ok() once at the end. The
 * builder grows its buffer instead, so there only a refused text clears ok_.
 */
#include "core/ByteCursor.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace vek {

void StoreUInt(std::uint8_t* p, std::uint32_t v, std::size_t width, ByteOrder order)
{
    for (std::size_t i = 0; i < width; ++i) {
        // For 0x012345 in three bytes, big-endian shifts by 16, 8 and 0 and stores 01 23 45;
        // little-endian shifts by 0, 8 and 16 and stores 45 23 01.
        const std::size_t shift = 8 * (order == ByteOrder::BigEndian ? width - 1 - i : i);
        p[i] = static_cast<std::uint8_t>(v >> shift);
    }
}

std::uint32_t LoadUInt(const std::uint8_t* p, std::size_t width, ByteOrder order)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // The most significant byte is fetched first in both orders, so one shift-and-or step
        // serves both: little-endian 34 12 is read as 12, then 34, giving 0x1234.
        const std::uint8_t b = p[order == ByteOrder::BigEndian ? i : width - 1 - i];
        v = v << 8 | b;
    }
    return v;
}

const std::uint8_t* ByteReader::take(std::size_t n)
{
    // A failed take leaves pos_ where it was. Success with n = 0 can still return null when the
    // reader has no data, so null alone does not prove a failure.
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
    // An offset equal to size_ is accepted and leaves nothing to read. Seeking cannot revive a
    // reader that is already bad.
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

std::uint32_t ByteReader::uint(std::size_t width, ByteOrder order)
{
    const std::uint8_t* p = take(width);
    return p ? LoadUInt(p, width, order) : 0;
}

std::uint16_t ByteReader::u16be() { return static_cast<std::uint16_t>(uint(2, ByteOrder::BigEndian)); }
std::uint16_t ByteReader::u16le() { return static_cast<std::uint16_t>(uint(2, ByteOrder::LittleEndian)); }
std::uint32_t ByteReader::u24be() { return uint(3, ByteOrder::BigEndian); }
std::uint32_t ByteReader::u32be() { return uint(4, ByteOrder::BigEndian); }
std::uint32_t ByteReader::u32le() { return uint(4, ByteOrder::LittleEndian); }

bool ByteReader::bytes(void* out, std::size_t n)
{
    const std::uint8_t* p = take(n);
    // Tests ok_ rather than p, because zero bytes from a reader without data is a success with a
    // null pointer.
    if (!ok_)
        return false;
    // memcpy must not be given a null pointer, even for zero bytes.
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
    // Without a NUL in the field, find returns p + n and the whole field becomes the text. The
    // cursor has moved past all n bytes either way.
    const auto* end = std::find(p, p + n, std::uint8_t(0));
    return std::string(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
}

bool ByteReader::fixedText(char* dst, std::size_t dstSize, std::size_t n)
{
    const std::uint8_t* p = take(n);
    if (!p || dstSize == 0)
        return false;
    // One byte of dst is kept for the terminator. With dstSize 8 and n 16 at most 7 characters are
    // looked at; a NUL at index 3 cuts len to 3, and the memset then clears the remaining 5 bytes.
    std::size_t len = std::min(n, dstSize - 1);
    const auto* end = std::find(p, p + len, std::uint8_t(0));
    len = static_cast<std::size_t>(end - p);
    std::memcpy(dst, p, len);
    std::memset(dst + len, 0, dstSize - len);
    return true;
}

std::uint8_t* ByteWriter::take(std::size_t n)
{
    // pos_ never exceeds capacity_, so the subtraction cannot wrap, whereas pos_ + n could for a
    // huge n.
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

bool ByteWriter::uint(std::uint32_t v, std::size_t width, ByteOrder order)
{
    std::uint8_t* p = take(width);
    if (p)
        StoreUInt(p, v, width, order);
    return p != nullptr;
}

bool ByteWriter::u16be(std::uint16_t v) { return uint(v, 2, ByteOrder::BigEndian); }
bool ByteWriter::u16le(std::uint16_t v) { return uint(v, 2, ByteOrder::LittleEndian); }
bool ByteWriter::u24be(std::uint32_t v) { return uint(v, 3, ByteOrder::BigEndian); }
bool ByteWriter::u32be(std::uint32_t v) { return uint(v, 4, ByteOrder::BigEndian); }
bool ByteWriter::u32le(std::uint32_t v) { return uint(v, 4, ByteOrder::LittleEndian); }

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

namespace {

// Whether a fixed field of n bytes holds the text and its terminator.
bool FitsFixedField(const std::string& text, std::size_t n) { return text.empty() || text.size() < n; }

}  // namespace

bool ByteWriter::fixedText(const std::string& text, std::size_t n)
{
    // An 8-byte field takes up to 7 characters. The check comes before take, so a refused text
    // does not move the position.
    if (!FitsFixedField(text, n)) {
        ok_ = false;
        return false;
    }
    std::uint8_t* p = take(n);
    if (!p)
        return false;
    std::memset(p, 0, n);
    std::memcpy(p, text.data(), text.size());
    return true;
}

void AppendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> tail)
{
    const std::size_t at = out.size();
    const std::less<const std::uint8_t*> before;
    // std::less orders pointers even into unrelated arrays, where a plain < gives no guaranteed
    // result.
    const bool inside = !tail.empty() && !before(tail.data(), out.data()) && before(tail.data(), out.data() + at);
    // The offset has to be taken before the resize, which may move the buffer and leave tail
    // dangling; the source is then found again from the new data().
    const std::size_t from = inside ? static_cast<std::size_t>(tail.data() - out.data()) : 0;
    out.resize(at + tail.size());
    const std::uint8_t* source = inside ? out.data() + from : tail.data();
    std::copy_n(source, tail.size(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void ByteBuilder::uint(std::uint32_t v, std::size_t width, ByteOrder order)
{
    const std::size_t at = buf_.size();
    buf_.resize(at + width);
    StoreUInt(buf_.data() + at, v, width, order);
}

void ByteBuilder::bytes(const void* src, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(src);
    // vector::insert forbids a source range inside the vector itself, so src must not point into
    // buf_; AppendBytes is the one that copes with such a source.
    buf_.insert(buf_.end(), p, p + n);
}

bool ByteBuilder::fixedText(const std::string& text, std::size_t n)
{
    if (!FitsFixedField(text, n)) {
        ok_ = false;
        return false;
    }
    bytes(text.data(), text.size());
    // Cannot wrap: FitsFixedField has let through only an empty text or one shorter than n.
    fill(0, n - text.size());
    return true;
}

}  // namespace vek

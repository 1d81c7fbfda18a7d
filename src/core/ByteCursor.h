#pragma once
// Bounds-checked readers and writers of byte buffers. Every codec of the
// system reads device replies and files through ByteReader and builds
// requests and files through ByteWriter: a read or write past the end fails
// (the cursor turns bad and stays bad) instead of touching foreign memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

// Bytes received from a unit or read from a file, as the decoders take them.
using ReplyBytes = std::span<const std::uint8_t>;

enum class ByteOrder { BigEndian, LittleEndian };

// The one place that lays a number out in bytes: the low `width` bytes of v
// (1 to 4) at p, most significant first for BigEndian.
void StoreUInt(std::uint8_t* p, std::uint32_t v, std::size_t width, ByteOrder order);
std::uint32_t LoadUInt(const std::uint8_t* p, std::size_t width, ByteOrder order);

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : data_(bytes.data()), size_(bytes.size()) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    bool has(std::size_t n) const { return ok_ && n <= size_ - pos_; }

    // Moves to an absolute offset; an offset past the end makes the reader bad.
    bool seek(std::size_t offset);
    bool skip(std::size_t n);

    std::uint8_t u8();
    // A number of width bytes; 0 (and the reader bad) past the end.
    std::uint32_t uint(std::size_t width, ByteOrder order);
    std::uint16_t u16be();
    std::uint16_t u16le();
    std::uint32_t u24be();
    std::uint32_t u32be();
    std::uint32_t u32le();
    // Copies n bytes to out; on failure out is left untouched.
    bool bytes(void* out, std::size_t n);
    std::span<const std::uint8_t> view(std::size_t n);
    // A fixed text field of n bytes: the text ends at the first NUL or at n.
    std::string fixedText(std::size_t n);
    // Copies a fixed text field of n bytes into dst of dstSize bytes, cut to
    // dstSize - 1 characters and always terminated.
    bool fixedText(char* dst, std::size_t dstSize, std::size_t n);

private:
    const std::uint8_t* take(std::size_t n);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    ByteWriter(void* data, std::size_t capacity)
        : data_(static_cast<std::uint8_t*>(data)), capacity_(capacity) {}
    explicit ByteWriter(std::span<std::uint8_t> bytes)
        : data_(bytes.data()), capacity_(bytes.size()) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t remaining() const { return ok_ ? capacity_ - pos_ : 0; }

    bool seek(std::size_t offset);
    bool skip(std::size_t n);  // leaves the skipped bytes as they are

    bool u8(std::uint8_t v);
    bool uint(std::uint32_t v, std::size_t width, ByteOrder order);
    bool u16be(std::uint16_t v);
    bool u16le(std::uint16_t v);
    bool u24be(std::uint32_t v);
    bool u32be(std::uint32_t v);
    bool u32le(std::uint32_t v);
    bool bytes(const void* src, std::size_t n);
    bool fill(std::uint8_t value, std::size_t n);
    // Writes text into a field of n bytes padded with NUL. A text that leaves
    // no room for its terminator is refused, never cut: nothing is written and
    // the writer turns bad.
    bool fixedText(const std::string& text, std::size_t n);

private:
    std::uint8_t* take(std::size_t n);

    std::uint8_t* data_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Appends `tail` to `out`; `tail` may view into `out`. It grows the buffer and
// copies into it: GCC's bounds analysis follows that at -O2, where it takes
// vector::insert behind a short fixed head for a write past the head.
void AppendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> tail);

// A writer that owns a growing buffer; for building files and long requests.
class ByteBuilder {
public:
    void u8(std::uint8_t v) { buf_.push_back(v); }
    void uint(std::uint32_t v, std::size_t width, ByteOrder order);
    void u16be(std::uint16_t v) { uint(v, 2, ByteOrder::BigEndian); }
    void u16le(std::uint16_t v) { uint(v, 2, ByteOrder::LittleEndian); }
    void u32be(std::uint32_t v) { uint(v, 4, ByteOrder::BigEndian); }
    void u32le(std::uint32_t v) { uint(v, 4, ByteOrder::LittleEndian); }
    void bytes(const void* src, std::size_t n);
    void fill(std::uint8_t value, std::size_t n) { buf_.insert(buf_.end(), n, value); }
    // As ByteWriter::fixedText: a text without room for its terminator is
    // refused, nothing is appended and ok() turns false for good.
    bool fixedText(const std::string& text, std::size_t n);

    bool ok() const { return ok_; }
    std::size_t size() const { return buf_.size(); }
    const std::vector<std::uint8_t>& data() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }

private:
    std::vector<std::uint8_t> buf_;
    bool ok_ = true;
};

}  // namespace vek

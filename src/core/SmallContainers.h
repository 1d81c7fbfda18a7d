#pragma once
// Two small owning containers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vek {

// A list of (32-bit key, value) pairs in insertion order, searched from the
// front. Add does not look for the key: callers test IndexOf first, and a
// second pair with the same key stays hidden behind the first.
// The map owns its pairs. A pointer Value (the classic use) is not owned; an
// extension that needs owned values stores them by value (e.g. a vector).
template <typename Value>
class TMapLongToPtr {
public:
    using Key = std::uint32_t;  // an IPv4 address as inet_addr gives it

    int IndexOf(Key key) const
    {
        for (std::size_t i = 0; i < pairs_.size(); ++i)
            if (pairs_[i].first == key)
                return static_cast<int>(i);
        return -1;
    }

    // Copies the value of the first pair with the key; out is left alone
    // when the key is absent.
    bool Find(Key key, Value& out) const
    {
        const Value* value = FindValue(key);
        if (!value)
            return false;
        out = *value;
        return true;
    }

    // The value of the first pair with the key, for changing it in place;
    // nullptr when absent. Valid until the next Add or Clear.
    Value* FindValue(Key key)
    {
        const int i = IndexOf(key);
        return i < 0 ? nullptr : &pairs_[static_cast<std::size_t>(i)].second;
    }
    const Value* FindValue(Key key) const
    {
        const int i = IndexOf(key);
        return i < 0 ? nullptr : &pairs_[static_cast<std::size_t>(i)].second;
    }

    void Add(Key key, Value value) { pairs_.emplace_back(key, std::move(value)); }
    void Clear() { pairs_.clear(); }
    int Count() const { return static_cast<int>(pairs_.size()); }

private:
    std::vector<std::pair<Key, Value>> pairs_;
};

// An owned byte buffer, zero-filled at its creation (frames use 64 KB ones).
class TU8Arr {
public:
    TU8Arr() = default;
    explicit TU8Arr(std::size_t size) : data_(size, 0) {}

    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }
    std::size_t size() const { return data_.size(); }
    std::span<std::uint8_t> bytes() { return data_; }
    std::span<const std::uint8_t> bytes() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

}  // namespace vek

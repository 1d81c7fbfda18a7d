#pragma once
// Small conversions between numbers and the texts and words of device blocks.
//
//   IpTextToInt("192.168.1.10")  -> a word whose bytes in memory are C0 A8 01 0A
//   IntListToText(values)        -> "1,2,3"
//   auto f = Split2BitFields(0xE4);  // {3, 2, 1, 0}; Join2BitFields(3, 2, 1, 0) == 0xE4
//   if (!IsReplyOk(length, firstWord)) return;
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace vek {

// Up to four '.'-separated fields, each read as its leading decimal digits
// (atoi-like) and cut to its low 8 bits; the first field goes into the
// lowest-addressed byte (network order in memory); missing fields are 0.
std::uint32_t IpTextToInt(const QString& text);

QString IntToText(int value);
// The values in decimal joined by ","; no values give "".
QString IntListToText(std::span<const std::uint32_t> values);

// Bits 7-6, 5-4, 3-2, 1-0.
std::array<std::uint8_t, 4> Split2BitFields(std::uint8_t byte);
// a into bits 7-6, b into 5-4, c into 3-2, d into 1-0, each modulo 4.
std::uint8_t Join2BitFields(unsigned a, unsigned b, unsigned c, unsigned d);

// A reply is usable when it is longer than 1 byte and its first word is not -1.
bool IsReplyOk(int length, std::int32_t firstWord);

}  // namespace vek

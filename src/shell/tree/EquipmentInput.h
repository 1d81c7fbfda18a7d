#pragma once
// What the equipment dialogs check before a unit's address, port and name go
// into the device tree. No user interface here: the dialogs turn the results
// into their messages (EquipmentDialogs.h).
//
//   Ipv4TextCheck c = CheckIpv4Text(edit2Text);
//   if (c.reduced) edit2Text = *c.reduced;          // digits and dots only
//   if (c.error != Ipv4TextError::None) show Ipv4ErrorMessage(c.error);
//
//   ParseSmcAddress("007\r\n") == 7      (the analog modulator's serial address)
//   ParsePortText("2007") == 2007        (nullopt for anything but 0..65535)
//   MapIdentityType(0x48) == 13          (the "?" button's type from the identity)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

// Device type code of the analog modulator, addressed by a serial number.
inline constexpr int kSmcDeviceType = 10;

enum class Ipv4TextError {
    None,
    Malformed,     // not three dots, a dot at either end, or an empty or over-long field
    FirstAbove255,
    SecondAbove255,
    // The third and fourth fields above 255 read as Malformed.
};

struct Ipv4TextCheck {
    Ipv4TextError error = Ipv4TextError::None;
    // The text reduced to its digits and dots, once the dots were found right;
    // the dialog puts it back into the edit even when a field fails later.
    std::optional<std::string> reduced;
};

// Checks a typed IPv4 text field by field. Fields keep their leading zeros
// ("010.001.1.1" passes as typed).
Ipv4TextCheck CheckIpv4Text(std::string_view text);

// "IP Address Error", "IP  <256" or "IP <256"; empty for None.
std::string Ipv4ErrorMessage(Ipv4TextError error);

// The text without CR and LF as a decimal number 1..255, else nullopt.
std::optional<int> ParseSmcAddress(std::string_view text);
// The SMC address as it is stored: the text without CR and LF, or the plain
// number when that text would not fit the record's address field.
std::string StoredSmcAddress(std::string_view text, std::size_t maxLength);

// A decimal UDP port 0..65535 (digits only), else nullopt.
std::optional<int> ParsePortText(std::string_view text);

// The device type code of an identity reply as the dialogs list it: 0x48 (the
// super encoder's own code) is listed as 13, and a unit that sends 0x90 with
// its bytes swapped is 0x90.
int MapIdentityType(int identityType);

// At most maxBytes of UTF-8 text, never ending inside a character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace vek

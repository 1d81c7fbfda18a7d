#pragma once
// INI profile text as the device-name file uses it: "[SECTION]" lines and
// "KEY=VALUE" lines under them. Section and key names match without regard
// to case; values are trimmed and lose one pair of enclosing double quotes.
// Lines that are neither (comments, blanks) are kept as they were when the
// text is written back, and setting a key keeps every other key.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class IniText {
public:
    static IniText Parse(std::string_view text);
    std::string Serialize() const;  // CR LF line ends

    // The value of the key, nullopt when the section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string Value(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Replaces the key's value or adds the key (and its section at the end).
    // Line breaks in the value become blanks, so the file keeps its lines.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string key;  // empty: a raw line
        std::string text;  // the value, or the raw line
    };
    struct Section {
        std::string name;  // empty for lines before the first section
        std::vector<Line> lines;
    };
    const Section* Find(std::string_view name) const;

    std::vector<Section> sections_;
};

}  // namespace vek

/*
 * Parses INI text into sections of lines, answers lookups and writes the text back. Entry 0 of
 * sections_ holds what comes before the first header; Parse and SetValue make sure it exists
 * before they add a named section, because Find starts at entry 1 and Serialize writes no header
 * for entry 0. Value and SetValue both search through Find, so they work on the same section when
 * a name occurs twice: the first.
 */
#include "core/IniText.h"

#include <algorithm>
#include <cctype>

namespace vek {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    // The size test must come first, since std::equal takes its length from a alone. The casts are
    // needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Unquoted(std::string_view value)
{
    value = Trim(value);
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string OneLine(std::string_view value)
{
    std::string text(value);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

IniText IniText::Parse(std::string_view text)
{
    IniText ini;
    ini.sections_.push_back({});
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without a line feed takes all the remaining text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const std::string_view line = Trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string_view::npos) {
            ini.sections_.push_back({std::string(Trim(line.substr(1, line.find(']') - 1))), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, equals));
        // The key is tested first: a blank line has no front() to read. A line such as "=x" has an
        // empty key too and is kept raw.
        if (key.empty() || line.front() == ';')
            ini.sections_.back().lines.push_back({{}, std::string(raw)});
        else
            ini.sections_.back().lines.push_back({std::string(key), Unquoted(line.substr(equals + 1))});
    }
    return ini;
}

std::string IniText::Serialize() const
{
    std::string out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& section = sections_[i];
        if (i > 0)
            out += '[' + section.name + "]\r\n";
        // Key lines are rebuilt from their parsed parts, so Name = "A" comes back as Name=A; raw
        // lines go out with their own blanks.
        for (const Line& line : section.lines)
            out += (line.key.empty() ? line.text : line.key + '=' + line.text) + "\r\n";
    }
    return out;
}

const IniText::Section* IniText::Find(std::string_view name) const
{
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (SameName(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const
{
    if (const Section* found = Find(section))
        for (const Line& line : found->lines)
            if (!line.key.empty() && SameName(line.key, key))
                return line.text;
    return std::nullopt;
}

std::string IniText::Value(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return Value(section, key).value_or(std::string(fallback));
}

void IniText::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // A default-constructed IniText has no entries. Without this one the new section would become
    // entry 0, which Find skips and Serialize writes without its header.
    if (sections_.empty())
        sections_.push_back({});
    auto* found = const_cast<Section*>(Find(section));
    if (!found) {
        sections_.push_back({std::string(section), {}});
        // push_back may move the sections, so the pointer is taken only afterwards.
        found = &sections_.back();
    }
    for (Line& line : found->lines)
        if (!line.key.empty() && SameName(line.key, key)) {
            // Only the value changes; the key keeps the spelling it already had.
            line.text = OneLine(value);
            return;
        }
    found->lines.push_back({std::string(key), OneLine(value)});
}

}  // namespace vek

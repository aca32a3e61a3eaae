#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes C-escaped, double-quoted text: backslash, quote and control characters are escaped, every other
// byte (UTF-8 included) is kept.
std::string QuoteText(std::string_view text);

// The `key=value` pairs of one component's automation dump line, in the order they are added. Base
// classes add their keys first; the documented order is caption, visible, enabled, checked, page,
// position, max, text.
class TDumpKeys {
public:
    void Add(std::string_view key, std::string_view value);
    void AddBool(std::string_view key, bool value);
    void AddInt(std::string_view key, long long value);
    void AddText(std::string_view key, std::string_view text);
    bool Has(std::string_view key) const;
    // " key=value key=value", with a leading blank when not empty.
    std::string Joined() const;

private:
    std::vector<std::pair<std::string, std::string>> FPairs;
};

// Extra lines after a component's own line (one per tree node, one per log line). Each line starts with
// the component's prefix, `FORM.NAME`; AddLine receives the part that follows it, e.g. `[3] level=1 ...`.
class TDumpLines {
public:
    explicit TDumpLines(std::string prefix) : FPrefix(std::move(prefix)) {}
    void AddLine(std::string_view rest) { FLines.push_back(FPrefix + std::string(rest)); }
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    std::string FPrefix;
    std::vector<std::string> FLines;
};

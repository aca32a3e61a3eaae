/*
 * Builds the text of automation dump lines. TDumpKeys stores its pairs as finished strings: flags
 * and numbers become plain text, free text goes through QuoteText, and Joined strings them
 * together in insertion order.
 */
#include "platform/ui/DumpWriter.h"

#include <cstdio>

std::string QuoteText(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and
        // would pass the c < 0x20 test below.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                // Byte 0x1B becomes \x1b: four characters and the terminator, which fit the
                // buffer.
                std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// Stores value as given and does not look for an existing key, so a repeated key appears twice in
// Joined.
void TDumpKeys::Add(std::string_view key, std::string_view value) {
    FPairs.emplace_back(std::string(key), std::string(value));
}

void TDumpKeys::AddBool(std::string_view key, bool value) {
    Add(key, value ? "true" : "false");
}

void TDumpKeys::AddInt(std::string_view key, long long value) {
    Add(key, std::to_string(value));
}

void TDumpKeys::AddText(std::string_view key, std::string_view text) {
    Add(key, QuoteText(text));
}

bool TDumpKeys::Has(std::string_view key) const {
    for (const auto& pair : FPairs)
        if (pair.first == key)
            return true;
    return false;
}

std::string TDumpKeys::Joined() const {
    std::string out;
    for (const auto& [key, value] : FPairs) {
        out += ' ';
        out += key;
        out += '=';
        out += value;
    }
    return out;
}

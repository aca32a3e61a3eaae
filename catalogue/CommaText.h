#pragma once

#include <string>
#include <vector>

// Splits comma text as the framework's string lists read it: control characters and blanks (codes 1
// to 32) before a name are skipped; a name ends at a comma or at such a character; a name that
// begins with a double quote runs to its closing quote, two double quotes inside standing for one;
// a comma that is the last character adds one empty name; an empty text gives no names. A NUL
// character ends the text.
std::vector<std::string> SplitCommaText(const std::string& text);

#pragma once

#include "platform/os/Files.h"

#include <string>
#include <vector>

// Pieces of the file layer that every system's version shares (the path-name helpers, masks and
// line splitting of Files.h live beside them in FilesCommon.cpp).

// Sorts a folder listing by name without regard to case; names that fold alike keep byte order,
// so the result does not depend on the order the system listed them.
void SortByName(std::vector<TFileEntry>& Entries);

// Lines joined as a text file holds them: each followed by carriage return and line feed.
std::string CrlfText(const std::vector<std::string>& Lines);

#pragma once

#include "tools/ide-sim/Resource.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// 32-bit resource files (".RES", and the ".dcr" palette bitmaps, which share the format): an empty
// first entry that marks the format, then one header and one block of data per resource, every part
// aligned to four bytes.

class EResFileError : public std::runtime_error {
public:
    explicit EResFileError(const std::string& Message) : std::runtime_error(Message) {}
};

std::string WriteResFile(const std::vector<TResource>& Resources);

// Raises EResFileError naming FileName and the offset of the fault when Bytes are not a 32-bit
// resource file (a 16-bit one included).
std::vector<TResource> ReadResFile(std::string_view Bytes, const std::string& FileName);

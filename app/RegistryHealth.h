#pragma once

#include <string>

// The window's text for a registry that cannot be read at start-up (a damaged or unreadable registry
// file): what is wrong, with the file, the line and the reason; empty when the registry reads. Read
// only: nothing is written, so the file stays as it is for the user to mend.
std::string DamagedRegistryText();

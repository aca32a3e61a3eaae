#pragma once

#include <string>

// Folder of the running executable, with its trailing delimiter ("/opt/orvl/").
// Raises EOSError when the system cannot tell where the executable lies.
std::string ExeDir();

// Full path of the running executable.
std::string ExeFileName();

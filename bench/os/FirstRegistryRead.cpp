// A process whose only work is the installer's first registry access: it opens one key of the registry
// file named by ORVL_REGISTRY (which loads and parses the whole file), writes its peak resident memory in
// kilobytes (VmHWM) to standard output and exits, 0 when the key was there. RegistryBench runs it to
// measure a first read in a fresh process. The peak is its own: the one the system reports to a parent
// also holds the forked copy of the parent from before the program was started.
#include "platform/os/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* key = argc > 1 ? argv[1] : "Software";
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 1;
    RegCloseKey(handle);
    long peakKb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peakKb = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
    }
    std::printf("%ld\n", peakKb);
    return 0;
}

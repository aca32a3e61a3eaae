// A process whose only work is the installer's first registry access: it opens one key of the registry
// file named by ORVL_REGISTRY (which loads and parses the whole file) and exits, 0 when the key was there.
// RegistryBench runs it to measure a first read in a fresh process.
#include "platform/os/Registry.h"

int main(int argc, char** argv) {
    const char* key = argc > 1 ? argv[1] : "Software";
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 1;
    RegCloseKey(handle);
    return 0;
}

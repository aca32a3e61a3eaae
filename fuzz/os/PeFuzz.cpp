// Feeds arbitrary bytes to the PE resource reader: it must either read them or raise its error.
#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    try {
        TPeImage Image("fuzz.bpl", std::string(reinterpret_cast<const char*>(Data), Size));
        std::string Resource;
        Image.FindResource(RT_RCDATA_ID, "DESCRIPTION", Resource);
        Image.FindResource(RT_RCDATA_ID, "PACKAGEINFO", Resource);
        Image.FindResource(3, "X", Resource);
    } catch (const EPackageError&) {
    }
    return 0;
}

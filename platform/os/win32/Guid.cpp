#include "platform/os/Guid.h"

#include <objbase.h>

bool CreateGuid(TGuid& Guid) {
    GUID Made;
    if (CoCreateGuid(&Made) != S_OK)
        return false;
    Guid.D1 = Made.Data1;
    Guid.D2 = Made.Data2;
    Guid.D3 = Made.Data3;
    for (int I = 0; I < 8; ++I)
        Guid.D4[I] = Made.Data4[I];
    return true;
}

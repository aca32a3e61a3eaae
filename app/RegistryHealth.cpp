#include "app/RegistryHealth.h"

#include "platform/os/Registry.h"

std::string DamagedRegistryText() {
    // Any read goes through the whole file; the IDEs' keys lie below this one.
    HKEY Key = nullptr;
    const LONG Result = RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key);
    if (Result == ERROR_SUCCESS)
        RegCloseKey(Key);
    if (Result != ERROR_BADDB)
        return {};
    std::string Reason = RegistryLastErrorText();
    if (Reason.empty())
        Reason = "ERROR_BADDB";
    return "Les réglages de Delphi ne peuvent pas être lus : le registre est endommagé.\n" + Reason +
           "\nRéparez ou retirez ce fichier, puis relancez l'installation. Rien n'a été modifié.";
}

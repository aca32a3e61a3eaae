/*
 * Turns the status codes of the raw registry calls into values, booleans and exceptions. A typical
 * method checks that a key is open, makes its raw call, hands ERROR_BADDB to RaiseRegistryDamaged
 * before looking at other codes, and then maps the remaining failures to false, a default or
 * ERegistryException. The open handle and its path are the state these methods share, and OpenKey
 * and CloseKey change the two together. Typed reads check the type first and then fetch the bytes
 * through ReadBinaryData, while the typed writers encode their value and pass it to Write.
 */
#include "platform/os/OsError.h"
#include "platform/os/Registry.h"
#include "platform/os/RegistryLayer.h"

// The registry class over the raw calls of Registry.h and the listings of RegistryLayer.h, and the
// error of a damaged registry, the same on every system.

ERegistryFileError::ERegistryFileError(const std::string& FileName, int Line, const std::string& Reason)
    : ERegistryException("Registry file \"" + FileName + "\"" +
                         (Line > 0 ? ", line " + std::to_string(Line) : "") + ": " + Reason),
      FFileName(FileName), FLine(Line), FReason(Reason) {}

namespace {

// Raises the class's error for a value that is missing or not of Type.
void RequireType(TRegistry& Registry, const std::string& Name, TRegDataType Type) {
    if (Registry.GetDataType(Name) == Type)
        return;
    // GetDataType gives rdUnknown both for a missing value and for a type outside its switch, such
    // as REG_QWORD, so a second query decides which message fits.
    if (!Registry.ValueExists(Name))
        throw ERegistryException("Failed to get data for '" + Name + "'");
    throw ERegistryException("Invalid data type for '" + Name + "'");
}

// Gives the stored error text with a leading colon, or nothing at all, so that a message it is
// appended to never ends in a bare colon.
std::string Reason() {
    std::string Text = RegistryLastErrorText();
    return Text.empty() ? std::string() : ": " + Text;
}

} // namespace

TRegistry::TRegistry(REGSAM Access) : FAccess(Access) {}

// The object owns its open handle; copying is deleted in the header because two copies would close
// the same handle.
TRegistry::~TRegistry() {
    CloseKey();
}

// The open key and its path belong to the old root, so both are dropped first, even when Value
// equals the present root.
void TRegistry::SetRootKey(HKEY Value) {
    CloseKey();
    FRootKey = Value;
}

// Clearing the handle and the path together makes a second call do nothing, which the destructor
// relies on after an explicit close.
void TRegistry::CloseKey() {
    if (FCurrentKey)
        RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

// Splits Key into a parent handle and a path below it. With a key open, "Sub" stays under that
// key, while "\Sub" loses its one leading backslash and goes under the root. An empty Key means
// the open key itself, or the root when none is open.
HKEY TRegistry::ParentFor(const std::string& Key, std::string& Relative) const {
    bool Absolute = !Key.empty() && Key.front() == '\\';
    Relative = Absolute ? Key.substr(1) : Key;
    return (!Absolute && FCurrentKey) ? FCurrentKey : FRootKey;
}

bool TRegistry::OpenKey(const std::string& Key, TRegOpen Mode) {
    std::string Relative;
    HKEY Parent = ParentFor(Key, Relative);
    bool FromCurrent = Parent == FCurrentKey && FCurrentKey;
    HKEY Opened = nullptr;
    LONG Result = Mode == TRegOpen::roCreate
                      ? RegCreateKeyExA(Parent, Relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        FAccess, nullptr, &Opened, nullptr)
                      : RegOpenKeyExA(Parent, Relative.c_str(), 0, FAccess, &Opened);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    // The previous key is still open here with its path unchanged, so a failed open does not lose
    // the caller's position.
    if (Result != ERROR_SUCCESS)
        return false;
    // With "Software" open, "App\" gives "Software\App\", and the loop below trims it to
    // "Software\App". An empty Relative keeps the current path.
    std::string Path = FromCurrent ? FCurrentPath + (Relative.empty() ? "" : "\\" + Relative) : Relative;
    while (!Path.empty() && Path.back() == '\\')
        Path.pop_back();
    // The old key can be closed only now: it may have been the parent of the raw call, and
    // CloseKey clears the FCurrentPath from which Path was built.
    CloseKey();
    FCurrentKey = Opened;
    FCurrentPath = Path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    REGSAM Saved = FAccess;
    FAccess = KEY_READ;
    bool Result = OpenKey(Key, TRegOpen::roExisting);
    FAccess = Saved;
    return Result;
}

// Probes with KEY_READ whatever FAccess holds, and closes the handle at once, so the current key
// does not move. A failure other than damage counts as absence.
bool TRegistry::KeyExists(const std::string& Key) {
    std::string Relative;
    HKEY Parent = ParentFor(Key, Relative);
    HKEY Opened = nullptr;
    LONG Result = RegOpenKeyExA(Parent, Relative.c_str(), 0, KEY_READ, &Opened);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Result != ERROR_SUCCESS)
        return false;
    RegCloseKey(Opened);
    return true;
}

// A key that already exists also counts as success, since no disposition is asked for. The new key
// is closed again and does not become the current one.
bool TRegistry::CreateKey(const std::string& Key) {
    std::string Relative;
    HKEY Parent = ParentFor(Key, Relative);
    HKEY Opened = nullptr;
    LONG Result = RegCreateKeyExA(Parent, Relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess,
                                  nullptr, &Opened, nullptr);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Result != ERROR_SUCCESS)
        throw ERegistryException("Failed to create key " + Key + Reason());
    RegCloseKey(Opened);
    return true;
}

bool TRegistry::DeleteKey(const std::string& Key) {
    std::string Relative;
    HKEY Parent = ParentFor(Key, Relative);
    LONG Result = RegDeleteKeyA(Parent, Relative.c_str());
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Result == ERROR_SUCCESS;
}

// Operation completes the message, as in "Cannot read a value: no registry key is open". Methods
// that take a key path do without this check because ParentFor falls back to the root.
void TRegistry::RequireKey(const char* Operation) const {
    if (!FCurrentKey)
        throw ERegistryException(std::string("Cannot ") + Operation + ": no registry key is open");
}

bool TRegistry::ValueExists(const std::string& Name) {
    RequireKey("test a value");
    LONG Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Result == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& Name) {
    RequireKey("read a value");
    DWORD Type = REG_NONE;
    LONG Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, &Type, nullptr, nullptr);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Result != ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    switch (Type) {
    case REG_SZ:
        return TRegDataType::rdString;
    case REG_EXPAND_SZ:
        return TRegDataType::rdExpandString;
    case REG_DWORD:
        return TRegDataType::rdInteger;
    case REG_BINARY:
        return TRegDataType::rdBinary;
    case REG_MULTI_SZ:
        return TRegDataType::rdMultiString;
    default:
        return TRegDataType::rdUnknown;
    }
}

int TRegistry::GetDataSize(const std::string& Name) {
    RequireKey("read a value");
    DWORD Size = 0;
    LONG Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, nullptr, nullptr, &Size);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Result == ERROR_SUCCESS ? static_cast<int>(Size) : -1;
}

std::vector<std::string> TRegistry::GetValueNames() {
    RequireKey("list values");
    std::vector<std::string> Names;
    LONG Result = RegListValueNames(FCurrentKey, Names);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Names;
}

std::vector<std::string> TRegistry::GetKeyNames() {
    RequireKey("list keys");
    std::vector<std::string> Names;
    LONG Result = RegListSubKeyNames(FCurrentKey, Names);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Names;
}

// Asks for the size first, then reads into a buffer of that size. The single damage check after
// both calls covers either of them.
std::string TRegistry::ReadBinaryData(const std::string& Name) {
    RequireKey("read a value");
    DWORD Size = 0;
    LONG Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, nullptr, nullptr, &Size);
    std::string Data(Size, '\0');
    if (Result == ERROR_SUCCESS)
        Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(Data.data()), &Size);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Result != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'");
    // The second call updates Size, so a value that shrank between the two calls leaves no padding
    // zeros at the end.
    Data.resize(Size);
    return Data;
}

std::string TRegistry::ReadString(const std::string& Name) {
    RequireKey("read a value");
    DWORD Type = REG_NONE;
    LONG Result = RegQueryValueExA(FCurrentKey, Name.c_str(), nullptr, &Type, nullptr, nullptr);
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Result != ERROR_SUCCESS)
        return std::string();
    if (Type != REG_SZ && Type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '" + Name + "'");
    std::string Data = ReadBinaryData(Name);
    // Cuts at the first zero, so the stored bytes of "abc" with their terminator give three
    // characters. Without a zero, find returns npos and the whole text is kept.
    return Data.substr(0, Data.find('\0'));
}

int TRegistry::ReadInteger(const std::string& Name) {
    RequireType(*this, Name, TRegDataType::rdInteger);
    std::string Data = ReadBinaryData(Name);
    if (Data.size() != 4)
        throw ERegistryException("Invalid data type for '" + Name + "'");
    std::uint32_t Value = 0;
    // The bytes are stored lowest first, so the loop starts from the last: 10 27 00 00 becomes
    // 0x2710, which is 10000, and FF FF FF FF comes back as -1.
    for (int I = 3; I >= 0; --I)
        Value = Value << 8 | static_cast<unsigned char>(Data[static_cast<std::size_t>(I)]);
    return static_cast<int>(Value);
}

std::vector<std::string> TRegistry::ReadMultiString(const std::string& Name) {
    RequireType(*this, Name, TRegDataType::rdMultiString);
    std::string Data = ReadBinaryData(Name);
    std::vector<std::string> Result;
    std::size_t Pos = 0;
    while (Pos < Data.size()) {
        std::size_t End = Data.find('\0', Pos);
        // A last string without its zero runs to the end of the data; Pos then passes the size and
        // the loop stops.
        if (End == std::string::npos)
            End = Data.size();
        if (End == Pos)
            break; // the empty string ends the list
        Result.push_back(Data.substr(Pos, End - Pos));
        Pos = End + 1;
    }
    return Result;
}

void TRegistry::Write(const std::string& Name, DWORD Type, const std::string& Data) {
    RequireKey("write a value");
    LONG Result = RegSetValueExA(FCurrentKey, Name.c_str(), 0, Type,
                                 reinterpret_cast<const BYTE*>(Data.data()), static_cast<DWORD>(Data.size()));
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    // The stored reason belongs to the process's last ERROR_BADDB or ERROR_CANTWRITE, so it is
    // added only for the latter; with another code it could describe an earlier failure.
    if (Result != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + Name + "'" +
                                 (Result == ERROR_CANTWRITE ? Reason() : std::string()));
}

// The added zero is a real byte that Write counts in the data size: "abc" is stored as four bytes.
void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    Write(Name, REG_SZ, Value + '\0');
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
    Write(Name, REG_EXPAND_SZ, Value + '\0');
}

// Mirrors ReadInteger, lowest byte first. Going through an unsigned value keeps the bit pattern of
// negatives: -2 is written as FE FF FF FF.
void TRegistry::WriteInteger(const std::string& Name, int Value) {
    std::string Data(4, '\0');
    auto Bits = static_cast<std::uint32_t>(Value);
    for (int I = 0; I < 4; ++I)
        Data[static_cast<std::size_t>(I)] = static_cast<char>((Bits >> (8 * I)) & 0xFF);
    Write(Name, REG_DWORD, Data);
}

void TRegistry::WriteMultiString(const std::string& Name, const std::vector<std::string>& Value) {
    std::string Data;
    for (const std::string& Item : Value) {
        // ReadMultiString would take an empty item for the end of the list and split an item at an
        // inner zero. The check throws before Write is reached, so the stored value stays as it
        // was.
        if (Item.empty() || Item.find('\0') != std::string::npos)
            throw ERegistryException("Failed to set data for '" + Name +
                                     "': a multi-string cannot hold an empty string or a zero character");
        Data += Item;
        Data += '\0';
    }
    // Closes the list: "a" and "bc" take six bytes in all, and an empty list is one zero byte,
    // which reads back as no strings.
    Data += '\0';
    Write(Name, REG_MULTI_SZ, Data);
}

void TRegistry::WriteBinaryData(const std::string& Name, const std::string& Value) {
    Write(Name, REG_BINARY, Value);
}

bool TRegistry::DeleteValue(const std::string& Name) {
    RequireKey("delete a value");
    LONG Result = RegDeleteValueA(FCurrentKey, Name.c_str());
    if (Result == ERROR_BADDB)
        RaiseRegistryDamaged();
    return Result == ERROR_SUCCESS;
}

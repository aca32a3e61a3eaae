#pragma once

#include <cstdint>
#include <string>
#include <vector>

// HKEY_CURRENT_USER kept in a text file of the registry editor's format (".reg"): "Windows Registry
// Editor Version 5.00" in UTF-16LE or UTF-8, or "REGEDIT4". The file is named by the environment
// variable ORVL_REGISTRY, else $XDG_CONFIG_HOME/orvl-installer/HKCU.reg (XDG_CONFIG_HOME defaulting
// to ~/.config); the variable is looked at on every call. A missing file is an empty registry.
//
// Key and value names compare without regard to letter case. Reads see the file as it is on disk:
// a change made by another process is picked up. Every change is durable when the call returns
// (written to a temporary file beside it, flushed, renamed over it, under a lock shared by every
// process using the file); a change keeps the file's format and leaves everything else in it as it
// was. A damaged or unreadable file is reported with its path and line and is never written over.
//
// Strings reach callers as UTF-8, as every string of this program.
//
// On Windows the same interface is the system's own registry, reached through its A-calls: text is
// converted to the ANSI code page on the way in (a character it cannot hold is refused, never
// replaced) and back to UTF-8 on the way out. There is no file: ORVL_REGISTRY is not looked at,
// RegistryFileName() is empty, and a damaged registry is the system's ERROR_BADDB.

// ---- The raw interface, with the classic Win32 names, codes and types -------------------------

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = DWORD;
struct TRegKeyHandle;
using HKEY = TRegKeyHandle*;

// Predefined root keys. Only HKEY_CURRENT_USER is backed by the file; the others hold no keys.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADDB = 1009;     // the registry file is damaged or cannot be read
constexpr LONG ERROR_CANTWRITE = 1013; // the registry file could not be written
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens SubKey (backslash-separated; empty for Key itself) under an open or predefined key.
// ERROR_FILE_NOT_FOUND when the key does not exist, ERROR_BADDB when the file is damaged.
LONG RegOpenKeyExA(HKEY Key, const char* SubKey, DWORD Options, REGSAM Desired, HKEY* Result);

// Opens SubKey, creating it and its missing parents. Class and SecurityAttributes are ignored;
// Disposition (may be null) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY Key, const char* SubKey, DWORD Reserved, char* Class, DWORD Options, REGSAM Desired,
                     void* SecurityAttributes, HKEY* Result, DWORD* Disposition);

// Queries a value ("" or null names the key's default value). Type (may be null) receives its type.
// String types come as UTF-8 with their terminating zero (two for REG_MULTI_SZ); DataSize is the
// size in bytes. With Data null only the type and size are given; a buffer too small gives
// ERROR_MORE_DATA with the size needed. ERROR_FILE_NOT_FOUND when the value does not exist.
LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD* Reserved, DWORD* Type, BYTE* Data,
                      DWORD* DataSize);

// Sets a value of any type. String data is UTF-8; a missing terminating zero is supplied.
LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD Reserved, DWORD Type, const BYTE* Data,
                    DWORD DataSize);

// Deletes a value; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteValueA(HKEY Key, const char* ValueName);

// Deletes SubKey and everything below it.
LONG RegDeleteKeyA(HKEY Key, const char* SubKey);

// Closes a key opened by RegOpenKeyExA or RegCreateKeyExA; predefined keys are left alone.
LONG RegCloseKey(HKEY Key);

// Writes a key's changes to disk before it returns. The .reg file is durable after every change, so
// there it only checks the handle.
LONG RegFlushKey(HKEY Key);

// The registry file in use, by the rule above.
std::string RegistryFileName();

// The reason for the last ERROR_BADDB or ERROR_CANTWRITE of this process: the file's path, the line
// and what is wrong.
std::string RegistryLastErrorText();

// ---- Changes made as one -------------------------------------------------------------------------

// While it lives, the registry changes of this process form one change for the other processes. It
// holds the registry's write lock, so that no other writer comes between a value read and the writes
// that depend on it (other processes' reads and writes wait; this process's own calls do not), and on
// the .reg file it keeps the changes in memory and writes the file once, durably, at Commit: a crash
// then leaves all of them or none. Changes not committed are dropped when it ends.
//
// On Windows the system's registry has neither such a lock nor batches: changes are made as they
// come, Commit flushes them to disk, and nothing is dropped. Only one may be open at a time.
class TRegistryBatch {
public:
    TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;
    ~TRegistryBatch();

    // Raises ERegistryException when the changes cannot be written; they are then dropped.
    void Commit();
    // Forgets the changes not written yet (on Windows, where each was made as it came, there are none),
    // so that the batch can go on from what the registry holds.
    void Drop();
};

// ---- The registry class over the raw interface -----------------------------------------------

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };

enum class TRegOpen { roExisting, roCreate };

// Access to one open key at a time under a root key, as the classic registry class gives it.
// Methods that read or write an open key raise ERegistryException when no key is open.
// A damaged registry file raises ERegistryFileError from every method that touches the file.
class TRegistry {
public:
    explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS);
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    ~TRegistry();

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key and takes a new root.
    void SetRootKey(HKEY Value);
    REGSAM Access() const { return FAccess; }
    void SetAccess(REGSAM Value) { FAccess = Value; }

    // Opens Key (relative to the open key when it does not begin with a backslash and one is open,
    // else relative to the root), creating it with roCreate. Returns false when it does not exist
    // (roExisting) or cannot be opened.
    bool OpenKey(const std::string& Key, TRegOpen Mode);
    // Opens Key for reading only; false when it does not exist.
    bool OpenKeyReadOnly(const std::string& Key);
    void CloseKey();
    // Path of the open key below the root, without leading backslash; empty when none is open.
    const std::string& CurrentPath() const { return FCurrentPath; }
    HKEY CurrentKey() const { return FCurrentKey; }

    bool KeyExists(const std::string& Key);
    bool CreateKey(const std::string& Key);
    bool DeleteKey(const std::string& Key);

    bool ValueExists(const std::string& Name);
    TRegDataType GetDataType(const std::string& Name);
    // Size of the value's data in bytes (strings with their terminating zero); -1 when missing.
    int GetDataSize(const std::string& Name);
    std::vector<std::string> GetValueNames();
    std::vector<std::string> GetKeyNames();

    // A missing value reads as the empty text; a value of another type than a string or an
    // expandable string raises ERegistryException naming the value.
    std::string ReadString(const std::string& Name);
    // A missing value or one of another type than REG_DWORD raises ERegistryException.
    int ReadInteger(const std::string& Name);
    // The strings of a REG_MULTI_SZ value; raises ERegistryException for another type or a missing value.
    std::vector<std::string> ReadMultiString(const std::string& Name);
    // Raw data of a value of any type; raises ERegistryException when missing.
    std::string ReadBinaryData(const std::string& Name);

    // Writes raise ERegistryException naming the value when the registry refuses them.
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteExpandString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int Value);
    void WriteMultiString(const std::string& Name, const std::vector<std::string>& Value);
    void WriteBinaryData(const std::string& Name, const std::string& Value);

    // Deletes a value of the open key; false when it did not exist.
    bool DeleteValue(const std::string& Name);

private:
    HKEY ParentFor(const std::string& Key, std::string& Relative) const;
    void RequireKey(const char* Operation) const;
    void Write(const std::string& Name, DWORD Type, const std::string& Data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
    REGSAM FAccess;
    std::string FCurrentPath;
};

// Feeds arbitrary bytes to the ".reg" reader. A file that is accepted must survive being written and
// read again with the same keys and values, also after a change.
#include "platform/os/OsError.h"
#include "platform/os/RegFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

// Same keys in the same order, each with the same values in the same order.
void ExpectSame(TRegFile& A, TRegFile& B) {
    Check(A.KeyCount() == B.KeyCount());
    for (std::size_t K = 0; K < A.KeyCount(); ++K) {
        TRegFileKey& X = A.KeyAt(K);
        TRegFileKey& Y = B.KeyAt(K);
        Check(X.Path == Y.Path && X.Values.size() == Y.Values.size());
        for (std::size_t I = 0; I < X.Values.size(); ++I) {
            Check(X.Values[I].Name == Y.Values[I].Name);
            Check(X.Values[I].Type == Y.Values[I].Type);
            Check(X.Values[I].Data == Y.Values[I].Data);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    TRegFile File;
    try {
        File = TRegFile::Parse(Bytes, "fuzz.reg");
    } catch (const ERegistryFileError&) {
        return 0;
    }
    TRegFile Again = TRegFile::Parse(File.Serialize(), "again.reg");
    // A REGEDIT4 file in Windows-1252 may come back in UTF-8 when that keeps its characters.
    Check(Again.Format() == File.Format() &&
          (Again.Encoding() == File.Encoding() || File.Encoding() == TRegFileEncoding::reAnsi));
    ExpectSame(File, Again);

    // A change of every kind, then the same comparison.
    bool Created;
    TRegFileKey& Key = File.CreateKey("HKEY_CURRENT_USER\\Fuzz\\New", Created);
    File.SetValue(Key, "s", REG_SZ, std::string("a\"b\\c\0", 6));
    File.SetValue(Key, "lines", REG_SZ, std::string("a\r\nb\0", 5));
    File.SetValue(Key, "x", REG_EXPAND_SZ, std::string("%X%\0", 4));
    File.SetValue(Key, "m", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    File.SetValue(Key, "d", REG_DWORD, std::string("\1\2\3\4", 4));
    File.SetValue(Key, "b", REG_BINARY, Bytes.substr(0, 100));
    TRegFileKey& First = File.KeyAt(0);
    if (!First.Values.empty())
        File.SetValue(First, First.Values.front().Name, REG_DWORD, std::string(4, '\xFF'));
    if (File.KeyCount() > 2) {
        // A key in the middle, with whatever lies below it; its parents stay.
        std::string Middle(File.KeyAt(File.KeyCount() / 2).Path);
        File.DeleteKey(Middle);
        Check(!File.FindKey(Middle));
    }
    TRegFile Changed = TRegFile::Parse(File.Serialize(), "changed.reg");
    ExpectSame(File, Changed);
    return 0;
}

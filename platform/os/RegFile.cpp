#include "platform/os/RegFile.h"

#include "platform/os/OsError.h"
#include "platform/os/RegistryCase.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::string_view HeaderVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view HeaderRegedit4 = "REGEDIT4";
constexpr std::string_view KnownRoots[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT",
                                           "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

std::string_view TrimLeft(std::string_view S) {
    std::size_t I = 0;
    while (I < S.size() && IsBlank(S[I]))
        ++I;
    return S.substr(I);
}

std::string_view TrimRight(std::string_view S) {
    std::size_t N = S.size();
    while (N > 0 && IsBlank(S[N - 1]))
        --N;
    return S.substr(0, N);
}

std::string_view Trim(std::string_view S) {
    return TrimRight(TrimLeft(S));
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
    return S.size() >= Prefix.size() && SameTextFolded(S.substr(0, Prefix.size()), Prefix);
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

bool IsStringType(DWORD Type) {
    return Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ;
}

struct TLine {
    std::string_view Text;
    int Number;
};

class TParser {
public:
    TParser(const std::string& FileName) : FFileName(FileName) {}

    [[noreturn]] void Fail(int Line, const std::string& Reason) const {
        throw ERegistryFileError(FFileName, Line, Reason);
    }

    // Reads a quoted text starting at Pos (on the opening quote) into Result; Pos ends after the
    // closing quote.
    void Quoted(std::string_view S, std::size_t& Pos, int Line, std::pmr::string& Result) const {
        ++Pos;
        while (Pos < S.size()) {
            std::size_t Stop = Pos;
            while (Stop < S.size() && S[Stop] != '"' && S[Stop] != '\\')
                ++Stop;
            if (Stop == S.size())
                break;
            Result.append(S.substr(Pos, Stop - Pos));
            Pos = Stop;
            if (S[Pos] == '"') {
                ++Pos;
                return;
            }
            char Next = Pos + 1 < S.size() ? S[Pos + 1] : '\0';
            if (Next == '\\' || Next == '"') {
                Result += Next;
                Pos += 2;
            } else if (Next == 'n' || Next == 'r') {
                // Line breaks as the other registry editor writes them into a string.
                Result += Next == 'n' ? '\n' : '\r';
                Pos += 2;
            } else {
                Result += '\\'; // any other backslash stands for itself
                ++Pos;
            }
        }
        Fail(Line, "a quoted text has no closing double quote");
    }

    // Nothing but blanks or a comment may follow a complete entry.
    void ExpectEnd(std::string_view Rest, int Line) const {
        Rest = TrimLeft(Rest);
        if (!Rest.empty() && Rest.front() != ';')
            Fail(Line, "unexpected text after the value: \"" + std::string(Rest) + "\"");
    }

    void HexBytes(std::string_view List, int Line, std::string& Bytes) const {
        // A byte takes at least one digit and a comma but the last.
        Bytes.resize(List.size() / 2 + 1);
        std::size_t Count = 0;
        // The form registry editors write, two digits a byte and a comma between, read straight; any
        // other goes through the tokens below, which also name what is wrong.
        for (std::size_t At = 0;; At += 3) {
            if (At >= List.size()) {
                Bytes.resize(Count);
                return;
            }
            if (At + 1 >= List.size())
                break;
            const int High = HexDigit(List[At]), Low = HexDigit(List[At + 1]);
            if (High < 0 || Low < 0 || (At + 2 < List.size() && List[At + 2] != ','))
                break;
            Bytes[Count++] = static_cast<char>(High * 16 + Low);
        }
        Count = 0;
        std::size_t Pos = 0;
        while (true) {
            std::size_t Comma = List.find(',', Pos);
            bool LastToken = Comma == std::string_view::npos;
            std::string_view Token = Trim(List.substr(Pos, LastToken ? List.npos : Comma - Pos));
            if (Token.empty()) {
                // Only the end may be empty: "hex:" or a list closed by a comma.
                if (!LastToken)
                    Fail(Line, "a byte is missing in a hexadecimal list");
                break;
            }
            if (Token.size() > 2 || HexDigit(Token[0]) < 0 || (Token.size() == 2 && HexDigit(Token[1]) < 0))
                Fail(Line, "\"" + std::string(Token) + "\" is not a hexadecimal byte");
            int Value = HexDigit(Token[0]);
            if (Token.size() == 2)
                Value = Value * 16 + HexDigit(Token[1]);
            Bytes[Count++] = static_cast<char>(Value);
            if (LastToken)
                break;
            Pos = Comma + 1;
        }
        Bytes.resize(Count);
    }

private:
    const std::string& FFileName;
};

// Lines ended by CR LF, LF or a lone CR, read one at a time from the text.
class TLineReader {
public:
    explicit TLineReader(std::string_view Text) : FText(Text) {}

    // False once no line is left. Ended tells whether the line has its line end.
    bool Next(TLine& Line) {
        if (FPos >= FText.size())
            return false;
        const char* Begin = FText.data() + FPos;
        const char* End = FText.data() + FText.size();
        // The next line feed (kept while lines end with a lone CR before it, so that a file of such
        // lines is searched once), then a CR before it: both searches run a word at a time.
        if (!FNextLf || FNextLf < Begin) {
            FNextLf =
                static_cast<const char*>(std::memchr(Begin, '\n', static_cast<std::size_t>(End - Begin)));
            if (!FNextLf)
                FNextLf = End;
        }
        const char* Stop = FNextLf;
        if (const void* Cr = std::memchr(Begin, '\r', static_cast<std::size_t>(Stop - Begin)))
            Stop = static_cast<const char*>(Cr);
        Line.Text = std::string_view(Begin, static_cast<std::size_t>(Stop - Begin));
        Line.Number = ++FNumber;
        FEnded = Stop < End;
        bool Pair = FEnded && *Stop == '\r' && Stop + 1 < End && Stop[1] == '\n';
        if (FNumber == 1)
            FFirstCrlf = !FEnded || Pair;
        FPos = static_cast<std::size_t>(Stop - FText.data()) + (Pair ? 2 : FEnded ? 1 : 0);
        return true;
    }

    // Whether the line read last is the text's last one and has no line end: a file cut short there.
    bool AtCutEnd() const { return !FEnded && FPos >= FText.size(); }
    // Whether the first line ends with CR LF (true when it has no line end).
    bool FirstCrlf() const { return FFirstCrlf; }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    const char* FNextLf = nullptr;
    int FNumber = 0;
    bool FEnded = true;
    bool FFirstCrlf = true;
};

// Whether a hexadecimal list that ends the file could have been written that way in full: registry
// editors write two digits a byte, never end a list with a comma, and end string data with its
// terminating zero (two for a multi-string), in UTF-16 units in version 5 files.
bool LooksWhole(std::string_view List, std::string_view Raw, DWORD Type, TRegFileFormat Format) {
    std::string_view Listed = TrimRight(List);
    if (!Listed.empty()) {
        if (Listed.back() == ',')
            return false;
        std::size_t Comma = Listed.rfind(',');
        if (Trim(Listed.substr(Comma == std::string_view::npos ? 0 : Comma + 1)).size() < 2)
            return false;
    }
    if (!IsStringType(Type))
        return true;
    std::size_t Unit = Format == TRegFileFormat::rfVersion5 ? 2 : 1;
    if (Raw.size() % Unit != 0 || Raw.empty())
        return false;
    auto ZeroUnitAt = [&](std::size_t End) {
        return End >= Unit && Raw.substr(End - Unit, Unit).find_first_not_of('\0') == std::string_view::npos;
    };
    if (!ZeroUnitAt(Raw.size()))
        return false;
    // A multi-string ends with an empty string, unless the list holds nothing but that.
    return Type != REG_MULTI_SZ || Raw.size() == Unit || ZeroUnitAt(Raw.size() - Unit);
}

// Text whose lines end with CR LF, LF or a lone CR, written with LineEnd instead.
void AppendWithLineEnds(std::string& Out, std::string_view Text, std::string_view LineEnd) {
    std::size_t Pos = 0;
    while (true) {
        std::size_t Next = Pos;
        while (Next < Text.size() && Text[Next] != '\r' && Text[Next] != '\n')
            ++Next;
        if (Next == Text.size()) {
            Out.append(Text.substr(Pos));
            return;
        }
        Out.append(Text.substr(Pos, Next - Pos));
        Out.append(LineEnd);
        Pos = Next + (Text[Next] == '\r' && Next + 1 < Text.size() && Text[Next + 1] == '\n' ? 2 : 1);
    }
}

// Quoted text as the parser reads it back; line breaks take the other registry editor's escapes.
void AppendEscaped(std::string& Out, std::string_view Text) {
    for (char C : Text) {
        if (C == '\n' || C == '\r') {
            Out += C == '\n' ? "\\n" : "\\r";
            continue;
        }
        if (C == '\\' || C == '"')
            Out += '\\';
        Out += C;
    }
}

// A key name stands bare on its line; a value name is quoted, so only a zero character is beyond it.
enum class TNameForm { nfBare, nfQuoted };

void CheckWritable(std::string_view Text, const char* What, TNameForm Form) {
    bool Quoted = Form == TNameForm::nfQuoted;
    std::string_view Forbidden = Quoted ? std::string_view("\0", 1) : std::string_view("\r\n\0", 3);
    if (Text.find_first_of(Forbidden) != std::string_view::npos)
        throw ERegistryException(std::string(What) + " \"" + std::string(Text) + "\" holds " +
                                 (Quoted ? "" : "a line break or ") +
                                 "a zero character, which a .reg file cannot carry");
}

} // namespace

TRegFileValue* TRegFileKey::FindValue(std::string_view Name) {
    for (TRegFileValue& Value : Values)
        if (SameRegistryName(Value.Name, Name))
            return &Value;
    return nullptr;
}

TRegFile::TRegFile()
    : FMemory(std::make_unique<TBulkMemory>()), FTrailingComments(FMemory.get()), FIndex(FMemory.get()),
      FPrefixes(FMemory.get()) {}

TRegFile::~TRegFile() = default;

TRegFile::TRegFile(TRegFile&& Other) noexcept
    : FMemory(std::move(Other.FMemory)), FFormat(Other.FFormat), FEncoding(Other.FEncoding),
      FByteOrderMark(Other.FByteOrderMark), FCrlf(Other.FCrlf), FText(Other.FText),
      FTrailingComments(std::move(Other.FTrailingComments)), FKeys(std::move(Other.FKeys)),
      FIndex(std::move(Other.FIndex)), FPrefixes(std::move(Other.FPrefixes)) {
    // Its containers still name the memory this file took over: it starts again as a new file.
    std::destroy_at(&Other);
    std::construct_at(&Other);
}

TRegFile& TRegFile::operator=(TRegFile&& Other) noexcept {
    if (this != &Other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(Other));
    }
    return *this;
}

TRegFile TRegFile::Parse(std::string_view Bytes, const std::string& FileName) {
    return ParseBytes(Bytes, nullptr, FileName);
}

TRegFile TRegFile::ParseReleasing(TByteBuffer& Bytes, const std::string& FileName) {
    return ParseBytes(Bytes.View(), &Bytes, FileName);
}

// One reading of a file's bytes, phase by phase: the encoding, the header, the check of the text, then
// line by line the keys and the values with their data.
class TRegFileReader {
public:
    TRegFileReader(TRegFile& File, const std::string& FileName)
        : FFile(File), FParser(FileName), FMemory(*File.FMemory), FAllocator(&FMemory),
          FPendingComments(FAllocator) {}

    void Read(std::string_view Bytes, TByteBuffer* Owner);

private:
    std::string_view KeepText(std::string_view Text);
    // The file's text in UTF-8, its encoding and byte-order mark noted.
    std::string_view Decode(std::string_view Bytes, bool& Utf16);
    [[noreturn]] void FailUtf16(std::string_view Bytes);
    void ReadHeader(std::string_view Text);
    // A REGEDIT4 file that is not UTF-8 is in the ANSI code page; other files must be UTF-8.
    std::string_view Checked(std::string_view Text, bool Utf16);
    void ReadLines(std::string_view Text);
    void ReadKey(std::string_view Body, int Line);
    void ReadValue(TLineReader& Lines, TLine& Line);
    // The data after "=": a quoted text, dword:, hex: or hex(type):; Delete for "-".
    void ReadData(TLineReader& Lines, TLine& Line, std::string_view Data, TRegFileValue& Value, bool& Delete);
    void ReadDword(TLineReader& Lines, int Line, std::string_view Data, TRegFileValue& Value);
    void ReadHex(TLineReader& Lines, TLine& Line, std::string_view Data, TRegFileValue& Value);
    // String data in hex form is UTF-16LE in version 5 files and ANSI text in REGEDIT4 files.
    void DecodeStringBytes(const std::string& Raw, std::pmr::string& Result);
    void LeaveKey();

    TRegFile& FFile;
    TParser FParser;
    TBulkMemory& FMemory;
    const TRegAllocator FAllocator;
    TRegFileKey* FCurrent = nullptr;
    bool FInDeletedKey = false;
    std::pmr::string FPendingComments;
    // Reused from value to value: a hexadecimal list gathered across its lines, and its bytes.
    std::string FList;
    std::string FRaw;
};

std::string_view TRegFileReader::KeepText(std::string_view Text) {
    char* Kept = static_cast<char*>(FMemory.allocate(Text.size(), 1));
    std::memcpy(Kept, Text.data(), Text.size());
    return std::string_view(Kept, Text.size());
}

// Points the user at the line of the first unpaired surrogate (or the last line).
void TRegFileReader::FailUtf16(std::string_view Bytes) {
    int Line = 1;
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
        unsigned Unit = static_cast<unsigned char>(Bytes[I]) | static_cast<unsigned char>(Bytes[I + 1]) << 8;
        if (Unit >= 0xD800 && Unit <= 0xDBFF && I + 3 < Bytes.size()) {
            unsigned Next =
                static_cast<unsigned char>(Bytes[I + 2]) | static_cast<unsigned char>(Bytes[I + 3]) << 8;
            if (Next >= 0xDC00 && Next <= 0xDFFF) {
                I += 2;
                continue;
            }
        }
        if (Unit >= 0xD800 && Unit <= 0xDFFF)
            break;
        if (Unit == '\n')
            ++Line;
    }
    FParser.Fail(Line, "the text is not valid UTF-16");
}

// Encoding: a UTF-16LE byte-order mark (or a zero high byte in the first unit), a UTF-8 mark, else
// bytes that are UTF-8 when they can be and Windows-1252 otherwise.
std::string_view TRegFileReader::Decode(std::string_view Bytes, bool& Utf16) {
    Utf16 = false;
    if (Bytes.size() >= 2 && Bytes.substr(0, 2) == "\xFF\xFE") {
        Utf16 = true;
        Bytes.remove_prefix(2);
    } else if (Bytes.size() >= 2 && Bytes[0] != '\0' && Bytes[1] == '\0') {
        Utf16 = true;
        FFile.FByteOrderMark = false;
    } else if (Bytes.size() >= 3 && Bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        Bytes.remove_prefix(3);
    } else {
        FFile.FByteOrderMark = false;
    }
    if (!Utf16) {
        FFile.FEncoding = TRegFileEncoding::reUtf8;
        return KeepText(Bytes);
    }
    std::size_t Length = 0;
    if (!Utf16LeToUtf8Length(Bytes, Length))
        FailUtf16(Bytes);
    char* Decoded = static_cast<char*>(FMemory.allocate(Length, 1));
    Utf16LeToUtf8(Bytes, Decoded);
    FFile.FEncoding = TRegFileEncoding::reUtf16Le;
    return std::string_view(Decoded, Length);
}

void TRegFileReader::ReadHeader(std::string_view Text) {
    TLineReader Header(Text);
    TLine First;
    if (!Header.Next(First))
        FParser.Fail(1, "the file is empty but for its encoding mark: no registry header");
    FFile.FCrlf = Header.FirstCrlf();
    std::string_view HeaderText = TrimRight(First.Text);
    if (HeaderText == HeaderVersion5)
        FFile.FFormat = TRegFileFormat::rfVersion5;
    else if (HeaderText == HeaderRegedit4)
        FFile.FFormat = TRegFileFormat::rfRegedit4;
    else
        FParser.Fail(1, "the first line is not \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\"");
}

std::string_view TRegFileReader::Checked(std::string_view Text, bool Utf16) {
    if (Utf16 || IsValidUtf8(Text))
        return Text;
    if (FFile.FFormat == TRegFileFormat::rfVersion5 || FFile.FByteOrderMark) {
        TLineReader Lines(Text);
        TLine Line;
        int Bad = 0;
        while (Lines.Next(Line))
            if (!IsValidUtf8(Line.Text)) {
                Bad = Line.Number;
                break;
            }
        FParser.Fail(Bad, "the text is not valid UTF-8");
    }
    // A REGEDIT4 file in the ANSI code page: read it again as Windows-1252 text (the conversion leaves
    // line ends as they were).
    FFile.FEncoding = TRegFileEncoding::reAnsi;
    return KeepText(Cp1252ToUtf8(Text));
}

void TRegFileReader::DecodeStringBytes(const std::string& Raw, std::pmr::string& Result) {
    std::size_t Length = 0;
    if (FFile.FFormat == TRegFileFormat::rfVersion5) {
        if (Utf16LeToUtf8Length(Raw, Length)) {
            Result.resize(Length);
            Utf16LeToUtf8(Raw, Result.data());
        } else {
            Result.assign(Raw);
        }
        return;
    }
    if (FFile.FEncoding == TRegFileEncoding::reUtf8 && IsValidUtf8(Raw))
        Result.assign(Raw);
    else
        Result.assign(Cp1252ToUtf8(Raw));
}

// A key's values grew by doubling; the spare room (about a fifth of a large file's memory) is given
// back when its lines end.
void TRegFileReader::LeaveKey() {
    if (FCurrent)
        FCurrent->Values.shrink_to_fit();
}

void TRegFileReader::ReadKey(std::string_view Body, int Line) {
    if (Body.back() != ']')
        FParser.Fail(Line, "a key line does not end with \"]\"");
    std::string_view Path = Body.substr(1, Body.size() - 2);
    const bool Delete = !Path.empty() && Path.front() == '-';
    if (Delete)
        Path.remove_prefix(1);
    std::string_view Root = Path.substr(0, Path.find('\\'));
    if (std::none_of(std::begin(KnownRoots), std::end(KnownRoots),
                     [&](std::string_view Known) { return SameTextFolded(Known, Root); }))
        FParser.Fail(Line, "\"" + std::string(Root) + "\" is not a registry root key");
    if (Path.find("\\\\") != std::string_view::npos || Path.back() == '\\')
        FParser.Fail(Line, "a key name is empty");
    LeaveKey();
    if (Delete) {
        FFile.DeleteKey(Path);
        FCurrent = nullptr;
        FInDeletedKey = true;
        FPendingComments.clear();
        return;
    }
    bool Created;
    FCurrent = &FFile.CreateKeyAt(Path, Created, true);
    FCurrent->Comments += FPendingComments;
    FPendingComments.clear();
    FInDeletedKey = false;
}

void TRegFileReader::ReadDword(TLineReader& Lines, int Line, std::string_view Data, TRegFileValue& Value) {
    std::string_view Digits = TrimRight(Data.substr(6));
    std::size_t Comment = Digits.find(';');
    if (Comment != std::string_view::npos)
        Digits = TrimRight(Digits.substr(0, Comment));
    if (Digits.empty() || Digits.size() > 8 ||
        std::any_of(Digits.begin(), Digits.end(), [](char C) { return HexDigit(C) < 0; }))
        FParser.Fail(Line, "a dword value needs one to eight hexadecimal digits");
    // Registry editors write all eight digits; fewer where the file stops are what is left of them.
    if (Lines.AtCutEnd() && Digits.size() < 8)
        FParser.Fail(Line, "the file ends inside a dword value: it is cut off");
    std::uint32_t Number = 0;
    for (char C : Digits)
        Number = Number * 16 + static_cast<std::uint32_t>(HexDigit(C));
    Value.Type = REG_DWORD;
    for (int Shift = 0; Shift < 32; Shift += 8)
        Value.Data += static_cast<char>((Number >> Shift) & 0xFF);
}

void TRegFileReader::ReadHex(TLineReader& Lines, TLine& Line, std::string_view Data, TRegFileValue& Value) {
    std::size_t At = 3;
    Value.Type = REG_BINARY;
    if (At < Data.size() && Data[At] == '(') {
        std::size_t Close = Data.find(')', At);
        std::string_view Digits = Close == std::string_view::npos ? "" : Data.substr(At + 1, Close - At - 1);
        if (Digits.empty() || Digits.size() > 8 ||
            std::any_of(Digits.begin(), Digits.end(), [](char C) { return HexDigit(C) < 0; }))
            FParser.Fail(Line.Number, "a hex(type) value needs a hexadecimal type number");
        DWORD Type = 0;
        for (char C : Digits)
            Type = Type * 16 + static_cast<DWORD>(HexDigit(C));
        Value.Type = Type;
        At = Close + 1;
    }
    if (At >= Data.size() || Data[At] != ':')
        FParser.Fail(Line.Number, "hexadecimal data must follow \"hex:\"");
    // Gather the list across continued lines, each ended by a backslash.
    FList.clear();
    std::string_view Part = TrimRight(Data.substr(At + 1));
    while (!Part.empty() && Part.back() == '\\') {
        FList.append(Part.substr(0, Part.size() - 1));
        const int Continued = Line.Number;
        if (!Lines.Next(Line))
            FParser.Fail(Continued,
                         "the file ends where a value is continued on the next line: it is cut off");
        Part = Trim(Line.Text);
    }
    std::size_t Comment = Part.find(';');
    if (Comment != std::string_view::npos)
        Part = TrimRight(Part.substr(0, Comment));
    FList.append(Part);
    FParser.HexBytes(FList, Line.Number, FRaw);
    if (Lines.AtCutEnd() && !LooksWhole(FList, FRaw, Value.Type, FFile.FFormat))
        FParser.Fail(Line.Number, "the file ends inside a hexadecimal list: it is cut off");
    if (IsStringType(Value.Type))
        DecodeStringBytes(FRaw, Value.Data);
    else
        Value.Data.assign(FRaw);
}

// A value on a last line without its line end may be all that is left of a longer one (a copy or a
// disk that stopped half-way): such a line is taken only in a form a registry editor could have ended
// it with.
void TRegFileReader::ReadData(TLineReader& Lines, TLine& Line, std::string_view Data, TRegFileValue& Value,
                              bool& Delete) {
    Delete = false;
    if (!Data.empty() && Data.front() == '-') {
        FParser.ExpectEnd(Data.substr(1), Line.Number);
        Delete = true;
    } else if (!Data.empty() && Data.front() == '"') {
        std::size_t End = 0;
        Value.Type = REG_SZ;
        FParser.Quoted(Data, End, Line.Number, Value.Data);
        Value.Data += '\0';
        FParser.ExpectEnd(Data.substr(End), Line.Number);
    } else if (StartsWithNoCase(Data, "dword:")) {
        ReadDword(Lines, Line.Number, Data, Value);
    } else if (StartsWithNoCase(Data, "hex")) {
        ReadHex(Lines, Line, Data, Value);
    } else {
        FParser.Fail(Line.Number, "the data of a value is not a quoted text, dword:, hex: or -");
    }
}

// A value entry: "name"=data or @=data, the data perhaps continued on following lines.
void TRegFileReader::ReadValue(TLineReader& Lines, TLine& Line) {
    const TLine FirstLine = Line;
    std::string_view Entry = TrimLeft(Line.Text);
    std::size_t Pos = 0;
    TRegFileValue Value(FAllocator);
    if (Entry.front() == '@')
        Pos = 1;
    else if (Entry.front() == '"')
        FParser.Quoted(Entry, Pos, Line.Number, Value.Name);
    else
        FParser.Fail(Line.Number, "a line is neither a key, a value nor a comment");
    while (Pos < Entry.size() && IsBlank(Entry[Pos]))
        ++Pos;
    if (Pos >= Entry.size() || Entry[Pos] != '=')
        FParser.Fail(Line.Number, "a value name is not followed by \"=\"");
    ++Pos;
    while (Pos < Entry.size() && IsBlank(Entry[Pos]))
        ++Pos;
    bool Delete = false;
    ReadData(Lines, Line, Entry.substr(Pos), Value, Delete);

    if (!FCurrent) {
        // Values of a deleted key have nowhere to go, as when the registry editor imports them.
        if (FInDeletedKey)
            return;
        FParser.Fail(Line.Number, "a value comes before any key");
    }
    if (Delete) {
        FFile.DeleteValue(*FCurrent, Value.Name);
        FPendingComments.clear();
        return;
    }
    // From the start of its first line to the end of its last, line ends within included.
    Value.Source =
        std::string_view(FirstLine.Text.data(), static_cast<std::size_t>(Line.Text.data() + Line.Text.size() -
                                                                         FirstLine.Text.data()));
    Value.Comments = std::move(FPendingComments);
    FPendingComments.clear();
    if (TRegFileValue* Existing = FCurrent->FindValue(Value.Name))
        *Existing = std::move(Value);
    else
        FCurrent->Values.push_back(std::move(Value));
}

void TRegFileReader::ReadLines(std::string_view Text) {
    TLineReader Lines(Text);
    TLine Line;
    Lines.Next(Line); // the header, read before
    // Sought once in the whole text; a line holds it when it reaches that far.
    const char* FirstZero = static_cast<const char*>(std::memchr(Text.data(), '\0', Text.size()));
    while (Lines.Next(Line)) {
        if (FirstZero && Line.Text.data() + Line.Text.size() > FirstZero)
            FParser.Fail(Line.Number, "a line holds a zero character");
        std::string_view Body = Trim(Line.Text);
        if (Body.empty())
            continue;
        if (Body.front() == ';') {
            FPendingComments.append(Line.Text);
            FPendingComments += '\n';
        } else if (Body.front() == '[') {
            ReadKey(Body, Line.Number);
        } else {
            ReadValue(Lines, Line);
        }
    }
    LeaveKey();
    FFile.FTrailingComments = std::move(FPendingComments);
}

void TRegFileReader::Read(std::string_view Bytes, TByteBuffer* Owner) {
    // The text and the keys built from it are foreseen from the file's size, so that they land in one
    // block: the text is at most the file's size, and the keys take about twice that.
    FMemory.Expect(Bytes.size() * 3 + 4096);
    bool Utf16 = false;
    std::string_view Text = Decode(Bytes, Utf16);
    if (Owner) {
        Bytes = {};
        Owner->Release();
    }
    ReadHeader(Text);
    Text = Checked(Text, Utf16);
    FFile.FText = Text;
    ReadLines(Text);
}

TRegFile TRegFile::ParseBytes(std::string_view Bytes, TByteBuffer* Owner, const std::string& FileName) {
    TRegFile File;
    TRegFileReader(File, FileName).Read(Bytes, Owner);
    return File;
}

TRegFileKey* TRegFile::FindKey(std::string_view Path) {
    auto It = FIndex.find(FoldRegistryName(Path));
    return It == FIndex.end() ? nullptr : It->second;
}

bool TRegFile::KeyExists(std::string_view Path) const {
    return FoldedKeyExists(FoldRegistryName(Path));
}

bool TRegFile::FoldedKeyExists(std::string_view Folded) const {
    return FIndex.count(Folded) != 0 || FPrefixes.count(Folded) != 0;
}

void TRegFile::AddPrefixes(std::string_view Folded) {
    for (std::size_t Pos = Folded.find('\\'); Pos != std::string_view::npos; Pos = Folded.find('\\', Pos + 1))
        if (!FPrefixes.emplace(Folded.substr(0, Pos)).second)
            break; // its own ancestors were added with it
}

TRegFileKey& TRegFile::CreateKey(std::string_view Path, bool& Created) {
    return CreateKeyAt(Path, Created, false);
}

TRegFileKey& TRegFile::CreateKeyAt(std::string_view Path, bool& Created, bool Append) {
    std::string Folded = FoldRegistryName(Path);
    auto It = FIndex.find(Folded);
    if (It != FIndex.end()) {
        Created = false;
        return *It->second;
    }
    CheckWritable(Path, "The key name", TNameForm::nfBare);
    if (FEncoding == TRegFileEncoding::reAnsi) {
        std::string Probe;
        if (!Utf8ToCp1252(Path, Probe))
            throw ERegistryException("The key name \"" + std::string(Path) +
                                     "\" cannot be written in the registry file's Windows-1252 code page");
    }
    Created = !FoldedKeyExists(Folded);
    auto Key = std::make_unique<TRegFileKey>(TRegAllocator(FMemory.get()));
    Key->Path.assign(Path);
    Key->Folded.assign(Folded);
    TRegFileKey* Result = Key.get();

    // Place a new key after the last key of its nearest present ancestor's subtree, as an export
    // would list it; keys read from a file keep their order.
    std::size_t InsertAt = FKeys.size();
    if (!Append && !FKeys.empty()) {
        std::string Ancestor = Folded;
        while (true) {
            std::size_t Cut = Ancestor.rfind('\\');
            if (Cut == std::string::npos)
                break;
            Ancestor.resize(Cut);
            if (FIndex.count(Ancestor) == 0 && FPrefixes.count(Ancestor) == 0)
                continue;
            std::string Below = Ancestor + '\\';
            for (std::size_t I = FKeys.size(); I-- > 0;) {
                std::string_view Other = FKeys[I]->Folded;
                if (Other == Ancestor || Other.compare(0, Below.size(), Below) == 0) {
                    InsertAt = I + 1;
                    break;
                }
            }
            break;
        }
    }
    FKeys.insert(FKeys.begin() + static_cast<std::ptrdiff_t>(InsertAt), std::move(Key));
    FIndex.emplace(Result->Folded, Result);
    AddPrefixes(Result->Folded);
    return *Result;
}

bool TRegFile::DeleteKey(std::string_view Path) {
    if (!KeyExists(Path))
        return false;
    // The parents of the key outlive it even when only the key itself made them exist, as in the
    // registry, where creating a key creates its parents. So write the implied ones down first.
    for (std::size_t Cut = Path.find('\\'); Cut != std::string_view::npos; Cut = Path.find('\\', Cut + 1)) {
        std::string_view Ancestor = Path.substr(0, Cut);
        if (Ancestor.find('\\') == std::string_view::npos)
            continue; // the root itself always exists
        if (!FindKey(Ancestor)) {
            bool Created;
            CreateKeyAt(Ancestor, Created, false);
        }
    }
    std::string Folded = FoldRegistryName(Path);
    std::string Below = Folded + '\\';
    std::size_t Before = FKeys.size();
    std::erase_if(FKeys, [&](const std::unique_ptr<TRegFileKey>& Key) {
        std::string_view Other = Key->Folded;
        return Other == Folded || Other.compare(0, Below.size(), Below) == 0;
    });
    if (FKeys.size() == Before)
        return false;
    RebuildIndex();
    return true;
}

void TRegFile::RebuildIndex() {
    FIndex.clear();
    FPrefixes.clear();
    for (const auto& Key : FKeys) {
        std::string_view Folded = Key->Folded;
        FIndex.emplace(Folded, Key.get());
        AddPrefixes(Folded);
    }
}

std::vector<std::string> TRegFile::SubKeyNames(std::string_view Path) const {
    std::string Below = FoldRegistryName(Path) + '\\';
    std::vector<std::string> Names;
    std::unordered_set<std::string> Seen;
    for (const auto& Key : FKeys) {
        if (Key->Folded.size() <= Below.size())
            continue;
        std::string_view Folded = Key->Folded;
        if (Folded.compare(0, Below.size(), Below) != 0)
            continue;
        std::size_t End = Folded.find('\\', Below.size());
        std::size_t Length = (End == std::string_view::npos ? Folded.size() : End) - Below.size();
        // Folding keeps byte lengths for ASCII only, so cut the written name by its own separators.
        std::string_view Written = Key->Path;
        std::size_t Depth = static_cast<std::size_t>(std::count(Below.begin(), Below.end(), '\\'));
        std::size_t Start = 0;
        for (std::size_t I = 0; I < Depth; ++I)
            Start = Written.find('\\', Start) + 1;
        std::size_t Stop = Written.find('\\', Start);
        std::string Name(Written.substr(Start, Stop == std::string_view::npos ? Written.npos : Stop - Start));
        if (Seen.insert(std::string(Folded.substr(Below.size(), Length))).second)
            Names.push_back(std::move(Name));
    }
    return Names;
}

void TRegFile::SetValue(TRegFileKey& Key, std::string_view Name, DWORD Type, std::string Data) {
    CheckWritable(Name, "The value name", TNameForm::nfQuoted);
    if (FEncoding == TRegFileEncoding::reAnsi) {
        std::string Probe;
        if (!Utf8ToCp1252(Name, Probe) || (IsStringType(Type) && !Utf8ToCp1252(Data, Probe)))
            throw ERegistryException("The value \"" + std::string(Name) +
                                     "\" cannot be written in the registry file's Windows-1252 code page");
    }
    TRegFileValue* Value = Key.FindValue(Name);
    if (!Value) {
        Key.Values.emplace_back();
        Value = &Key.Values.back();
        Value->Name.assign(Name);
    }
    Value->Type = Type;
    Value->Data.assign(Data);
    Value->Source = {};
}

bool TRegFile::DeleteValue(TRegFileKey& Key, std::string_view Name) {
    TRegFileValue* Value = Key.FindValue(Name);
    if (!Value)
        return false;
    Key.Values.erase(Key.Values.begin() + (Value - Key.Values.data()));
    return true;
}

void TRegFile::AppendValueText(std::string& Out, const TRegFileValue& Value) const {
    std::string_view LineEnd = FCrlf ? "\r\n" : "\n";
    std::size_t LineStart = Out.size();
    if (Value.Name.empty()) {
        Out += '@';
    } else {
        Out += '"';
        AppendEscaped(Out, Value.Name);
        Out += '"';
    }
    Out += '=';

    std::string_view Data = Value.Data;
    if (Value.Type == REG_SZ && !Data.empty() && Data.back() == '\0' &&
        Data.find_first_of(std::string_view("\r\n\0", 3)) == Data.size() - 1) {
        Out += '"';
        AppendEscaped(Out, Data.substr(0, Data.size() - 1));
        Out += '"';
        return;
    }
    if (Value.Type == REG_DWORD && Data.size() == 4) {
        std::uint32_t Number = 0;
        for (int I = 3; I >= 0; --I)
            Number = Number << 8 | static_cast<unsigned char>(Data[static_cast<std::size_t>(I)]);
        char Text[16];
        std::snprintf(Text, sizeof Text, "dword:%08x", Number);
        Out += Text;
        return;
    }

    std::string Raw;
    if (IsStringType(Value.Type)) {
        if (FFormat == TRegFileFormat::rfVersion5)
            Raw = Utf8ToUtf16Le(Data);
        else if (FEncoding == TRegFileEncoding::reAnsi)
            Utf8ToCp1252(Data, Raw); // checked when the value was set
        else
            Raw.assign(Data);
    } else {
        Raw.assign(Data);
    }
    if (Value.Type == REG_BINARY) {
        Out += "hex:";
    } else {
        char Text[24];
        std::snprintf(Text, sizeof Text, "hex(%x):", static_cast<unsigned>(Value.Type));
        Out += Text;
    }
    // Wrap the byte list as the registry editor does, keeping lines within 80 columns.
    static constexpr char Digits[] = "0123456789abcdef";
    for (std::size_t I = 0; I < Raw.size(); ++I) {
        bool Last = I + 1 == Raw.size();
        if (Out.size() - LineStart + (Last ? 2 : 3) > 79) {
            Out += '\\';
            Out += LineEnd;
            LineStart = Out.size();
            Out += "  ";
        }
        unsigned char B = static_cast<unsigned char>(Raw[I]);
        Out += Digits[B >> 4];
        Out += Digits[B & 15];
        if (!Last)
            Out += ',';
    }
}

std::string TRegFile::Serialize() const {
    std::string_view LineEnd = FCrlf ? "\r\n" : "\n";
    std::string Out;
    std::size_t Estimate = 64;
    for (const auto& Key : FKeys) {
        Estimate += Key->Path.size() + Key->Comments.size() + 8;
        for (const TRegFileValue& Value : Key->Values)
            Estimate +=
                Value.Source.size() + Value.Comments.size() + Value.Data.size() * 3 + Value.Name.size() + 16;
    }
    Out.reserve(Estimate);
    Out += FFormat == TRegFileFormat::rfVersion5 ? HeaderVersion5 : HeaderRegedit4;
    Out += LineEnd;
    Out += LineEnd;
    for (const auto& Key : FKeys) {
        AppendWithLineEnds(Out, Key->Comments, LineEnd);
        Out += '[';
        Out += Key->Path;
        Out += ']';
        Out += LineEnd;
        for (const TRegFileValue& Value : Key->Values) {
            AppendWithLineEnds(Out, Value.Comments, LineEnd);
            if (Value.Source.empty())
                AppendValueText(Out, Value);
            else
                AppendWithLineEnds(Out, Value.Source, LineEnd);
            Out += LineEnd;
        }
        Out += LineEnd;
    }
    AppendWithLineEnds(Out, FTrailingComments, LineEnd);

    switch (FEncoding) {
    case TRegFileEncoding::reUtf16Le:
        return (FByteOrderMark ? std::string("\xFF\xFE") : std::string()) + Utf8ToUtf16Le(Out);
    case TRegFileEncoding::reAnsi: {
        std::string Bytes;
        if (!Utf8ToCp1252(Out, Bytes))
            throw ERegistryException(
                "The registry file's text cannot be written in the Windows-1252 code page");
        // A REGEDIT4 file is read as UTF-8 whenever it is valid UTF-8. Should the Windows-1252 bytes
        // happen to be (once an entry that made them invalid is gone), write UTF-8 instead, so that
        // the next reading sees the same characters.
        if (IsValidUtf8(Bytes) && Bytes.size() != Out.size())
            return Out;
        return Bytes;
    }
    case TRegFileEncoding::reUtf8:
        break;
    }
    return FByteOrderMark ? "\xEF\xBB\xBF" + Out : Out;
}

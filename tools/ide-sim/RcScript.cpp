#include "tools/ide-sim/RcScript.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"
#include "tools/ide-sim/ByteBuffer.h"

#include <cctype>
#include <functional>
#include <optional>

namespace {

const std::map<std::string, std::string>& BuiltinDefines() {
    static const std::map<std::string, std::string> Defines = {
        {"VS_FILE_INFO", "16"},
        {"VS_VERSION_INFO", "1"},
        {"VS_USER_DEFINED", "100"},
        {"VS_FFI_SIGNATURE", "0xFEEF04BD"},
        {"VS_FFI_STRUCVERSION", "0x00010000"},
        {"VS_FFI_FILEFLAGSMASK", "0x0000003F"},
        {"VS_FF_DEBUG", "0x00000001"},
        {"VS_FF_PRERELEASE", "0x00000002"},
        {"VS_FF_PATCHED", "0x00000004"},
        {"VS_FF_PRIVATEBUILD", "0x00000008"},
        {"VS_FF_INFOINFERRED", "0x00000010"},
        {"VS_FF_SPECIALBUILD", "0x00000020"},
        {"VOS_UNKNOWN", "0x00000000"},
        {"VOS_DOS", "0x00010000"},
        {"VOS_OS216", "0x00020000"},
        {"VOS_OS232", "0x00030000"},
        {"VOS_NT", "0x00040000"},
        {"VOS__BASE", "0x00000000"},
        {"VOS__WINDOWS16", "0x00000001"},
        {"VOS__PM16", "0x00000002"},
        {"VOS__PM32", "0x00000003"},
        {"VOS__WINDOWS32", "0x00000004"},
        {"VOS_DOS_WINDOWS16", "0x00010001"},
        {"VOS_DOS_WINDOWS32", "0x00010004"},
        {"VOS_NT_WINDOWS32", "0x00040004"},
        {"VFT_UNKNOWN", "0x00000000"},
        {"VFT_APP", "0x00000001"},
        {"VFT_DLL", "0x00000002"},
        {"VFT_DRV", "0x00000003"},
        {"VFT_FONT", "0x00000004"},
        {"VFT_VXD", "0x00000005"},
        {"VFT_STATIC_LIB", "0x00000007"},
        {"VFT2_UNKNOWN", "0x00000000"},
        {"LANG_NEUTRAL", "0x00"},
        {"LANG_ENGLISH", "0x09"},
        {"LANG_FRENCH", "0x0c"},
        {"LANG_GERMAN", "0x07"},
        {"LANG_SWEDISH", "0x1d"},
        {"SUBLANG_NEUTRAL", "0x00"},
        {"SUBLANG_DEFAULT", "0x01"},
        {"SUBLANG_ENGLISH_US", "0x01"},
        {"SUBLANG_FRENCH", "0x01"},
        {"SUBLANG_GERMAN", "0x01"},
    };
    return Defines;
}

enum class TTokenKind { tkIdent, tkNumber, tkString, tkPunct, tkEnd };

struct TToken {
    TTokenKind Kind = TTokenKind::tkEnd;
    std::string Text; // identifier, punctuation, or the string's decoded UTF-8 text
    std::uint32_t Number = 0;
    bool Long = false; // number with an L suffix
    bool Wide = false; // L"..." string
    std::string File;
    int Line = 0;
};

bool IsIdentStart(char C) {
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}
bool IsIdentPart(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.';
}

std::string Upper(std::string Text) {
    for (char& C : Text)
        C = char(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

// Turns the script and its includes into tokens, applying the preprocessor on the way.
class TPreprocessor {
public:
    TPreprocessor(const TRcOptions& Options) : FOptions(Options), FDefines(BuiltinDefines()) {
        for (const auto& [Name, Value] : Options.Defines)
            FDefines[Name] = Value;
    }

    void Run(const std::string& Path, int Depth) {
        if (Depth > 16)
            throw ERcError(Path, 0, "Includes nested too deeply");
        std::vector<std::string> Lines;
        try {
            Lines = SplitLines(AnsiToUtf8(ReadFileBytes(Path))); // 8-bit text in the IDE's code page
        } catch (const EOSError& Error) {
            throw ERcError(Path, 0, std::string("Cannot open file: ") + Error.what());
        }
        struct TCondition {
            bool Active;
            bool ParentActive;
            bool SeenElse;
        };
        std::vector<TCondition> Conditions;
        bool InComment = false;
        for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
            const int LineNo = int(Index) + 1;
            const bool Active = Conditions.empty() || Conditions.back().Active;
            std::string Line = StripComments(Lines[Index], InComment);
            std::size_t First = Line.find_first_not_of(" \t");
            if (First != std::string::npos && Line[First] == '#') {
                std::string Directive, Rest;
                SplitDirective(Line.substr(First + 1), Directive, Rest);
                if (Directive == "ifdef" || Directive == "ifndef") {
                    const bool Defined = FDefines.count(FirstWord(Rest)) != 0;
                    const bool Holds = Directive == "ifdef" ? Defined : !Defined;
                    Conditions.push_back({Active && Holds, Active, false});
                } else if (Directive == "else") {
                    if (Conditions.empty() || Conditions.back().SeenElse)
                        throw ERcError(Path, LineNo, "#else without #ifdef");
                    TCondition& Top = Conditions.back();
                    Top.Active = Top.ParentActive && !Top.Active;
                    Top.SeenElse = true;
                } else if (Directive == "endif") {
                    if (Conditions.empty())
                        throw ERcError(Path, LineNo, "#endif without #ifdef");
                    Conditions.pop_back();
                } else if (!Active) {
                    continue;
                } else if (Directive == "define") {
                    const std::string Name = FirstWord(Rest);
                    if (Name.empty())
                        throw ERcError(Path, LineNo, "Macro name expected");
                    std::string Value = Rest.substr(Rest.find(Name) + Name.size());
                    const std::size_t Start = Value.find_first_not_of(" \t");
                    FDefines[Name] = Start == std::string::npos ? "" : Value.substr(Start);
                } else if (Directive == "undef") {
                    FDefines.erase(FirstWord(Rest));
                } else if (Directive == "include") {
                    Include(Path, LineNo, Rest, Depth);
                } else if (Directive != "pragma") {
                    throw ERcError(Path, LineNo, "Unknown preprocessor directive '#" + Directive + "'");
                }
                continue;
            }
            if (Active)
                Tokenize(Line, Path, LineNo, 0);
        }
        if (!Conditions.empty())
            throw ERcError(Path, int(Lines.size()), "#ifdef without #endif");
    }

    std::vector<TToken>& Tokens() { return FTokens; }

private:
    static std::string StripComments(const std::string& Line, bool& InComment) {
        std::string Result;
        bool InString = false;
        for (std::size_t I = 0; I < Line.size(); ++I) {
            if (InComment) {
                if (Line.compare(I, 2, "*/") == 0) {
                    InComment = false;
                    ++I;
                    Result += ' ';
                }
                continue;
            }
            if (InString) {
                Result += Line[I];
                if (Line[I] == '\\' && I + 1 < Line.size())
                    Result += Line[++I];
                else if (Line[I] == '"')
                    InString = false;
                continue;
            }
            if (Line[I] == '"')
                InString = true;
            else if (Line.compare(I, 2, "//") == 0)
                break;
            else if (Line.compare(I, 2, "/*") == 0) {
                InComment = true;
                ++I;
                continue;
            }
            Result += Line[I];
        }
        return Result;
    }

    static void SplitDirective(const std::string& Text, std::string& Directive, std::string& Rest) {
        std::size_t I = Text.find_first_not_of(" \t");
        if (I == std::string::npos)
            I = Text.size();
        std::size_t End = I;
        while (End < Text.size() && std::isalpha(static_cast<unsigned char>(Text[End])))
            ++End;
        Directive = Text.substr(I, End - I);
        Rest = Text.substr(End);
    }

    static std::string FirstWord(const std::string& Text) {
        std::size_t I = Text.find_first_not_of(" \t");
        if (I == std::string::npos)
            return "";
        std::size_t End = I;
        while (End < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[End])) || Text[End] == '_'))
            ++End;
        return Text.substr(I, End - I);
    }

    void Include(const std::string& From, int LineNo, const std::string& Rest, int Depth) {
        const std::size_t Open = Rest.find_first_of("\"<");
        const char Close = Open != std::string::npos && Rest[Open] == '<' ? '>' : '"';
        const std::size_t End = Open == std::string::npos ? std::string::npos : Rest.find(Close, Open + 1);
        if (End == std::string::npos)
            throw ERcError(From, LineNo, "File name expected after #include");
        const std::string Name = Rest.substr(Open + 1, End - Open - 1);
        std::vector<std::string> Folders{ExtractFilePath(From)};
        Folders.insert(Folders.end(), FOptions.IncludeFolders.begin(), FOptions.IncludeFolders.end());
        for (const std::string& Folder : Folders) {
            const std::string Candidate = Folder.empty() ? Name : IncludeTrailingPathDelimiter(Folder) + Name;
            if (FileExists(Candidate)) {
                Run(Candidate, Depth + 1);
                return;
            }
        }
        if (Close == '"')
            throw ERcError(From, LineNo, "Cannot open include file '" + Name + "'");
        // A system header: its constants are predefined.
    }

    void Tokenize(const std::string& Line, const std::string& File, int LineNo, int MacroDepth) {
        std::size_t I = 0;
        while (I < Line.size()) {
            const char C = Line[I];
            if (C == ' ' || C == '\t' || C == '\r') {
                ++I;
                continue;
            }
            TToken Token;
            Token.File = File;
            Token.Line = LineNo;
            if ((C == 'L' || C == 'l') && I + 1 < Line.size() && Line[I + 1] == '"') {
                Token.Wide = true;
                ++I;
            }
            if (Line[I] == '"') {
                Token.Kind = TTokenKind::tkString;
                I = ReadString(Line, I + 1, Token.Text, File, LineNo);
            } else if (std::isdigit(static_cast<unsigned char>(C))) {
                std::size_t End = I;
                while (End < Line.size() && std::isalnum(static_cast<unsigned char>(Line[End])))
                    ++End;
                std::string Digits = Line.substr(I, End - I);
                if (!Digits.empty() && (Digits.back() == 'L' || Digits.back() == 'l')) {
                    Token.Long = true;
                    Digits.pop_back();
                }
                std::size_t Used = 0;
                unsigned long Value = 0;
                try {
                    Value = std::stoul(Digits, &Used, 0);
                } catch (const std::exception&) {
                    Used = 0;
                }
                if (Used != Digits.size() || Value > 0xFFFFFFFFul)
                    throw ERcError(File, LineNo, "Invalid number '" + Line.substr(I, End - I) + "'");
                Token.Kind = TTokenKind::tkNumber;
                Token.Number = std::uint32_t(Value);
                I = End;
            } else if (IsIdentStart(C)) {
                std::size_t End = I;
                while (End < Line.size() && IsIdentPart(Line[End]))
                    ++End;
                Token.Kind = TTokenKind::tkIdent;
                Token.Text = Line.substr(I, End - I);
                I = End;
                auto Macro = FDefines.find(Token.Text);
                if (Macro != FDefines.end()) {
                    if (MacroDepth > 16)
                        throw ERcError(File, LineNo, "Macro '" + Token.Text + "' expands without end");
                    Tokenize(Macro->second, File, LineNo, MacroDepth + 1);
                    continue;
                }
            } else if (std::string_view(",{}()|+-").find(C) != std::string_view::npos) {
                Token.Kind = TTokenKind::tkPunct;
                Token.Text = std::string(1, C);
                ++I;
            } else {
                throw ERcError(File, LineNo, std::string("Unexpected character '") + C + "'");
            }
            FTokens.push_back(std::move(Token));
        }
    }

    // Reads a string body from Pos (after the opening quote); returns the position after the close.
    // "" stands for one quote; the C escapes \0 \n \r \t \\ \" \xHH and octal are understood.
    static std::size_t ReadString(const std::string& Line, std::size_t Pos, std::string& Out,
                                  const std::string& File, int LineNo) {
        while (Pos < Line.size()) {
            const char C = Line[Pos];
            if (C == '"') {
                if (Pos + 1 < Line.size() && Line[Pos + 1] == '"') {
                    Out += '"';
                    Pos += 2;
                    continue;
                }
                return Pos + 1;
            }
            if (C != '\\' || Pos + 1 >= Line.size()) {
                Out += C;
                ++Pos;
                continue;
            }
            const char E = Line[Pos + 1];
            Pos += 2;
            switch (E) {
            case 'n':
                Out += '\n';
                break;
            case 'r':
                Out += '\r';
                break;
            case 't':
                Out += '\t';
                break;
            case 'a':
                Out += '\a';
                break;
            case 'x': {
                unsigned Value = 0;
                int Digits = 0;
                while (Pos < Line.size() && Digits < 4 &&
                       std::isxdigit(static_cast<unsigned char>(Line[Pos]))) {
                    Value = Value * 16 + unsigned(std::stoi(std::string(1, Line[Pos]), nullptr, 16));
                    ++Pos;
                    ++Digits;
                }
                AppendUtf8(Out, Value);
                break;
            }
            default:
                if (E >= '0' && E <= '7') {
                    unsigned Value = unsigned(E - '0');
                    for (int Digits = 1;
                         Digits < 3 && Pos < Line.size() && Line[Pos] >= '0' && Line[Pos] <= '7'; ++Digits)
                        Value = Value * 8 + unsigned(Line[Pos++] - '0');
                    if (Value == 0)
                        Out += '\0';
                    else
                        AppendUtf8(Out, Value);
                } else {
                    Out += E; // \\ and \" and anything else stand for the character itself
                }
            }
        }
        throw ERcError(File, LineNo, "Unterminated string");
    }

    const TRcOptions& FOptions;
    std::map<std::string, std::string> FDefines;
    std::vector<TToken> FTokens;
};

// Parses the token stream into resources.
class TParser {
public:
    TParser(std::vector<TToken>& Tokens, const TRcOptions& Options, std::string ScriptPath)
        : FTokens(Tokens), FLanguage(Options.Language), FScriptPath(std::move(ScriptPath)) {}

    std::vector<TResource> Run() {
        while (!AtEnd()) {
            const TToken& First = Peek();
            if (First.Kind == TTokenKind::tkIdent && Upper(First.Text) == "LANGUAGE") {
                Next();
                const std::uint32_t Primary = Expression();
                Expect(",");
                const std::uint32_t Sub = Expression();
                FLanguage = std::uint16_t(Primary | Sub << 10);
                continue;
            }
            Statement();
        }
        return std::move(FResources);
    }

private:
    bool AtEnd() const { return FPos >= FTokens.size(); }
    const TToken& Peek() const {
        if (AtEnd())
            throw ERcError(LastFile(), LastLine(), "Unexpected end of file");
        return FTokens[FPos];
    }
    const TToken& Next() {
        const TToken& Token = Peek();
        ++FPos;
        return Token;
    }
    std::string LastFile() const { return FTokens.empty() ? FScriptPath : FTokens.back().File; }
    int LastLine() const { return FTokens.empty() ? 0 : FTokens.back().Line; }
    [[noreturn]] void Fail(const TToken& At, const std::string& Message) const {
        throw ERcError(At.File, At.Line, Message);
    }
    bool IsPunct(const char* Text) const {
        return !AtEnd() && Peek().Kind == TTokenKind::tkPunct && Peek().Text == Text;
    }
    bool IsWord(const char* Word) const {
        return !AtEnd() && Peek().Kind == TTokenKind::tkIdent && Upper(Peek().Text) == Word;
    }
    void Expect(const char* Punct) {
        const TToken& Token = Next();
        if (Token.Kind != TTokenKind::tkPunct || Token.Text != Punct)
            Fail(Token, std::string("Expecting '") + Punct + "'");
    }
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }
    void ExpectBegin() {
        if (!IsBegin())
            Fail(Peek(), "Expecting BEGIN");
        Next();
    }

    std::uint32_t Term() {
        const TToken& Token = Next();
        if (Token.Kind == TTokenKind::tkNumber)
            return Token.Number;
        if (Token.Kind == TTokenKind::tkPunct && Token.Text == "(") {
            const std::uint32_t Value = Expression();
            Expect(")");
            return Value;
        }
        if (Token.Kind == TTokenKind::tkPunct && Token.Text == "-")
            return 0u - Term();
        if (Token.Kind == TTokenKind::tkIdent)
            Fail(Token, "Undefined symbol '" + Token.Text + "'");
        Fail(Token, "Expecting a number");
    }

    std::uint32_t Expression() {
        std::uint32_t Value = Term();
        while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
            const std::string Op = Next().Text;
            const std::uint32_t Right = Term();
            Value = Op == "|" ? (Value | Right) : Op == "+" ? Value + Right : Value - Right;
        }
        return Value;
    }

    TResourceId ResourceName(const TToken& Token) {
        if (Token.Kind == TTokenKind::tkNumber) {
            if (Token.Number > 0xFFFF)
                Fail(Token, "Resource id out of range");
            return TResourceId::FromNumber(std::uint16_t(Token.Number));
        }
        if (Token.Kind == TTokenKind::tkIdent || Token.Kind == TTokenKind::tkString)
            return TResourceId::FromText(ResourceNameText(Token.Text));
        Fail(Token, "Expecting resource name or resource type name");
    }

    std::string ReadReferencedFile(const TToken& Token) {
        std::string Name = Token.Text;
        const std::string Path = !Name.empty() && (IsPathDelimiter(Name[0]) || Name.find(':') == 1)
                                     ? Name
                                     : ExtractFilePath(FScriptPath) + Name;
        try {
            return ReadFileBytes(Path);
        } catch (const EOSError&) {
            Fail(Token, "Cannot open file: " + Name);
        }
    }

    void Statement() {
        const TResourceId Name = ResourceName(Next());
        const TToken& TypeToken = Next();
        const std::string Type = TypeToken.Kind == TTokenKind::tkIdent ? Upper(TypeToken.Text) : "";
        // Memory options that may stand between the type and the data are accepted and ignored.
        while (IsWord("PRELOAD") || IsWord("LOADONCALL") || IsWord("FIXED") || IsWord("MOVEABLE") ||
               IsWord("DISCARDABLE") || IsWord("PURE") || IsWord("IMPURE"))
            Next();
        TResource Resource;
        Resource.Name = Name;
        Resource.Language = FLanguage;
        if (Type == "VERSIONINFO") {
            Resource.Type = TResourceId::FromNumber(RT_VERSION_ID);
            Resource.Data = VersionInfo();
        } else if (Type == "RCDATA") {
            Resource.Type = TResourceId::FromNumber(RT_RCDATA_RES);
            Resource.Data = RawData();
        } else if (Type == "BITMAP") {
            Resource.Type = TResourceId::FromNumber(RT_BITMAP_ID);
            const TToken& File = Next();
            if (File.Kind != TTokenKind::tkString && File.Kind != TTokenKind::tkIdent)
                Fail(File, "Expecting file name");
            const std::string Bytes = ReadReferencedFile(File);
            // The resource holds the bitmap without its 14-byte file header.
            if (Bytes.size() < 14 + 40 || Bytes.compare(0, 2, "BM") != 0)
                Fail(File, "Invalid bitmap file: " + File.Text);
            Resource.Data = Bytes.substr(14);
        } else {
            Fail(TypeToken, "Expecting resource type (VERSIONINFO, RCDATA or BITMAP)");
        }
        FResources.push_back(std::move(Resource));
    }

    std::string RawData() {
        if (!IsBegin()) {
            const TToken& File = Next();
            if (File.Kind != TTokenKind::tkString && File.Kind != TTokenKind::tkIdent)
                Fail(File, "Expecting file name or BEGIN");
            return ReadReferencedFile(File);
        }
        Next();
        TByteWriter Out;
        while (!IsEnd()) {
            const TToken& Token = Peek();
            if (Token.Kind == TTokenKind::tkString) {
                Next();
                if (Token.Wide)
                    Out.PutBytes(Utf8ToUtf16Le(Token.Text));
                else {
                    std::string Narrow;
                    Out.PutBytes(Utf8ToCp1252(Token.Text, Narrow) ? Narrow : Token.Text);
                }
            } else {
                const bool Long = Token.Kind == TTokenKind::tkNumber && Token.Long;
                const std::uint32_t Value = Expression();
                if (Long)
                    Out.Put32(Value);
                else
                    Out.Put16(std::uint16_t(Value));
            }
            if (IsPunct(","))
                Next();
        }
        Next();
        return Out.Take();
    }

    void VersionNumbers(std::uint16_t (&Parts)[4]) {
        for (int I = 0; I < 4; ++I) {
            Parts[I] = std::uint16_t(Expression());
            if (I < 3 && !IsPunct(","))
                return;
            if (I < 3)
                Next();
        }
    }

    std::string VersionInfo() {
        TFixedVersionInfo Fixed;
        while (!IsBegin()) {
            const TToken& Field = Next();
            const std::string Word = Field.Kind == TTokenKind::tkIdent ? Upper(Field.Text) : "";
            if (Word == "FILEVERSION")
                VersionNumbers(Fixed.FileVersion);
            else if (Word == "PRODUCTVERSION")
                VersionNumbers(Fixed.ProductVersion);
            else if (Word == "FILEFLAGSMASK")
                Fixed.FileFlagsMask = Expression();
            else if (Word == "FILEFLAGS")
                Fixed.FileFlags = Expression();
            else if (Word == "FILEOS")
                Fixed.FileOS = Expression();
            else if (Word == "FILETYPE")
                Fixed.FileType = Expression();
            else if (Word == "FILESUBTYPE")
                Fixed.FileSubtype = Expression();
            else
                Fail(Field, "Unknown version field '" + Field.Text + "'");
        }
        Next();
        std::vector<TVersionBlock> Blocks;
        while (!IsEnd())
            Blocks.push_back(Block());
        Next();
        return BuildVersionResource(Fixed, Blocks);
    }

    TVersionBlock Block() {
        if (!IsWord("BLOCK"))
            Fail(Peek(), "Expecting BLOCK");
        Next();
        const TToken& Key = Next();
        if (Key.Kind != TTokenKind::tkString)
            Fail(Key, "Expecting block name in quotes");
        TVersionBlock Result;
        Result.Key = Key.Text;
        ExpectBegin();
        while (!IsEnd()) {
            if (IsWord("BLOCK")) {
                Result.Blocks.push_back(Block());
                continue;
            }
            if (!IsWord("VALUE"))
                Fail(Peek(), "Expecting VALUE or BLOCK");
            Next();
            const TToken& ValueKey = Next();
            if (ValueKey.Kind != TTokenKind::tkString)
                Fail(ValueKey, "Expecting value name in quotes");
            TVersionValue Value;
            Value.Key = ValueKey.Text;
            Value.IsText = false;
            while (IsPunct(",")) {
                Next();
                if (!AtEnd() && Peek().Kind == TTokenKind::tkString) {
                    // A string value ends at its first zero: "text\0" is how scripts spell the terminator.
                    const std::string& Text = Next().Text;
                    Value.IsText = true;
                    Value.Text += Text.substr(0, Text.find('\0'));
                } else {
                    Value.Numbers.push_back(std::uint16_t(Expression()));
                }
            }
            Result.Values.push_back(std::move(Value));
        }
        Next();
        return Result;
    }

    std::vector<TToken>& FTokens;
    std::size_t FPos = 0;
    std::uint16_t FLanguage;
    std::string FScriptPath;
    std::vector<TResource> FResources;
};

// One node of the version tree: length, value length, type, key, then value and children, each part
// aligned to four bytes from the start of the resource.
void PutVersionNode(TByteWriter& Out, const std::string& Key, const std::string& Value,
                    std::uint16_t ValueLength, std::uint16_t Type, const std::function<void()>& Children) {
    Out.Align(4);
    const std::size_t Start = Out.Size();
    Out.Put16(0);
    Out.Put16(ValueLength);
    Out.Put16(Type);
    Out.PutBytes(Utf8ToUtf16Le(Key));
    Out.Put16(0);
    Out.Align(4);
    Out.PutBytes(Value);
    if (Children)
        Children();
    Out.Patch16(Start, std::uint16_t(Out.Size() - Start));
}

void PutBlock(TByteWriter& Out, const TVersionBlock& Block) {
    PutVersionNode(Out, Block.Key, "", 0, 1, [&] {
        for (const TVersionValue& Value : Block.Values) {
            if (Value.IsText) {
                const std::string Wide = Utf8ToUtf16Le(Value.Text) + std::string(2, '\0');
                PutVersionNode(Out, Value.Key, Wide, std::uint16_t(Wide.size() / 2), 1, {});
            } else {
                TByteWriter Numbers;
                for (std::uint16_t Number : Value.Numbers)
                    Numbers.Put16(Number);
                PutVersionNode(Out, Value.Key, Numbers.Bytes(), std::uint16_t(Numbers.Size()), 0, {});
            }
        }
        for (const TVersionBlock& Child : Block.Blocks)
            PutBlock(Out, Child);
    });
}

} // namespace

std::string BuildVersionResource(const TFixedVersionInfo& Fixed, const std::vector<TVersionBlock>& Blocks) {
    TByteWriter FixedBytes;
    auto Pair = [](const std::uint16_t(&Parts)[4], int First) {
        return std::uint32_t(Parts[First]) << 16 | Parts[First + 1];
    };
    FixedBytes.Put32(0xFEEF04BD);
    FixedBytes.Put32(0x00010000);
    FixedBytes.Put32(Pair(Fixed.FileVersion, 0));
    FixedBytes.Put32(Pair(Fixed.FileVersion, 2));
    FixedBytes.Put32(Pair(Fixed.ProductVersion, 0));
    FixedBytes.Put32(Pair(Fixed.ProductVersion, 2));
    FixedBytes.Put32(Fixed.FileFlagsMask);
    FixedBytes.Put32(Fixed.FileFlags);
    FixedBytes.Put32(Fixed.FileOS);
    FixedBytes.Put32(Fixed.FileType);
    FixedBytes.Put32(Fixed.FileSubtype);
    FixedBytes.Put32(0); // file date
    FixedBytes.Put32(0);
    TByteWriter Out;
    PutVersionNode(Out, "VS_VERSION_INFO", FixedBytes.Bytes(), std::uint16_t(FixedBytes.Size()), 0, [&] {
        for (const TVersionBlock& Block : Blocks)
            PutBlock(Out, Block);
    });
    return Out.Take();
}

std::vector<TResource> CompileResourceScript(const std::string& ScriptPath, const TRcOptions& Options) {
    TPreprocessor Preprocessor(Options);
    Preprocessor.Run(ScriptPath, 0);
    TParser Parser(Preprocessor.Tokens(), Options, ScriptPath);
    return Parser.Run();
}

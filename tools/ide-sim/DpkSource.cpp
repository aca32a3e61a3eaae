#include "tools/ide-sim/DpkSource.h"

#include "platform/os/Files.h"

#include <cctype>

namespace {

std::string Lower(std::string Text) {
    for (char& C : Text)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

std::string Trim(const std::string& Text) {
    const std::size_t First = Text.find_first_not_of(" \t");
    if (First == std::string::npos)
        return "";
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

enum class TTok { tIdent, tString, tPunct, tEnd };

struct TPasToken {
    TTok Kind = TTok::tEnd;
    std::string Text;
    int Line = 0;
};

// Pascal tokens, with directives handed to OnDirective as they pass.
class TLexer {
public:
    explicit TLexer(const std::string& Text) : FText(Text) {}

    template <class TOnDirective> TPasToken Next(TOnDirective&& OnDirective) {
        for (;;) {
            SkipBlanks();
            if (FPos >= FText.size())
                return {TTok::tEnd, "", FLine};
            const char C = FText[FPos];
            if (C == '{' || (C == '(' && At(FPos + 1) == '*')) {
                const int StartLine = FLine;
                const bool Brace = C == '{';
                const std::size_t BodyStart = FPos + (Brace ? 1 : 2);
                const std::size_t End = FText.find(Brace ? "}" : "*)", BodyStart);
                if (End == std::string::npos)
                    throw EDpkSyntaxError(StartLine, "Unterminated comment");
                const std::string Body = FText.substr(BodyStart, End - BodyStart);
                Advance(End + (Brace ? 1 : 2));
                if (!Body.empty() && Body[0] == '$')
                    OnDirective(Body.substr(1), StartLine);
                continue;
            }
            if (C == '/' && At(FPos + 1) == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
                continue;
            }
            TPasToken Token;
            Token.Line = FLine;
            if (C == '\'') {
                Token.Kind = TTok::tString;
                Token.Text = ReadQuoted();
                return Token;
            }
            if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
                std::size_t End = FPos;
                while (End < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[End])) ||
                                              FText[End] == '_' || FText[End] == '.'))
                    ++End;
                // A trailing dot ends the source ("end."), it is not part of the name.
                while (End > FPos && FText[End - 1] == '.')
                    --End;
                Token.Kind = TTok::tIdent;
                Token.Text = FText.substr(FPos, End - FPos);
                FPos = End;
                return Token;
            }
            Token.Kind = TTok::tPunct;
            Token.Text = std::string(1, C);
            ++FPos;
            return Token;
        }
    }

    // Reads a quoted string at FPos (on its opening quote); '' stands for one quote.
    std::string ReadQuoted() {
        const int StartLine = FLine;
        std::string Result;
        ++FPos;
        for (;;) {
            if (FPos >= FText.size() || FText[FPos] == '\n')
                throw EDpkSyntaxError(StartLine, "Unterminated string");
            if (FText[FPos] == '\'') {
                if (At(FPos + 1) == '\'') {
                    Result += '\'';
                    FPos += 2;
                    continue;
                }
                ++FPos;
                return Result;
            }
            Result += FText[FPos++];
        }
    }

private:
    char At(std::size_t Pos) const { return Pos < FText.size() ? FText[Pos] : '\0'; }
    void SkipBlanks() {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
            if (FText[FPos] == '\n')
                ++FLine;
            ++FPos;
        }
    }
    void Advance(std::size_t To) {
        for (; FPos < To; ++FPos)
            if (FText[FPos] == '\n')
                ++FLine;
    }

    const std::string& FText;
    std::size_t FPos = 0;
    int FLine = 1;
};

// The argument of a directive such as R or DESCRIPTION: a quoted string or a bare word.
std::string DirectiveArgument(const std::string& Rest, int Line) {
    const std::string Text = Trim(Rest);
    if (Text.empty() || Text[0] != '\'')
        return Text;
    std::string Result;
    for (std::size_t Pos = 1; Pos < Text.size();) {
        if (Text[Pos] == '\'') {
            if (Pos + 1 < Text.size() && Text[Pos + 1] == '\'') {
                Result += '\'';
                Pos += 2;
                continue;
            }
            return Result;
        }
        Result += Text[Pos++];
    }
    throw EDpkSyntaxError(Line, "Unterminated string in directive");
}

} // namespace

std::vector<TSimMarker> FindSimMarkers(const std::vector<std::string>& Lines) {
    std::vector<TSimMarker> Result;
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        const std::string& Line = Lines[Index];
        std::size_t At = 0;
        while ((At = Line.find("{ide-sim:", At)) != std::string::npos) {
            const std::size_t Close = Line.find('}', At);
            const std::string Body =
                Trim(Line.substr(At + 9, Close == std::string::npos ? std::string::npos : Close - At - 9));
            const std::size_t Space = Body.find_first_of(" \t");
            TSimMarker Marker;
            Marker.Kind = Lower(Body.substr(0, Space));
            Marker.Text = Space == std::string::npos ? "" : Trim(Body.substr(Space));
            Marker.Line = int(Index) + 1;
            Result.push_back(std::move(Marker));
            if (Close == std::string::npos)
                break;
            At = Close;
        }
    }
    return Result;
}

TDpkSource ParseDpkSource(const std::string& Text) {
    TDpkSource Source;
    const std::vector<std::string> Lines = SplitLines(Text);
    Source.LineCount = int(Lines.size());
    Source.Markers = FindSimMarkers(Lines);

    TLexer Lexer(Text);
    auto OnDirective = [&](const std::string& Body, int Line) {
        std::size_t End = 0;
        while (End < Body.size() && (std::isalnum(static_cast<unsigned char>(Body[End])) || Body[End] == '_'))
            ++End;
        const std::string Name = Lower(Body.substr(0, End));
        const std::string Rest = Body.substr(End);
        if (Name == "description" || Name == "d") {
            // {$D+} and {$D-} are the debug-information switch, not a description.
            if (Name == "d" && (Trim(Rest) == "+" || Trim(Rest) == "-"))
                return;
            Source.HasDescription = true;
            Source.Description = DirectiveArgument(Rest, Line);
        } else if (Name == "r" || Name == "resource") {
            if (Trim(Rest) == "+" || Trim(Rest) == "-")
                return; // the range-checking switch
            const std::string File = DirectiveArgument(Rest, Line);
            if (File.empty())
                throw EDpkSyntaxError(Line, "File name expected in {$R}");
            Source.ResourceFiles.push_back(File);
        } else if (Name == "designonly") {
            Source.DesignOnly = true;
        } else if (Name == "runonly") {
            Source.RunOnly = true;
        }
    };
    auto Next = [&] { return Lexer.Next(OnDirective); };
    auto Expect = [&](TTok Kind, const std::string& What) {
        TPasToken Token = Next();
        if (Token.Kind != Kind)
            throw EDpkSyntaxError(Token.Line, What + " expected but " +
                                                  (Token.Kind == TTok::tEnd ? std::string("end of file")
                                                                            : "'" + Token.Text + "'") +
                                                  " found");
        return Token;
    };

    TPasToken Token = Expect(TTok::tIdent, "'package'");
    if (Lower(Token.Text) != "package")
        throw EDpkSyntaxError(Token.Line, "'package' expected but '" + Token.Text + "' found");
    Token = Expect(TTok::tIdent, "Package name");
    Source.Name = Token.Text;
    Source.NameLine = Token.Line;
    Token = Next();
    if (Token.Text != ";")
        throw EDpkSyntaxError(Token.Line, "';' expected but '" + Token.Text + "' found");

    Token = Next();
    if (Token.Kind == TTok::tIdent && Lower(Token.Text) == "requires") {
        Source.RequiresLine = Token.Line;
        for (;;) {
            Source.Requires.push_back(Expect(TTok::tIdent, "Package name").Text);
            Token = Next();
            if (Token.Text == ";")
                break;
            if (Token.Text != ",")
                throw EDpkSyntaxError(Token.Line, "',' or ';' expected but '" + Token.Text + "' found");
        }
        Token = Next();
    }
    if (Token.Kind == TTok::tIdent && Lower(Token.Text) == "contains") {
        Source.ContainsLine = Token.Line;
        for (;;) {
            TContainedUnit Unit;
            Token = Expect(TTok::tIdent, "Unit name");
            Unit.Name = Token.Text;
            Unit.Line = Token.Line;
            Token = Next();
            if (Token.Kind == TTok::tIdent && Lower(Token.Text) == "in") {
                Unit.InPath = Expect(TTok::tString, "File name").Text;
                Token = Next();
            }
            Source.Contains.push_back(std::move(Unit));
            if (Token.Text == ";")
                break;
            if (Token.Text != ",")
                throw EDpkSyntaxError(Token.Line, "',' or ';' expected but '" + Token.Text + "' found");
        }
        Token = Next();
    }
    if (Token.Kind != TTok::tIdent || Lower(Token.Text) != "end")
        throw EDpkSyntaxError(Token.Line, "'end' expected but '" + Token.Text + "' found");
    Token = Next();
    if (Token.Text != ".")
        throw EDpkSyntaxError(Token.Line, "'.' expected but '" + Token.Text + "' found");
    return Source;
}

#include "platform/os/OsError.h"
#include "platform/os/Process.h"

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
    std::vector<std::string> Arguments;
    std::size_t Pos = 0;
    const std::size_t Size = CommandLine.size();
    while (true) {
        while (Pos < Size && (CommandLine[Pos] == ' ' || CommandLine[Pos] == '\t'))
            ++Pos;
        if (Pos >= Size)
            break;
        std::string Argument;
        bool Quoted = false;
        while (Pos < Size) {
            char C = CommandLine[Pos];
            if (C == '"') {
                Quoted = !Quoted;
            } else if (!Quoted && (C == ' ' || C == '\t')) {
                break;
            } else {
                Argument += C;
            }
            ++Pos;
        }
        Arguments.push_back(std::move(Argument));
    }
    return Arguments;
}

std::string QuoteArgument(const std::string& Value) {
    if (Value.find('"') != std::string::npos)
        throw ECommandLineError(
            "The value <" + Value +
            "> holds a double quote, which a command line cannot carry; it was not passed on");
    return '"' + Value + '"';
}

#include "tools/ide-sim/ResourceCompiler.h"

#include "platform/os/Files.h"
#include "tools/ide-sim/CompilerOptions.h"
#include "tools/ide-sim/RcScript.h"
#include "tools/ide-sim/ResFile.h"
#include "tools/ide-sim/ToolMessages.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>

TResourceCompiler::TResourceCompiler(TToolProfile Profile, std::ostream& Out)
    : FProfile(Profile), FOut(Out) {}

void TResourceCompiler::Line(const std::string& Text) {
    FOut << Text << "\r\n";
    FOut.flush();
}

int TResourceCompiler::Run(const std::vector<std::string>& Arguments) {
    Line(ResourceCompilerBanner(FProfile.Version));
    Line("");
    TRcOptions Options;
    std::string Script, Output;
    for (const std::string& Argument : Arguments) {
        if (Argument.empty())
            continue;
        if (Argument[0] != '-') { // a leading '/' is an absolute path, not a switch
            if (!Script.empty()) {
                Line("Error: More than one script named: " + Argument);
                return 1;
            }
            Script = Argument;
            continue;
        }
        const std::string Body = Argument.substr(1);
        std::string Lower;
        for (char C : Body)
            Lower += char(std::tolower(static_cast<unsigned char>(C)));
        if (Lower == "r" || Lower == "v" || Lower == "31" || Lower == "w32" || Lower == "32")
            continue;
        if (Lower.rfind("fo", 0) == 0 && Body.size() > 2) {
            Output = Body.substr(2);
        } else if (Lower[0] == 'i' && Body.size() > 1) {
            for (const std::string& Folder : SplitSearchPath(Body.substr(1)))
                Options.IncludeFolders.push_back(Folder);
        } else if (Lower[0] == 'd' && Body.size() > 1) {
            const std::string Define = Body.substr(1);
            const std::size_t Equals = Define.find('=');
            Options.Defines[Define.substr(0, Equals)] =
                Equals == std::string::npos ? "" : Define.substr(Equals + 1);
        } else if (Lower[0] == 'l' && Body.size() > 1) {
            char* End = nullptr;
            const unsigned long Language = std::strtoul(Body.c_str() + 1, &End, 16);
            if (*End != '\0' || Language > 0xFFFF) {
                Line("Error: Invalid language in switch " + Argument);
                return 1;
            }
            Options.Language = std::uint16_t(Language);
        } else {
            Line("Error: Invalid switch: " + Argument);
            return 1;
        }
    }
    if (Script.empty()) {
        Line("Syntax: brcc32 [options ...] filename");
        Line("  -r  compile only        -fo<file>  output file name");
        Line("  -i<paths>  include paths   -d<name>[=value]  define a macro   -l<hex>  language");
        return 1;
    }
    if (Output.empty()) {
        const std::string Ext = ExtractFileExt(Script);
        const bool LowerCase = !Ext.empty() && std::islower(static_cast<unsigned char>(Ext.back()));
        Output = ChangeFileExt(Script, LowerCase ? ".res" : ".RES");
    }
    if (!FileExists(Script)) {
        Line("Error " + Script + ": Cannot open file");
        return 1;
    }
    std::string Bytes;
    try {
        Bytes = WriteResFile(CompileResourceScript(Script, Options));
    } catch (const ERcError& Error) {
        Line("Error " + ExtractFileName(Error.FileName()) + " " + std::to_string(Error.Line()) + ": " +
             Error.what());
        return 1;
    }
    std::ofstream File(ResolvePath(Output), std::ios::binary | std::ios::trunc);
    if (File)
        File.write(Bytes.data(), std::streamsize(Bytes.size()));
    File.close();
    if (!File) {
        Line("Error: Cannot write output file " + Output);
        return 1;
    }
    return 0;
}

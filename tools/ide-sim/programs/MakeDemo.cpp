// make-demo SANDBOX [--installer PATH] [--ides 70,110] [--win64 CODES] [--ide64 CODES]
//                   [--language en|de|fr] [--error-in PACKAGE] [--no-command-line CODES]
//                   [--no-dcc32 CODES] [--other-copy CODES] [--bpl-off-path CODES]
// Lays out a demo distribution and a registry with installed stand-in IDEs under SANDBOX
// (see DemoMaker.h). --win64 gives those of the IDEs the 64-bit compiler, --ide64 the 64-bit IDE too. Run the
// installer with ORVL_REGISTRY=SANDBOX/HKCU.reg; on Windows, import SANDBOX\HKCU.reg into the registry first
// (regedit /s).
#include "platform/os/ExeDir.h"
#include "tools/ide-sim/DemoMaker.h"

#include <cstdlib>
#include <iostream>

namespace {

// Returns the exit code for main to pass on. An empty Problem prints the usage text alone, which
// is how --help uses it, with the same code 2.
int Usage(const std::string& Problem) {
    if (!Problem.empty())
        std::cerr << "make-demo: " << Problem << "\n";
    std::cerr
        << "usage: make-demo SANDBOX [--installer PATH] [--ides CODES] [--win64 CODES] [--ide64 CODES]\n"
           "                 [--language en|de|fr] [--error-in PACKAGE] [--no-command-line CODES]\n"
           "                 [--no-dcc32 CODES] [--other-copy CODES] [--bpl-off-path CODES]\n"
           "  CODES: comma-separated IDE version codes among "
        << PlayableVersionList
        << " (default 70,110)\n"
           "  --win64 CODES: those of the IDEs (160 and later) that have the 64-bit compiler (dcc64)\n"
           "  --ide64 CODES: those (290 and later) that have the 64-bit IDE as well\n"
           "  --no-command-line CODES: those whose compiler refuses to compile from the command line\n"
           "  --no-dcc32 CODES: those without Bin\\DCC32.EXE\n"
           "  --other-copy CODES: those with another copy of the library registered (OtherCopy/)\n"
           "  --bpl-off-path CODES: those whose package output folder is not on the IDE's PATH\n";
    return 2;
}

// Replaces the contents of Versions, so an option given twice keeps only its last list. On false,
// Versions may already hold the codes before the bad one. Order and duplicates are kept as typed.
bool ParseVersions(const std::string& Text, std::vector<int>& Versions) {
    Versions.clear();
    std::size_t Start = 0;
    // The comparison includes the end of the text so that a trailing comma is seen as an empty
    // item: for "70," Start becomes 3, the size of the text, and the list is refused. For "70,110"
    // Start goes 0, 3, 7 and the loop ends. An empty text is refused in its first round.
    while (Start <= Text.size()) {
        std::size_t End = Text.find(',', Start);
        if (End == std::string::npos)
            End = Text.size();
        const std::string Item = Text.substr(Start, End - Start);
        char* Stop = nullptr;
        const long Code = std::strtol(Item.c_str(), &Stop, 10);
        // strtol stops at the first character it cannot use, so anything but the terminator there,
        // as in "70x", refuses the whole list.
        if (Item.empty() || *Stop != '\0' || !IsPlayableVersion(int(Code)))
            return false;
        Versions.push_back(int(Code));
        Start = End + 1;
    }
    return !Versions.empty();
}

} // namespace

// Reads the arguments in one pass, with the folder and the options in any order, and starts
// building only once all of them are accepted. Exit codes: 0 when done, 1 when building throws, 2
// for a usage error or a request for help.
int main(int argc, char** argv) {
    TDemoOptions Options;
    for (int I = 1; I < argc; ++I) {
        const std::string Argument = argv[I];
        auto Value = [&](std::string& Into) {
            if (I + 1 >= argc)
                return false;
            Into = argv[++I];
            return true;
        };
        std::string Text;
        if (Argument == "--installer") {
            if (!Value(Options.Installer))
                return Usage("--installer needs a path");
        } else if (Argument == "--ides") {
            // Value has to run first because it fills Text; the short circuit skips parsing when
            // no argument is left.
            if (!Value(Text) || !ParseVersions(Text, Options.Versions))
                return Usage(std::string("--ides needs version codes among ") + PlayableVersionList);
        } else if (Argument == "--win64" || Argument == "--ide64") {
            // A reference, so that ParseVersions fills the chosen list in Options directly. The
            // codes are checked only for being playable here, not against those given with --ides.
            std::vector<int>& Into = Argument == "--win64" ? Options.Win64Versions : Options.Ide64Versions;
            if (!Value(Text) || !ParseVersions(Text, Into))
                return Usage(Argument + " needs version codes among " + PlayableVersionList);
        } else if (Argument == "--no-command-line" || Argument == "--no-dcc32" ||
                   Argument == "--other-copy" || Argument == "--bpl-off-path") {
            // These four options differ only in the list they fill, so they share one parse and
            // one message.
            std::vector<int>& Into = Argument == "--no-command-line" ? Options.NoCommandLine
                                     : Argument == "--no-dcc32"      ? Options.NoCompiler
                                     : Argument == "--other-copy"    ? Options.OtherCopy
                                                                     : Options.BplOffPath;
            if (!Value(Text) || !ParseVersions(Text, Into))
                return Usage(Argument + " needs version codes among " + PlayableVersionList);
        } else if (Argument == "--language") {
            if (!Value(Text) || !ParseToolLanguage(Text, Options.Language))
                return Usage("--language needs en, de or fr");
        } else if (Argument == "--error-in") {
            if (!Value(Options.ErrorPackage))
                return Usage("--error-in needs a package name");
        } else if (Argument == "-h" || Argument == "--help") {
            return Usage("");
        } else if (!Argument.empty() && Argument[0] == '-') {
            // Tested before the folder, so a sandbox whose name begins with "-" has to be written
            // another way, such as "./-demo".
            return Usage("unknown option " + Argument);
        } else if (Options.Sandbox.empty()) {
            Options.Sandbox = Argument;
        } else {
            return Usage("only one sandbox folder can be given");
        }
    }
    // Also reached when the folder was given as an empty argument, since that leaves Sandbox
    // empty.
    if (Options.Sandbox.empty())
        return Usage("no sandbox folder given");
    try {
#ifdef _WIN32
        // The name is appended without a separator, so ExeDir has to return a path that ends in
        // one. The tool is expected beside this program.
        Options.ToolProgram = ExeDir() + "ide-sim.exe";
#else
        Options.ToolProgram = ExeDir() + "ide-sim";
#endif
        MakeDemo(Options, std::cout);
    } catch (const std::exception& Error) {
        std::cerr << "make-demo: " << Error.what() << "\n";
        return 1;
    }
    return 0;
}

#pragma once

#include <stdexcept>
#include <string>

// Which IDE release the stand-in tools play and in which language the compiler writes its messages.
// The demo generator writes the profile beside the tools, in the IDE's Bin folder, as "ide-sim.ini":
//
//   [IDE]
//   Version=110        an IDE version code: 60 to 190 (Delphi 6 to XE5), 200 to 290 (XE6 to 12) or 370
//                      (Delphi 13); default 110
//   Language=en        en, de or fr (default en)
//   MakeLines=0        1: the compiler also prints the lines a make-driven build adds around it
//   CommandLine=1      0: an edition without command-line compiling: the compiler prints its banner and
//                      the edition's refusal, and ends with status 1, whatever it is asked
//
// The environment variable IDE_SIM_LANGUAGE (en, de or fr) overrides the language of every run, so an
// end-to-end test can ask for German or French output without touching the demo; IDE_SIM_MAKE_LINES
// (0 or 1) overrides MakeLines the same way. IDE_SIM_EXTRA_LINES (a count) makes every compiler run print
// that many extra progress lines.

enum class TToolLanguage { tlEnglish, tlGerman, tlFrench };

// The platform a compiler builds for: dcc32's, or dcc64's (from XE2 on).
enum class TTargetPlatform { tpWin32, tpWin64 };

struct TToolProfile {
    int Version = 110;
    TToolLanguage Language = TToolLanguage::tlEnglish;
    // The make utility's banner, its echo of the command (tab-indented), a line marked with the
    // character of code 1, a bracketed target line, "\tLoaded " lines, the linker's banner and
    // "PackagesAreUpToDate": the line forms the installer styles besides the compiler's own.
    bool MakeLines = false;
    // Progress lines the compiler prints before its real work, for measuring how fast the installer
    // takes a flood of output (IDE_SIM_EXTRA_LINES; 0 by default).
    long ExtraLines = 0;
    // False for an edition whose compiler refuses to work from the command line.
    bool CommandLine = true;
};

class EProfileError : public std::runtime_error {
public:
    explicit EProfileError(const std::string& Message) : std::runtime_error(Message) {}
};

inline constexpr const char* ToolProfileFileName = "ide-sim.ini";
inline constexpr const char* LanguageVariable = "IDE_SIM_LANGUAGE";
inline constexpr const char* MakeLinesVariable = "IDE_SIM_MAKE_LINES";
inline constexpr const char* ExtraLinesVariable = "IDE_SIM_EXTRA_LINES";

// Reads ToolFolder's profile (the defaults when there is none) and applies IDE_SIM_LANGUAGE. Raises
// EProfileError naming the file or the variable when a value is not one of those above.
TToolProfile LoadToolProfile(const std::string& ToolFolder);

// "en", "de", "fr" (any case; also "english", "german", "french"); false for anything else.
bool ParseToolLanguage(const std::string& Text, TToolLanguage& Language);
const char* ToolLanguageCode(TToolLanguage Language);
// The IDE versions the tools can play: every release of the installer's target page.
inline constexpr int PlayableVersions[] = {60,  70,  90,  100, 110, 120, 140, 150, 160, 170, 180, 190,
                                           200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 370};
inline constexpr const char* PlayableVersionList = "60, 70, 90, 100, 110, 120, 140, 150, 160, 170, 180, 190, "
                                                   "200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 370";
// True for the IDE versions the tools can play.
bool IsPlayableVersion(int Version);

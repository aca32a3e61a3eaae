#include "app/CommandParser.h"

#include "ide/Win64Platform.h"
#include "install/BuildPlatforms.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>

namespace {

// A command line as it is read: the command, and what its options have said so far.
struct TParse {
    TCommand Command;
    bool TaskGiven = false;
};

// Stores an option's value into the parse; returns why it is refused, or the empty text.
using TApply = std::string (*)(TParse& Parse, const std::string& Value);

// The commands an option other than a command goes with.
enum TFor : std::uint8_t { fSilent = 1, fList = 2 };

struct TOption {
    const char* Name;       // as the usage and the messages spell it, without its "-"
    const char* Aliases[2]; // other names, or null
    const char* ValueName;  // the value's name in the usage ("NAME"); null for an option without one
    TCommandKind Command;   // the command the option is; ckWizard for an option of a command
    std::uint8_t For;       // the commands it goes with (TFor)
    // One of the wizard's start modes: an option that alone does not make the run a command-line one.
    bool WizardMode;
    // Options with the same choice exclude each other ("task": -uninst or -repair); null for none.
    const char* Choice;
    TApply Apply;
    const char* Help; // its lines in the usage, "\n" between them
};

std::string Trimmed(const std::string& Text) {
    const std::size_t First = Text.find_first_not_of(" \t");
    if (First == std::string::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

std::string SetTask(TParse& Parse, TSilentTask Task) {
    if (Parse.TaskGiven)
        return "-uninst and -repair may be given once, and not together";
    Parse.TaskGiven = true;
    Parse.Command.Task = Task;
    return {};
}

// The comma-separated names of a list option's value, blanks around each removed; a refusal on an
// empty one.
std::string SplitList(const char* Option, const std::string& Text, std::vector<std::string>& Names) {
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Comma = Text.find(',', Start);
        const std::string Name =
            Trimmed(Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start));
        if (Name.empty())
            return std::string(Option) + ": an empty name in \"" + Text + "\"";
        Names.push_back(Name);
        if (Comma == std::string::npos)
            return {};
        Start = Comma + 1;
    }
}

std::string SetPackages(TParse& Parse, const std::string& Text) {
    Parse.Command.PackagesGiven = true;
    return SplitList("-packages", Text, Parse.Command.Packages);
}

// "win32,win64" in any case, stored as the IDE spells the platforms, once each, in the order given.
std::string SetPlatforms(TParse& Parse, const std::string& Text) {
    Parse.Command.PlatformsGiven = true;
    std::vector<std::string> Names;
    if (std::string Why = SplitList("-platforms", Text, Names); !Why.empty())
        return Why;
    for (const std::string& Name : Names) {
        std::string Platform;
        for (const char* Known : {Win32PlatformName, Win64PlatformName})
            if (SameTextFolded(Name, Known))
                Platform = Known;
        if (Platform.empty())
            return "-platforms: unknown platform \"" + Name + "\" (win32, win64)";
        if (!HasPlatform(Parse.Command.Platforms, Platform))
            Parse.Command.Platforms.push_back(Platform);
    }
    return {};
}

// A file the run writes; "-" would be standard output, which carries the run's progress lines.
std::string SetFile(std::string& File, const char* Option, const std::string& Value) {
    if (Value == "-")
        return std::string(Option) + " -: standard output carries the run's progress lines; name a file";
    File = Value;
    return {};
}

std::string SetTimeout(TParse& Parse, const std::string& Value) {
    const std::string Text = Trimmed(Value);
    unsigned Seconds = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Seconds);
    if (Error != std::errc() || End != Text.data() + Text.size() || Seconds == 0)
        return "-timeout: \"" + Value + "\" is no whole number of seconds from 1 to " +
               std::to_string(std::numeric_limits<unsigned>::max());
    Parse.Command.TimeoutSeconds = Seconds;
    return {};
}

constexpr const char* TaskChoice = "task";
// The usage's lines stay within this many columns.
constexpr std::size_t UsageWidth = 100;

const TOption Options[] = {
    {"silent",
     {"verysilent", nullptr},
     nullptr,
     TCommandKind::ckSilent,
     0,
     false,
     nullptr,
     nullptr,
     "installs (uninstalls, repairs) without any window and ends with the status below; the process\n"
     "log goes to standard output as it comes, the reasons of a failure to standard error"},
    {"uninst",
     {},
     nullptr,
     TCommandKind::ckWizard,
     fSilent,
     true,
     TaskChoice,
     [](TParse& Parse, const std::string&) { return SetTask(Parse, TSilentTask::stUninstall); },
     "uninstalls the library from the IDE"},
    {"repair",
     {},
     nullptr,
     TCommandKind::ckWizard,
     fSilent,
     false,
     TaskChoice,
     [](TParse& Parse, const std::string&) { return SetTask(Parse, TSilentTask::stRepair); },
     "rebuilds what the library registered with the IDE"},
    {"ide",
     {},
     "NAME",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     [](TParse& Parse, const std::string& Value) {
         Parse.Command.Ide = Trimmed(Value);
         return std::string();
     },
     "the IDE: its name (\"Delphi 2007\"), its folder (\"D2007\"), its code (\"110\") or a short\n"
     "form of its name (\"XE5\", \"12\", \"Delphi 12\", \"10.4\") that fits one detected IDE;\n"
     "without it, the one IDE detected"},
    {"packages",
     {},
     "LIST",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     SetPackages,
     "catalogue packages separated by commas (\"OrvApp,OrvCharts\"); OrvCore is always\n"
     "installed; without it, every package"},
    {"platforms",
     {},
     "LIST",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     SetPlatforms,
     "the platforms to build for (\"win32,win64\"; win32 is always among them); without\n"
     "it, every platform the IDE has (win64 where Bin\\dcc64.exe is)"},
    {"replace-other-copies",
     {},
     nullptr,
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     [](TParse& Parse, const std::string&) {
         Parse.Command.ReplaceOtherCopies = true;
         return std::string();
     },
     "other copies of the library registered with the IDE lose their registration (their files\n"
     "stay); without it an install that finds any stops with status 7"},
    {"log",
     {},
     "FILE",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     [](TParse& Parse, const std::string& Value) { return SetFile(Parse.Command.LogFile, "-log", Value); },
     "the run's log (by default a new file in the user's log folder)"},
    {"result",
     {},
     "FILE",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     [](TParse& Parse, const std::string& Value) {
         return SetFile(Parse.Command.ResultFile, "-result", Value);
     },
     "a JSON summary of the run (a file other than the log)"},
    {"timeout",
     {},
     "SECONDS",
     TCommandKind::ckWizard,
     fSilent,
     false,
     nullptr,
     SetTimeout,
     "the longest one run of a tool may take: a tool still running then is ended with\n"
     "what it started, and the run fails"},
    {"list",
     {},
     nullptr,
     TCommandKind::ckList,
     0,
     false,
     nullptr,
     nullptr,
     "one line per detected IDE: name, code, root folder, whether the library is registered there,\n"
     "and its platforms with whether the library is registered for each"},
    {"json",
     {},
     nullptr,
     TCommandKind::ckWizard,
     fList,
     false,
     nullptr,
     [](TParse& Parse, const std::string&) {
         Parse.Command.Json = true;
         return std::string();
     },
     "one JSON document instead: per IDE its folders and the packages the library has\n"
     "registered there"},
    {"help", {"?", "h"}, nullptr, TCommandKind::ckHelp, 0, false, nullptr, nullptr, "this text"},
    {"firstinst", {}, nullptr, TCommandKind::ckWizard, 0, true, nullptr, nullptr, nullptr},
};

bool SameName(std::string_view Typed, const char* Name) {
    if (!Name || Typed.size() != std::char_traits<char>::length(Name))
        return false;
    for (std::size_t I = 0; I < Typed.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Typed[I])) != static_cast<unsigned char>(Name[I]))
            return false;
    return true;
}

// An argument as an option spells it: "-name", "--name" or "/name", maybe with "=value" after it.
struct TSpelled {
    const TOption* Option = nullptr; // null: no option's spelling
    bool HasValue = false;
    std::string Value;
};

TSpelled Spelled(const std::string& Argument) {
    std::string_view Text = Argument;
    if (Text.starts_with("--"))
        Text.remove_prefix(2);
    else if (Text.starts_with("-") || Text.starts_with("/"))
        Text.remove_prefix(1);
    else
        return {};
    TSpelled Result;
    if (const std::size_t Equal = Text.find('='); Equal != std::string_view::npos) {
        Result.HasValue = true;
        Result.Value = std::string(Text.substr(Equal + 1));
        Text = Text.substr(0, Equal);
    }
    for (const TOption& Option : Options)
        if (SameName(Text, Option.Name) || SameName(Text, Option.Aliases[0]) ||
            SameName(Text, Option.Aliases[1]))
            Result.Option = &Option;
    return Result;
}

std::string Dashed(const TOption& Option) {
    return std::string("-") + Option.Name;
}

const TOption& CommandOption(TCommandKind Kind) {
    return *std::find_if(std::begin(Options), std::end(Options),
                         [Kind](const TOption& Option) { return Option.Command == Kind; });
}

std::uint8_t ForBit(TCommandKind Kind) {
    return Kind == TCommandKind::ckSilent ? fSilent : Kind == TCommandKind::ckList ? fList : 0;
}

// The options that go with a command, as a list for a sentence: "-json".
std::string OptionsOf(TCommandKind Kind) {
    std::string List;
    for (const TOption& Option : Options)
        if (Option.For & ForBit(Kind))
            List += (List.empty() ? "" : ", ") + Dashed(Option);
    return List;
}

// The commands an option goes with: "-silent".
std::string CommandsOf(const TOption& Option) {
    std::string List;
    for (TCommandKind Kind : {TCommandKind::ckSilent, TCommandKind::ckList})
        if (Option.For & ForBit(Kind))
            List += (List.empty() ? "" : " or ") + Dashed(CommandOption(Kind));
    return List;
}

TCommand Refused(TParse& Parse, const std::string& Error) {
    Parse.Command.Kind = TCommandKind::ckUsageError;
    Parse.Command.Error = Error;
    return Parse.Command;
}

// The command and the options that go with it, once every argument is read without fault.
TCommand Checked(TParse& Parse, const std::vector<const TOption*>& Given) {
    std::vector<TCommandKind> Commands;
    for (const TOption* Option : Given)
        if (Option->Command != TCommandKind::ckWizard)
            Commands.push_back(Option->Command);
    if (Commands.empty()) {
        const auto First = std::find_if(Given.begin(), Given.end(),
                                        [](const TOption* Option) { return !Option->WizardMode; });
        if (First == Given.end())
            return Refused(Parse, "no command: -silent, -list or -help");
        return Refused(Parse, Dashed(**First) + " goes with " + CommandsOf(**First) + ", which is missing");
    }
    if (Commands.size() > 1)
        return Refused(Parse, Dashed(CommandOption(Commands[0])) + " and " +
                                  Dashed(CommandOption(Commands[1])) + " do not go together");
    const TCommandKind Kind = Commands[0];
    for (const TOption* Option : Given) {
        if (Option->Command != TCommandKind::ckWizard || (Option->For & ForBit(Kind)))
            continue;
        if (Option->For == 0)
            return Refused(Parse, Dashed(*Option) + " opens the wizard; it goes with no other option");
        if (Kind == TCommandKind::ckList)
            return Refused(Parse, "-list takes no other argument than " + OptionsOf(Kind) + " (\"" +
                                      Dashed(*Option) + "\")");
        return Refused(Parse, Dashed(*Option) + " goes with " + CommandsOf(*Option) + ", not with " +
                                  Dashed(CommandOption(Kind)));
    }
    if (Parse.Command.PlatformsGiven && Parse.Command.Task == TSilentTask::stUninstall)
        return Refused(Parse,
                       "-platforms applies to an install and a repair: the uninstall removes every platform");
    if (Parse.Command.PackagesGiven && Parse.Command.Task != TSilentTask::stInstall)
        return Refused(
            Parse, "-packages applies to an install only: the uninstall and the repair take every package");
    if (Parse.Command.ReplaceOtherCopies && Parse.Command.Task != TSilentTask::stInstall)
        return Refused(Parse, "-replace-other-copies applies to an install only");
    Parse.Command.Kind = Kind;
    return Parse.Command;
}

} // namespace

TCommand ParseCommand(const std::vector<std::string>& Arguments) {
    const bool CommandLine = std::any_of(Arguments.begin(), Arguments.end(), [](const std::string& Argument) {
        const TOption* Option = Spelled(Argument).Option;
        return Option && !Option->WizardMode;
    });
    if (!CommandLine)
        return {};
    // Read to the end past a fault: -help wins over it, and a result file named without fault
    // receives the refusal.
    TParse Parse;
    std::string Error;
    auto Refuse = [&Error](const std::string& Why) {
        if (Error.empty())
            Error = Why;
    };
    std::vector<const TOption*> Given;
    bool ResultFileInDoubt = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        TSpelled Option = Spelled(Argument);
        if (!Option.Option) {
            Refuse("unknown argument \"" + Argument + "\"");
            continue;
        }
        const TOption& Row = *Option.Option;
        if (Row.ValueName && !Option.HasValue && I + 1 < Arguments.size() &&
            !Spelled(Arguments[I + 1]).Option) {
            Option.HasValue = true;
            Option.Value = Arguments[++I];
        } else if (!Row.ValueName && Option.HasValue) {
            Refuse(Dashed(Row) + " takes no value");
            continue;
        }
        if (std::find(Given.begin(), Given.end(), &Row) != Given.end()) {
            Refuse(Dashed(Row) + " may be given once");
            ResultFileInDoubt = ResultFileInDoubt || std::string_view(Row.Name) == "result";
            continue;
        }
        Given.push_back(&Row);
        if (Row.ValueName && Trimmed(Option.Value).empty()) {
            Refuse(Dashed(Row) + " needs a value");
            continue;
        }
        if (Row.Apply)
            if (const std::string Why = Row.Apply(Parse, Option.Value); !Why.empty())
                Refuse(Why);
    }
    if (ResultFileInDoubt)
        Parse.Command.ResultFile.clear();
    if (std::find(Given.begin(), Given.end(), &CommandOption(TCommandKind::ckHelp)) != Given.end()) {
        TCommand Help;
        Help.Kind = TCommandKind::ckHelp;
        return Help;
    }
    if (!Error.empty())
        return Refused(Parse, Error);
    return Checked(Parse, Given);
}

std::string UsageText() {
    std::string Text = "Usage:\n"
                       "  ORVLInstaller [-uninst | -firstinst]\n"
                       "      opens the wizard (in its uninstall or first-install mode)\n";
    for (const TOption& Command : Options) {
        if (Command.Command == TCommandKind::ckWizard)
            continue;
        std::string Synopsis = "  ORVLInstaller " + Dashed(Command);
        std::string Details;
        const char* OpenChoice = nullptr;
        for (const TOption& Option : Options) {
            if (!(Option.For & ForBit(Command.Command)))
                continue;
            const std::string Spelling =
                Dashed(Option) + (Option.ValueName ? std::string(" ") + Option.ValueName : "");
            if (Option.Choice && OpenChoice && std::string_view(Option.Choice) == OpenChoice) {
                Synopsis.insert(Synopsis.size() - 1, " | " + Spelling);
            } else {
                // A long synopsis goes on under the command's first option.
                const std::size_t LineStart = Synopsis.rfind('\n') + 1;
                if (Synopsis.size() - LineStart + Spelling.size() + 3 > UsageWidth)
                    Synopsis += "\n" + std::string(Dashed(Command).size() + 16, ' ');
                Synopsis += " [" + Spelling + "]";
                OpenChoice = Option.Choice;
            }
            std::string_view Help = Option.Help;
            std::string Lead = "      " + Spelling;
            for (;;) {
                const std::size_t Break = Help.find('\n');
                Lead.resize(std::max<std::size_t>(Lead.size() + 2, 24), ' ');
                Details += Lead + std::string(Help.substr(0, Break)) + "\n";
                if (Break == std::string_view::npos)
                    break;
                Help.remove_prefix(Break + 1);
                Lead.clear();
            }
        }
        if (Command.Aliases[0])
            Synopsis += std::string("  (also -") + Command.Aliases[0] +
                        (Command.Aliases[1] ? std::string(", -") + Command.Aliases[1] : "") + ")";
        Text += Synopsis + "\n";
        for (std::string_view Help = Command.Help;;) {
            const std::size_t Break = Help.find('\n');
            Text += "      " + std::string(Help.substr(0, Break)) + "\n";
            if (Break == std::string_view::npos)
                break;
            Help.remove_prefix(Break + 1);
        }
        Text += Details;
    }
    return Text +
           "Options are spelled with -, -- or / in any letter case (/SILENT, --silent); a value also\n"
           "comes after = (/LOG=run.log). /VERYSILENT is -silent.\n"
           "Exit status: 0 success; 1 the operation failed; 2 bad command line; 3 the IDE is running;\n"
           "4 the IDE named is not detected or its name fits several (-repair: the library is not\n"
           "registered there); 5 another installer is running; 6 stopped by SIGINT, SIGTERM,\n"
           "Ctrl+C or Ctrl+Break (what was not finished is undone).";
}

#pragma once

#include <string>

class TCompileForm;
class TControl;
class TRichEdit;

// What one line of the compiler's output reaches: the compile dialog that classifies and counts it,
// the process log, the information label above the progress bar (its caption names the project being
// linked) and the two texts of the main window that outlive a build. Nothing is owned.
struct TCompilerOutputTarget {
    TCompileForm& Dialog;
    TRichEdit& Log;
    const TControl& Info;
    std::string& ErrorReason;
    std::string& LastLoggedLine;
    // When given, receives the error or fatal line that stopped the build.
    std::string* FirstErrorLine = nullptr;
    // When given, count the error lines and the fatal lines as the dialog classifies them (also those
    // after the stop, which the dialog counts too).
    unsigned* ErrorLines = nullptr;
    unsigned* FatalLines = nullptr;
};

// The errors of one build, each counted once: its error lines, or its fatal lines when it has none.
// The compiler ends a build that had errors with a fatal line that only repeats them ("Could not
// compile used unit"); the dialog's count takes both.
unsigned DistinctErrors(unsigned ErrorLines, unsigned FatalLines);

// Handles one output line (without its line break): the dialog classifies and counts it; a line
// other than progress is logged with the style of its kind until the build is stopped. The line that
// stops the build is still logged, in red (bold red for a fatal error), so the user sees why; later
// lines are not. Once stopped, ErrorReason reads "Error.", or "Aborted by user." when the user's
// press stopped it. Runs of empty lines are logged as one, and none before the first logged line.
// A line the log refuses for its size is dropped; other log failures propagate.
void HandleCompilerOutput(const std::string& Line, TCompilerOutputTarget& Target);

// Calls HandleCompilerOutput for each line of a tool's whole output. Lines end with CR LF, LF or a
// lone CR; a last line without a break counts too.
void HandleCompilerText(const std::string& Output, TCompilerOutputTarget& Target);

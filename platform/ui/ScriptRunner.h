#pragma once

#include "platform/ui/ControlTypes.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

class TControl;
class TForm;

// A script line that cannot run: an unknown name, a malformed line, a file that cannot be written.
class EScriptError : public std::runtime_error {
public:
    EScriptError(int line, const std::string& reason) : std::runtime_error(reason), FLine(line) {}
    int Line() const { return FLine; }

private:
    int FLine;
};

// The automation script (ORVL_SCRIPT): one line per idle turn of a message loop. The commands are
//   click NAME | click NAME X Y | press NAME X Y | release NAME X Y | move NAME X Y
//   key KEY (Enter, Escape, Space, Tab, Left, Right, Up, Down, or one character) | wait MS
//   shot FILE | dump FILE
// Blank lines and lines starting with '#' are skipped without using a turn.
class TScriptRunner {
public:
    TScriptRunner() = default;
    explicit TScriptRunner(std::vector<std::string> lines) : FLines(std::move(lines)) {}
    // Reads a script file; throws EScriptError(0, ...) when it cannot be read.
    static TScriptRunner FromFile(const std::string& path);

    bool AtEnd() const;
    int CurrentLine() const { return int(FNext); }
    // Runs the next command line; returns false when the script has ended. Throws EScriptError.
    bool Step();
    // Runs one command line (lineNumber only serves error messages).
    static void Execute(const std::string& line, int lineNumber);

    // The form and control a script name means: names are looked up in every open form, topmost first
    // (a form's own name included). Throws EScriptError when nothing matches.
    static TControl* FindControl(const std::string& name, int lineNumber);

    // `dump` text of every open form, topmost first.
    static std::string DumpText();
    // `shot`: the topmost form's current frame as PNG.
    static void SaveShot(const std::string& fileName, int lineNumber);

    // The pointer actions, in the named control's coordinates; the event goes to whatever control lies
    // at that point of its form.
    static void Move(TControl* control, int x, int y);
    static void Press(TControl* control, int x, int y);
    static void Release(TControl* control, int x, int y);
    static void Click(TControl* control, int x, int y);
    static void Click(TControl* control);
    static void Key(std::uint16_t key, char character, TShiftState shift = 0);

private:
    std::vector<std::string> FLines;
    std::size_t FNext = 0;
};

/*
 * Turns lines of script text into synthetic mouse and key input, timed waits, screenshots and text
 * dumps of the running application. Step finds the next command line and hands it to Execute,
 * which splits it into words, resolves control names through FindControl and calls the matching
 * action. A runner itself holds only its lines and the index of the next one; the actions are
 * static and work on the global Application. Errors found here are raised as EScriptError with a
 * 1-based line number, or 0 when the script file cannot be opened.
 */
#include "platform/ui/ScriptRunner.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The whole word must be a number: "12x" stops at the x and is rejected, and a value too big for
// int fails through ec. A leading minus is accepted, so a caller that needs a range checks it
// itself.
int ParseInt(const std::string& text, const char* what, int lineNumber) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw EScriptError(lineNumber, std::string("malformed ") + what + " \"" + text + "\"");
    return value;
}

// The first character that is not blank decides. "  # note" is a comment, but in "click # note"
// the '#' is an ordinary word of the command.
bool IsCommentOrBlank(const std::string& line) {
    for (char c : line) {
        if (c == '#')
            return true;
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The rest of the line after the command word, blanks trimmed: file names may hold blanks.
std::string Argument(const std::string& line, const std::string& command) {
    // The command is the first word, so its first occurrence is the command itself even if the
    // file name repeats it. For "shot  my pic.png" start is 4 and first is 6, giving "my pic.png".
    std::size_t start = line.find(command) + command.size();
    std::size_t first = line.find_first_not_of(" \t", start);
    if (first == std::string::npos)
        return std::string();
    std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Converts a point in the control's coordinates to its form's. A form's own points need no
// conversion and come back unchanged.
TPoint FormPoint(TControl* control, int x, int y) {
    TForm* form = dynamic_cast<TForm*>(control);
    if (form)
        return {x, y};
    form = control->ParentForm();
    TPoint origin = control->FormOrigin();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // Measured from the control's outer corner, not its client area.
        TRect client = w->ClientRect();
        // Half the width the client area lacks is taken as the border on one side and used for
        // both axes: a control 100 wide with a client width of 96 gives 2.
        int off = (w->Width() - client.Width()) / 2;
        origin.X -= off;
        origin.Y -= off;
    }
    return {origin.X + x, origin.Y + y};
}

TForm* FormOfControl(TControl* control) {
    if (auto* form = dynamic_cast<TForm*>(control))
        return form;
    return control->ParentForm();
}

} // namespace

TScriptRunner TScriptRunner::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EScriptError(0, "cannot read the script file " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so a CR LF file leaves its CR here; dropping it makes both
        // line-end styles read alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank and comment lines are kept, so that an index plus one stays the line number in the
        // file.
        lines.push_back(line);
    }
    return TScriptRunner(std::move(lines));
}

// Looks ahead without moving FNext. Trailing comments and blanks count as the end, which matches
// when Step returns false.
bool TScriptRunner::AtEnd() const {
    for (std::size_t i = FNext; i < FLines.size(); ++i)
        if (!IsCommentOrBlank(FLines[i]))
            return false;
    return true;
}

bool TScriptRunner::Step() {
    while (FNext < FLines.size() && IsCommentOrBlank(FLines[FNext]))
        ++FNext;
    if (FNext >= FLines.size())
        return false;
    std::size_t index = FNext++;
    Execute(FLines[index], int(index) + 1);
    return true;
}

TControl* TScriptRunner::FindControl(const std::string& name, int lineNumber) {
    for (TForm* form : Application->VisibleForms()) {
        if (!form->Name().empty() && form->Name() == name)
            return form;
        // A component that is not a control fails the cast just as a missing one does, and the
        // search goes on to the next form.
        if (auto* control = dynamic_cast<TControl*>(form->FindComponent(name)))
            return control;
    }
    throw EScriptError(lineNumber, "unknown control name \"" + name + "\"");
}

void TScriptRunner::Move(TControl* control, int x, int y) {
    TForm* form = FormOfControl(control);
    Application->InputMouseMove(form, FormPoint(control, x, y), 0);
}

void TScriptRunner::Press(TControl* control, int x, int y) {
    TForm* form = FormOfControl(control);
    // The point is worked out once, before any event is sent, so the move and the button press use
    // the same spot even if a handler shifts the control.
    TPoint p = FormPoint(control, x, y);
    Application->InputMouseMove(form, p, 0);
    Application->InputMouseButton(form, p, mbLeft, true, 0);
}

void TScriptRunner::Release(TControl* control, int x, int y) {
    TForm* form = FormOfControl(control);
    TPoint p = FormPoint(control, x, y);
    // The button is still down during this move, hence ssLeft; only the next call lets it go.
    Application->InputMouseMove(form, p, ssLeft);
    Application->InputMouseButton(form, p, mbLeft, false, 0);
}

// Release works out the form and point anew after the press has been handled, so the control must
// still exist by then.
void TScriptRunner::Click(TControl* control, int x, int y) {
    Press(control, x, y);
    Release(control, x, y);
}

void TScriptRunner::Click(TControl* control) {
    Click(control, control->Width() / 2, control->Height() / 2);
}

// The modal form gets the key first, then the active one, then the first visible one; with no form
// open the key is dropped silently. A character of 0 sends only the key-down and key-up events, as
// for Tab and the arrows.
void TScriptRunner::Key(std::uint16_t key, char character, TShiftState shift) {
    TForm* form = Application->ModalForm();
    if (!form)
        form = Application->ActiveForm();
    if (!form) {
        auto forms = Application->VisibleForms();
        if (forms.empty())
            return;
        form = forms.front();
    }
    Application->InputKey(form, key, true, shift);
    if (character)
        Application->InputChar(form, character);
    Application->InputKey(form, key, false, shift);
}

// Writes one line per form, then one per named component followed by that component's own dump
// lines. An unnamed form of class TMainForm is listed as MainForm, and its component Log as
// MainForm.Log.
std::string TScriptRunner::DumpText() {
    std::string out;
    for (TForm* form : Application->VisibleForms()) {
        TDumpKeys formKeys;
        form->DumpKeys(formKeys);
        // An unnamed form goes by its class name without the T.
        std::string formName = form->Name();
        if (formName.empty()) {
            formName = form->ClassName();
            if (formName.size() > 1 && formName[0] == 'T')
                formName.erase(0, 1);
        }
        out += formName + " " + form->ClassName() + formKeys.Joined() + "\n";
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent* component = form->Components(i);
            if (component->Name().empty())
                continue;
            std::string prefix = formName + "." + component->Name();
            TDumpKeys keys;
            component->DumpKeys(keys);
            out += prefix + " " + component->ClassName() + keys.Joined() + "\n";
            TDumpLines lines(prefix);
            component->DumpLines(lines);
            for (const std::string& line : lines.Lines())
                out += line + "\n";
        }
    }
    return out;
}

void TScriptRunner::SaveShot(const std::string& fileName, int lineNumber) {
    auto forms = Application->VisibleForms();
    if (forms.empty())
        throw EScriptError(lineNumber, "shot: no open form");
    // Only graphics errors are rewrapped to carry the script's line number; other exceptions pass
    // through as they are.
    try {
        forms.front()->Frame().SaveToPngFile(fileName);
    } catch (const EInvalidGraphic& e) {
        throw EScriptError(lineNumber, std::string("shot: ") + e.what());
    }
}

void TScriptRunner::Execute(const std::string& line, int lineNumber) {
    if (IsCommentOrBlank(line))
        return;
    std::vector<std::string> words = SplitWords(line);
    // Safe to index because a line that passed the check above holds at least one word.
    const std::string& command = words[0];
    // The count includes the command word, so 4 means three arguments.
    auto expect = [&](std::size_t count, const char* usage) {
        if (words.size() != count)
            throw EScriptError(lineNumber, std::string("malformed line, expected \"") + usage + "\"");
    };
    if (command == "click") {
        if (words.size() == 2) {
            Click(FindControl(words[1], lineNumber));
            return;
        }
        expect(4, "click NAME [X Y]");
        int x = ParseInt(words[2], "X", lineNumber);
        int y = ParseInt(words[3], "Y", lineNumber);
        Click(FindControl(words[1], lineNumber), x, y);
    } else if (command == "press" || command == "release" || command == "move") {
        expect(4, (command + " NAME X Y").c_str());
        int x = ParseInt(words[2], "X", lineNumber);
        int y = ParseInt(words[3], "Y", lineNumber);
        TControl* control = FindControl(words[1], lineNumber);
        if (command == "press")
            Press(control, x, y);
        else if (command == "release")
            Release(control, x, y);
        else
            Move(control, x, y);
    } else if (command == "key") {
        expect(2, "key KEY");
        // "Shift+" before a named key holds Shift down for it (Shift+Tab goes back through the controls).
        std::string name = words[1];
        TShiftState shift = 0;
        // A bare "Shift+" has no key after it and is left whole, so it ends as an unknown key
        // below.
        if (name.rfind("Shift+", 0) == 0 && name.size() > 6) {
            shift = ssShift;
            name.erase(0, 6);
        }
        static const std::pair<const char*, std::uint16_t> named[] = {
            {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"Tab", VK_TAB},
            {"Left", VK_LEFT},    {"Right", VK_RIGHT},   {"Up", VK_UP},       {"Down", VK_DOWN}};
        for (const auto& [keyName, code] : named) {
            if (name == keyName) {
                char character = code == VK_SPACE    ? ' '
                                 : code == VK_RETURN ? '\r'
                                 : code == VK_ESCAPE ? '\x1b'
                                                     : 0;
                Key(code, character, shift);
                return;
            }
        }
        // Reached only when no named key matched, so "Shift+a" is refused; a capital is typed by
        // writing the character itself.
        if (shift)
            throw EScriptError(lineNumber, "unknown key \"" + words[1] + "\": Shift+ goes with a named key");
        if (name.size() != 1)
            throw EScriptError(lineNumber, "unknown key \"" + name + "\"");
        char c = name[0];
        auto upper = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
        // For letters the key code is that of the capital: "key a" sends code 65 with the
        // character 'a', "key A" the same code with 'A'.
        Key(std::uint16_t(upper), c);
    } else if (command == "wait") {
        expect(2, "wait MS");
        int ms = ParseInt(words[1], "MS", lineNumber);
        // ParseInt lets negative numbers through, so they are refused here; 0 is allowed.
        if (ms < 0)
            throw EScriptError(lineNumber, "malformed MS \"" + words[1] + "\"");
        Application->RunFor(ms);
    } else if (command == "shot") {
        std::string file = Argument(line, "shot");
        if (file.empty())
            throw EScriptError(lineNumber, "malformed line, expected \"shot FILE\"");
        SaveShot(file, lineNumber);
    } else if (command == "dump") {
        std::string file = Argument(line, "dump");
        if (file.empty())
            throw EScriptError(lineNumber, "malformed line, expected \"dump FILE\"");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << DumpText();
        // Closing flushes the buffered text, so the test below catches a failed write as well as a
        // file that could not be opened.
        out.close();
        if (!out)
            throw EScriptError(lineNumber, "dump: cannot write " + file);
    } else {
        throw EScriptError(lineNumber, "unknown command \"" + command + "\"");
    }
}

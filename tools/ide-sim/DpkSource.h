#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// A package source (".dpk") as the compiler stand-in reads it:
//
//   package Name;
//   {$R *.res}                      resource files to link ("*" is the package's own base name)
//   {$DESCRIPTION 'text'}           the description stored in the package ('' is one quote)
//   {$DESIGNONLY} / {$RUNONLY}
//   requires rtl, vcl, Other;       packages whose symbol files must exist
//   contains Unit in 'path.pas', Other;
//   end.
//
// Other directives are accepted and ignored; comments are { }, (* *) and //. A comment of the form
// {ide-sim: ...} is a marker for the stand-in (see TSimMarker).

class EDpkSyntaxError : public std::runtime_error {
public:
    EDpkSyntaxError(int Line, const std::string& Message) : std::runtime_error(Message), FLine(Line) {}
    int Line() const { return FLine; }

private:
    int FLine;
};

struct TContainedUnit {
    std::string Name;
    std::string InPath; // as written after "in", or empty
    int Line = 0;
};

struct TSimMarker {
    std::string Kind; // the first word after "ide-sim:", lower case: hint, warning, error, fatal, language
    std::string Text; // the rest, trimmed
    int Line = 0;
};

struct TDpkSource {
    std::string Name;
    int NameLine = 0;
    bool HasDescription = false;
    std::string Description;
    bool DesignOnly = false;
    bool RunOnly = false;
    std::vector<std::string> ResourceFiles;
    std::vector<std::string> Requires;
    int RequiresLine = 0;
    std::vector<TContainedUnit> Contains;
    int ContainsLine = 0;
    int LineCount = 0;
    std::vector<TSimMarker> Markers;
};

// Raises EDpkSyntaxError with the line of the first fault.
TDpkSource ParseDpkSource(const std::string& Text);

// The {ide-sim: ...} markers of any Pascal source, in line order.
std::vector<TSimMarker> FindSimMarkers(const std::vector<std::string>& Lines);

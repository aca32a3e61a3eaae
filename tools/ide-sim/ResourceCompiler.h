#pragma once

#include "tools/ide-sim/ToolProfile.h"

#include <iosfwd>
#include <string>
#include <vector>

// The stand-in of the IDE's resource compiler: "[-r] [-fo<file>] [-i<paths>] [-d<name>[=value]]
// [-l<language>] script.RC" compiles the script (see RcScript.h) into a 32-bit ".RES" file, by
// default beside the script with the extension ".RES" (".res" when the script's extension is in
// lower case). Errors are printed as "Error <file> <line>: <text>"; nothing is written then.
// The exit status is 0 when the file was written, 1 otherwise.
class TResourceCompiler {
public:
    TResourceCompiler(TToolProfile Profile, std::ostream& Out);

    int Run(const std::vector<std::string>& Arguments);

private:
    void Line(const std::string& Text);

    TToolProfile FProfile;
    std::ostream& FOut;
};

#pragma once

#include <string>

class TDelphiCompiler;
class TDelphiCompilers;

// Which detected IDE a name typed on the command line means. Letter case is ignored, and blanks
// around and between words count as one.
//
// The exact forms name one release each: the name as its target button reads ("Delphi 10.4 Sydney"),
// its version folder ("D10.4", "DXE5", "D2007") or its code ("270"). A name that is none of those is
// taken as a short form: the words a person types of the name, with or without "Delphi" in front
// ("10.4", "Sydney", "Delphi 12", "12 Athens", "XE5", "7"). It names every detected IDE whose name
// after "Delphi" holds those words one after the other; "Delphi" alone names every detected IDE.
struct TIdeLookup {
    TDelphiCompiler* Ide = nullptr; // the one detected IDE the name means
    std::string Problem;            // without one: why, in a sentence that quotes the name
};

TIdeLookup LookUpIde(const TDelphiCompilers& Compilers, const std::string& Name);

#pragma once

#include "tools/ide-sim/ToolProfile.h"

#include <iosfwd>
#include <string>
#include <vector>

// The stand-in of the IDE's command-line compiler, for packages. It reads the project's ".dpk", the
// configuration files and the unit sources, prints what the real compiler prints (banner, progress
// lines "file(lines)", hints, warnings, errors, a summary) and writes the units (".dcu") into the
// unit output folder, the package (".bpl", a PE image with the DESCRIPTION resource and the linked
// ".res" resources) into the package output folder and its symbol file (".dcp") into the symbol-file
// folder. Output folders must exist, as for the real compiler.
//
// Markers make a build behave in a chosen way; they are comments in a unit source or in the ".dpk":
//   {ide-sim: hint [text]}             a hint at that line (-H- silences hints)
//   {ide-sim: warning [[ID]] [text]}   a warning; with [ID] it is silenced by -w-ID (and -W-)
//   {ide-sim: error [text]}            an error at that line: the unit and the package are not written
//   {ide-sim: fatal [text]}            a fatal error at that line: the build stops there
//   {ide-sim: language de}             in the ".dpk": the messages' language (en, de, fr) for this build
// Without text a message of the release's own wording is used.
//
// Every line ends with carriage return and line feed and is flushed at once, so a reader of the pipe
// sees the progress while the build runs. The exit status is 0 for a package written, 1 otherwise.
//
// As dcc64 (from XE2 on) it plays the 64-bit compiler: its own banner ("... for Win64 compiler ..."),
// "dcc64.cfg" beside it instead of "dcc32.cfg", packages written as 64-bit (PE32+) images, and a
// required package it cannot find reported as the 64-bit compiler reports it ("Error: E2202 Required
// package 'designide' not found" where no 64-bit IDE brought its designide). It reads the project's
// ".cfg" as dcc32 does, so the switches of its command line must win over that file's.
class TCommandLineCompiler {
public:
    // ToolFolder is where the compiler lies: "dcc32.cfg" (or "dcc64.cfg") there is read first. The
    // current folder is the process's own.
    TCommandLineCompiler(TToolProfile Profile, std::string ToolFolder, std::ostream& Out,
                         TTargetPlatform Platform = TTargetPlatform::tpWin32);

    int Run(const std::vector<std::string>& Arguments);

private:
    void Line(const std::string& Text);
    void Usage();
    const char* ToolName() const;

    TToolProfile FProfile;
    std::string FToolFolder;
    std::ostream& FOut;
    TTargetPlatform FPlatform;
};

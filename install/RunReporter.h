#pragma once

#include "install/ProgressTarget.h"
#include "install/RegistryJournal.h"

#include <string>
#include <vector>

class TCompileForm;
class TForm;

// How a run tells what it does while it runs. The window shows it on its process page and in message
// boxes; the command line writes it to its standard streams; both also write the run log. A run never
// learns which of them listens, and nothing it reports is read back.
class IRunReporter {
public:
    virtual ~IRunReporter() = default;

    virtual IProgressTarget& Progress() = 0;
    // A line of the process log; LogError's line is a failure that ends the run and stands out.
    virtual void Log(const std::string& Line) = 0;
    virtual void LogError(const std::string& Line) = 0;
    // The step the run is at, shown above the progress bar ("Compiling", "Update registry...").
    virtual void SetInfo(const std::string& Text) = 0;
    // Lets the front end handle what is pending (the window's messages), so that it repaints and takes
    // a press on "Annuler" while the run goes on.
    virtual void ProcessMessages() = 0;
    // A text the user must see: a message box with one OK button in the window.
    virtual void Message(const std::string& Text) = 0;
    // A question the user answers with one of Buttons (French captions; the last one the answer that
    // changes nothing): the index of the answer, or -1 where no one can answer (the command line), which
    // the run takes as the last answer.
    virtual int Choose(const std::string& Text, const std::vector<std::string>& /*Buttons*/) {
        Message(Text);
        return -1;
    }
    // A registry value or key the run wrote or deleted, with its state before.
    virtual void RegistryEdited(const TRegEdit& Edit, const TRegValueState& Before) = 0;
    // A file the run deleted.
    virtual void FileDeleted(const std::string& Path) = 0;
    // The whole output of one compiler run, line by line: Dialog classifies and counts each line and the
    // process log shows it, as HandleCompilerOutput (CompilerOutput.h) does; ErrorReason and
    // FirstErrorLine are set as it sets them, and Errors receives the output's errors counted once
    // each (DistinctErrors).
    virtual void CompilerOutput(const std::string& Output, TCompileForm& Dialog, std::string& ErrorReason,
                                std::string& FirstErrorLine, unsigned& Errors) = 0;
    // The form that owns the compile dialog (null: none), and the caption whose part before its first
    // "(" titles the build (empty: the dialog shows no project).
    virtual TForm* DialogOwner() = 0;
    virtual std::string Caption() = 0;

    // Lets pending work through, then moves the bar on by Steps (the bar clamps).
    void Advance(int Steps = 1);
    // The reporter as ApplyRegistryPlan reports its edits.
    TRegEditReport EditReport();
};

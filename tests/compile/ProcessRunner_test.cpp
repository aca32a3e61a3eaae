#include "compile/ProcessRunner.h"

#include "compile/CompileUnit.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Timer.h"
#include "tests/platform/os/ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records what the runner shows and how often it lets messages through.
struct TRunRecorder {
    std::vector<std::string> Messages;
    int Pumps = 0;

    std::string Run(const std::string& CommandLine, const std::string& Folder = "") {
        return RunCaptured(
            CommandLine, Folder, [this] { ++Pumps; },
            [this](const std::string& Text) { Messages.push_back(Text); });
    }
};

std::string Quoted(const std::string& Path) {
    return "\"" + Path + "\"";
}

TEST(RunCaptured, KeepsStandardOutputAndErrorInTheOrderWritten) {
    TRunRecorder Recorder;
    const std::string Output = Recorder.Run(Quoted(ORVL_TEST_WRITER));
    EXPECT_EQ(Output, "out 1\r\nerr 1\r\nout 2\r\nerr 2\r\nout 3\r\nerr 3\r\n"
                      "out 4\r\nerr 4\r\nout 5\r\nerr 5\r\nout 6\r\nerr 6\r\n");
    EXPECT_TRUE(Recorder.Messages.empty());
    // One pump before the loop and one after every read: the output needs at least 84 / 16 reads.
    EXPECT_GE(Recorder.Pumps, 1 + 6);
}

TEST(RunCaptured, SplitsTheCommandLineAsTheIdeToolsDo) {
    TRunRecorder Recorder;
    const std::string Output =
        Recorder.Run(Quoted(ORVL_TEST_WRITER) + " -U\"C:\\My Libs;D:\\x\" plain  last");
    EXPECT_NE(Output.find("arg <-UC:\\My Libs;D:\\x>\r\narg <plain>\r\narg <last>\r\n"), std::string::npos)
        << Output;
}

TEST(RunCaptured, ReadsUntilAGrandchildHoldingThePipeHasEnded) {
    TRunRecorder Recorder;
    const std::string Output = Recorder.Run(Quoted(ORVL_TEST_GRANDCHILD));
    EXPECT_EQ(Output, "child done\r\ngrandchild done\r\n");
    EXPECT_TRUE(Recorder.Messages.empty());
}

TEST(RunCaptured, GivesAToolThatReadsItsInputTheEndOfIt) {
    const std::string Folder = std::filesystem::temp_directory_path().string();
    TRunRecorder Recorder;
    const std::string Output = Recorder.Run(Quoted(ORVL_TEST_READER), Folder);
    EXPECT_EQ(Output, "input ended after 0 bytes in " + std::filesystem::canonical(Folder).string() + "\r\n");
}

TEST(RunCaptured, MissingProgramShowsOneMessageWithTheSystemsReasonAndGivesNothing) {
    TRunRecorder Recorder;
    const std::string Output = Recorder.Run("\"/nonexistent/orvl/DCC32.EXE\" -U\"x\" OrvCoreD11R.dpk");
    EXPECT_EQ(Output, "");
    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0], "Fatal error: I could not execute the compiler !\n"
                                    "The program \"/nonexistent/orvl/DCC32.EXE\" was not found");
}

// A tool judged by how it ended, not only by what it wrote: the log line of each kind of end.
TEST(RunTool, KeepsHowTheToolEnded) {
    struct TCase {
        std::string Arguments;
        bool Succeeded;
        const char* Logged;
    } Cases[] = {
        {"--exit 0", true, "DCC32 ended with status 0"},
        {"--exit 1", false, "DCC32 ended with status 1"}, // a failure without a word
        {"--signal 11", false, "DCC32 ended with signal 11 (Segmentation fault)"},
        {"--signal 9", false, "DCC32 ended with signal 9 (Killed)"},
    };
    for (const TCase& Case : Cases) {
        const TToolRun Run = RunTool(Quoted(ORVL_TEST_WRITER) + " " + Case.Arguments, "", {}, {});
        EXPECT_TRUE(Run.Started) << Case.Arguments;
        EXPECT_TRUE(Run.Ended) << Case.Arguments;
        EXPECT_EQ(Run.Output, "") << Case.Arguments;
        EXPECT_EQ(Run.Succeeded, Case.Succeeded) << Case.Arguments;
        EXPECT_FALSE(Run.Stopped) << Case.Arguments;
        EXPECT_EQ(ToolEndedText("DCC32", Run), Case.Logged);
    }
    std::vector<std::string> Messages;
    const TToolRun Missing = RunTool("\"/nonexistent/brcc32.exe\" -r x.RC", "", {},
                                     [&](const std::string& Text) { Messages.push_back(Text); });
    EXPECT_FALSE(Missing.Started);
    EXPECT_FALSE(Missing.Succeeded);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ToolEndedText("BRCC32", Missing),
              "BRCC32 could not be started: The program \"/nonexistent/brcc32.exe\" was not found");
}

TEST(RunCaptured, DropsTheRestOfAChunkAfterAZeroByte) {
    TRunRecorder Recorder;
    // "abcd\0efghijklmno" is the first chunk; "PQRSTUVWXYZ012345" arrives whole.
    EXPECT_EQ(Recorder.Run(Quoted(ORVL_TEST_WRITER) + " --zero"), "abcdPQRSTUVWXYZ012345");
}

TEST(RunCaptured, JoinsLongOutputWithoutAddingAnything) {
    TRunRecorder Recorder;
    const std::string Output = Recorder.Run(Quoted(ORVL_TEST_WRITER) + " --bytes 100000");
    ASSERT_EQ(Output.size(), 100000u);
    for (size_t I = 0; I < Output.size(); I += 4096)
        ASSERT_EQ(Output.compare(I, 26, "abcdefghijklmnopqrstuvwxyz"), 0) << "at " << I;
    EXPECT_GE(Recorder.Pumps, int(100000 / RunReadChunkSize));
}

// A source whose reads fail a given number of times in a row, between two pieces of text.
struct TFailingSource {
    int FailuresLeft;
    std::vector<std::string> Pieces{"before ", "after"};
    size_t Next = 0;
    bool Failed = false;

    std::ptrdiff_t Read(void* Buffer, std::size_t Size) {
        if (Next == 1 && !Failed) {
            if (FailuresLeft-- > 0)
                return -1;
            Failed = true;
        }
        if (Next >= Pieces.size())
            return 0;
        const std::string& Piece = Pieces[Next++];
        const size_t Count = std::min(Size, Piece.size());
        std::memcpy(Buffer, Piece.data(), Count);
        return std::ptrdiff_t(Count);
    }
};

TEST(ReadCapturedOutput, GoesOnAfterAPassingReadErrorAndStopsOnARepeatingOne) {
    struct TCase {
        int Failures;
        const char* Output;
        size_t Messages;
    };
    const TCase Cases[] = {
        {0, "before after", 0},
        {1, "before after", 1},
        {MaxRepeatedReadErrors - 1, "before after", size_t(MaxRepeatedReadErrors - 1)},
        // The error that keeps coming back ends the loop instead of showing its message forever.
        {1000, "before ", size_t(MaxRepeatedReadErrors)},
    };
    for (const TCase& Case : Cases) {
        TFailingSource Source{Case.Failures};
        std::vector<std::string> Messages;
        const std::string Output = ReadCapturedOutput(
            Source, [] {}, [&](const std::string& Text) { Messages.push_back(Text); });
        EXPECT_EQ(Output, Case.Output) << Case.Failures << " failures";
        ASSERT_EQ(Messages.size(), Case.Messages) << Case.Failures << " failures";
        for (const std::string& Text : Messages)
            EXPECT_EQ(Text, "Pipe read error, could not execute file !");
    }
}

} // namespace

namespace {

std::int64_t MonotonicNs() {
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return std::int64_t(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

// A headless window system on the real clock, so that timers tick while a tool runs. It records when
// it presents a frame and, once ClickAtNs has passed, delivers one click at ClickAt in ClickForm.
class TLiveHeadlessBackend : public THeadlessBackend {
public:
    std::vector<std::int64_t> PresentedAtNs;
    TForm* ClickForm = nullptr;
    TPoint ClickAt;
    std::int64_t ClickAtNs = 0;

    std::int64_t NowMs() override { return MonotonicNs() / 1000000; }
    void Present(TForm*, const TBitmap&, const std::vector<TRect>&) override {
        PresentedAtNs.push_back(MonotonicNs());
    }
    void PumpEvents() override {
        if (!ClickForm || MonotonicNs() < ClickAtNs)
            return;
        TForm* Form = ClickForm;
        ClickForm = nullptr;
        Application->InputMouseButton(Form, ClickAt, mbLeft, true, {});
        Application->InputMouseButton(Form, ClickAt, mbLeft, false, {});
    }
};

// The compile dialog's "Annuler" pressed while the tool hangs without a word: the tool and the process
// it started are ended a grace time after the press, and the run is over well within five seconds.
TEST(RunTool, AnnulerEndsAHangingToolAndWhatItStarted) {
    auto Owned = std::make_unique<TLiveHeadlessBackend>();
    TLiveHeadlessBackend* Backend = Owned.get();
    Application->SetBackend(std::move(Owned));
    auto* Dialog = new TCompileForm(nullptr);
    Dialog->StartProject("Orvalis Installer", false);
    Application->ProcessMessages();

    const std::string PidFile =
        (std::filesystem::temp_directory_path() / ("orvl-hang-" + std::to_string(getpid()))).string();
    std::filesystem::remove(PidFile);
    const std::int64_t StartNs = MonotonicNs();
    Backend->ClickForm = Dialog;
    Backend->ClickAt = {Dialog->BtnOk->Left() + Dialog->BtnOk->Width() / 2,
                        Dialog->BtnOk->Top() + Dialog->BtnOk->Height() / 2};
    Backend->ClickAtNs = StartNs + 500000000; // the tool sleeps by then
    std::vector<std::string> Messages;
    const TToolRun Run = RunTool(
        Quoted(ORVL_TEST_WRITER) + " --hang " + Quoted(PidFile), "", [] { Application->ProcessMessages(); },
        [&](const std::string& Text) { Messages.push_back(Text); },
        [Dialog] { return Dialog->StopCause() == TStopCause::scUser; });
    const std::int64_t EndedNs = MonotonicNs();
    const std::string Reason = Dialog->StopReason();
    Dialog->Free();
    Application->SetBackend(CreateHeadlessBackend());

    std::ifstream Pids(PidFile);
    pid_t Tool = 0, Started = 0;
    Pids >> Tool >> Started;
    std::filesystem::remove(PidFile);
    ASSERT_GT(Tool, 0) << "the tool never wrote its process ids";
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Reason, "Aborted by user.");
    EXPECT_TRUE(Run.Stopped);
    EXPECT_FALSE(Run.Succeeded);
    EXPECT_EQ(ToolEndedText("DCC32", Run), "DCC32 was ended at the user's request");
    EXPECT_LT(EndedNs - StartNs, 5000000000) << "the run did not end within five seconds";
    EXPECT_GE(EndedNs - StartNs, 500000000 + std::int64_t(StopGraceMs) * 1000000 - 100000000)
        << "the tool was not given its grace time";
    EXPECT_FALSE(ProcessAlive(Tool)) << "the tool still runs";
    EXPECT_TRUE(EndsWithin(Started, std::chrono::seconds(2))) << "the process the tool started still runs";
}

// A tool that closes its output and keeps running is ended the grace time after its output closed,
// and has failed: the wait for its exit status would otherwise hold the install for ever.
TEST(RunTool, EndsAToolThatClosedItsOutputButKeepsRunning) {
    const std::string PidFile =
        (std::filesystem::temp_directory_path() / ("orvl-linger-" + std::to_string(getpid()))).string();
    std::filesystem::remove(PidFile);
    int Pumps = 0;
    const std::int64_t StartNs = MonotonicNs();
    const TToolRun Run =
        RunTool(Quoted(ORVL_TEST_WRITER) + " --close-output " + Quoted(PidFile), "", [&] { ++Pumps; }, {});
    const std::int64_t EndedNs = MonotonicNs();
    std::ifstream Pids(PidFile);
    pid_t Tool = 0;
    Pids >> Tool;
    std::filesystem::remove(PidFile);
    ASSERT_GT(Tool, 0) << "the tool never wrote its process id";
    EXPECT_EQ(Run.Output, "output done\r\n");
    EXPECT_TRUE(Run.Lingered);
    EXPECT_FALSE(Run.Stopped);
    EXPECT_FALSE(Run.TimedOut);
    EXPECT_FALSE(Run.Succeeded);
    EXPECT_EQ(ToolEndedText("BRCC32", Run),
              "BRCC32 closed its output but kept running, and was ended after 3 seconds");
    EXPECT_GE(EndedNs - StartNs, std::int64_t(StopGraceMs) * 1000000) << "the tool was not given its grace";
    EXPECT_LT(EndedNs - StartNs, std::int64_t(StopGraceMs + StopAbandonMs) * 1000000 + 1000000000)
        << "the wait was not bounded";
    EXPECT_GT(Pumps, 10) << "the window was not pumped while the tool lingered";
    EXPECT_TRUE(EndsWithin(Tool, std::chrono::seconds(2))) << "the tool still runs";
}

// A time limit ends a hung tool and what it started at once, without the grace a stop request gets,
// and the run has failed rather than been stopped.
TEST(RunTool, ATimeLimitEndsAHungToolAndWhatItStarted) {
    const std::string PidFile =
        (std::filesystem::temp_directory_path() / ("orvl-limit-" + std::to_string(getpid()))).string();
    std::filesystem::remove(PidFile);
    const std::int64_t StartNs = MonotonicNs();
    const TToolRun Run = RunTool(Quoted(ORVL_TEST_WRITER) + " --hang " + Quoted(PidFile), "", {}, {}, {},
                                 std::chrono::milliseconds(800));
    const std::int64_t EndedNs = MonotonicNs();
    std::ifstream Pids(PidFile);
    pid_t Tool = 0, Started = 0;
    Pids >> Tool >> Started;
    std::filesystem::remove(PidFile);
    ASSERT_GT(Tool, 0) << "the tool never wrote its process ids";
    EXPECT_TRUE(Run.TimedOut);
    EXPECT_FALSE(Run.Stopped);
    EXPECT_FALSE(Run.Succeeded);
    EXPECT_EQ(ToolEndedText("DCC32", Run), "DCC32 ran longer than the time limit of 800 ms and was ended");
    EXPECT_GE(EndedNs - StartNs, 800000000);
    EXPECT_LT(EndedNs - StartNs, 800000000 + std::int64_t(StopGraceMs) * 1000000)
        << "the limit waited for a grace time";
    EXPECT_FALSE(ProcessAlive(Tool)) << "the tool still runs";
    EXPECT_TRUE(EndsWithin(Started, std::chrono::seconds(2))) << "the process the tool started still runs";

    // A tool that ends within its limit is judged as any other.
    const TToolRun Quick =
        RunTool(Quoted(ORVL_TEST_WRITER) + " --exit 0", "", {}, {}, {}, std::chrono::seconds(30));
    EXPECT_FALSE(Quick.TimedOut);
    EXPECT_EQ(LimitText(std::chrono::seconds(1)), "1 second");
    EXPECT_EQ(LimitText(std::chrono::seconds(600)), "600 seconds");
}

TEST(RunCaptured, KeepsTheWindowPresentedAndTakesClicksWhileAToolIsSilent) {
    auto Owned = std::make_unique<TLiveHeadlessBackend>();
    TLiveHeadlessBackend* Backend = Owned.get();
    Application->SetBackend(std::move(Owned));

    // A dialog with a ticking label and a button, like the compile dialog's.
    auto* Dialog = new TForm(nullptr);
    Dialog->SetClientSize(200, 100);
    auto* Ticks = new TLabel(Dialog);
    Ticks->SetParent(Dialog);
    Ticks->SetBounds(8, 8, 180, 20);
    auto* Stop = new TButton(Dialog);
    Stop->SetParent(Dialog);
    Stop->SetBounds(60, 50, 80, 25);
    Stop->SetCaption("Stop");
    std::int64_t ClickedAtNs = 0;
    Stop->OnClick = [&](TObject*) { ClickedAtNs = MonotonicNs(); };
    auto* Timer = new TTimer(Dialog);
    int TickCount = 0;
    Timer->SetInterval(50);
    Timer->SetOnTimer([&](TObject*) { Ticks->SetCaption(std::to_string(++TickCount)); });
    Dialog->Show();
    Application->ProcessMessages();

    const std::int64_t StartNs = MonotonicNs();
    Backend->ClickForm = Dialog;
    Backend->ClickAt = {100, 62};
    Backend->ClickAtNs = StartNs + 500000000; // half a second into the tool's silence
    Backend->PresentedAtNs.clear();
    std::vector<std::string> Messages;
    const std::string Output = RunCaptured(
        "\"" ORVL_TEST_WRITER "\" --quiet 3000", "", [] { Application->ProcessMessages(); },
        [&](const std::string& Text) { Messages.push_back(Text); });
    const std::vector<std::int64_t> PresentedAtNs = Backend->PresentedAtNs;
    Dialog->Free();
    Application->SetBackend(CreateHeadlessBackend()); // frees Backend

    ASSERT_EQ(Output.rfind("written at ", 0), 0u) << Output;
    const std::int64_t WrittenAtNs = std::stoll(Output.substr(11));
    EXPECT_TRUE(Messages.empty());
    EXPECT_GE(WrittenAtNs - StartNs, 2900000000) << "the tool did not stay silent";
    ASSERT_NE(ClickedAtNs, 0) << "the click was never handled";
    EXPECT_LT(ClickedAtNs, WrittenAtNs) << "the click waited for the tool's output";
    // The ticking label asks for a frame every 50 ms; most of them reach the screen meanwhile.
    const auto Before = std::count_if(PresentedAtNs.begin(), PresentedAtNs.end(),
                                      [&](std::int64_t At) { return At < WrittenAtNs; });
    EXPECT_GE(Before, 30) << "frames presented while the tool was silent";
}

} // namespace

// Registrations and uninstalls killed at random instants and at every write, each followed by a start
// of the next run: the registry file and the output folder (every file's bytes) are then together as
// before the killed run or as after it.
#include "install/RegistryJournal.h"

#include "platform/os/RegistryWriteHook.h"
#include "tests/install/RegistrationSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int KillAtStage = 0;
int StagesSeen = 0;

void KillAtNthStage(TRegWriteStage) {
    if (++StagesSeen == KillAtStage)
        raise(SIGKILL);
}

// A run that hangs (a lock never let go) fails the test instead of holding it for ever.
constexpr auto ChildTimeLimit = std::chrono::seconds(60);

// Waits for Child's end, at most ChildTimeLimit; then it is killed and the wait counts as failed.
bool WaitBounded(pid_t Child, int& Status) {
    const auto Limit = std::chrono::steady_clock::now() + ChildTimeLimit;
    for (;;) {
        const pid_t Done = waitpid(Child, &Status, WNOHANG);
        if (Done == Child)
            return true;
        if (Done < 0)
            return false;
        if (std::chrono::steady_clock::now() > Limit) {
            kill(Child, SIGKILL);
            waitpid(Child, &Status, 0);
            ADD_FAILURE() << "a child process ran past " << ChildTimeLimit.count() << " s and was killed";
            return false;
        }
        usleep(200);
    }
}

// The loop's seed: ORVL_KILL_LOOP_SEED replays a run whose seed it printed.
unsigned LoopSeed() {
    if (const char* Given = std::getenv("ORVL_KILL_LOOP_SEED"); Given && *Given)
        return static_cast<unsigned>(std::strtoul(Given, nullptr, 10));
    return std::random_device()();
}

// Every file below Root (set-aside ones included) with its bytes.
std::map<std::string, std::string> FolderState(const fs::path& Root) {
    std::map<std::string, std::string> State;
    for (const auto& Entry : fs::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            State[fs::relative(Entry.path(), Root).string()] = ReadBytes(Entry.path());
    return State;
}

struct TOutcomes {
    int Rounds = 0;
    int AsBefore = 0;
    int AsAfter = 0;
    int Half = 0;
};

class RegistryKillLoop : public ::testing::Test {
protected:
    void SetUp() override {
        Registered = Run([&] { Box.Register(); });
        Uninstalled = Run([&] { Box.Uninstall(); }, Registered);
    }

    // Puts the registry file back to Bytes as a new file, so that no cached reading takes it for the
    // file it replaces.
    void Reset(const std::string& Bytes) {
        const std::string Temp = Box.RegistryFile.FileName() + ".reset";
        Box.Folder.Put("HKCU.reg.reset", Bytes);
        fs::rename(Temp, Box.RegistryFile.FileName());
        fs::remove(Box.Journal());
        fs::remove_all(Box.Folder.Path() / "Bpl");
        Box.PutPackages();
    }

    // The output folder, where the compiled packages are.
    std::map<std::string, std::string> Outputs() const { return FolderState(Box.Folder.Path() / "Bpl"); }

    // Runs Body to its end in a child from Start (the sandbox's first state when empty); the registry
    // file it leaves.
    template <typename TBody> std::string Run(TBody&& Body, const std::string& Start = std::string()) {
        if (Start.empty()) {
            Initial = Box.RegistryBytes();
            Installed = Outputs();
        } else {
            Reset(Start);
        }
        const pid_t Child = fork();
        if (Child == 0) {
            Body();
            std::_Exit(0);
        }
        int Status = 0;
        EXPECT_TRUE(WaitBounded(Child, Status) && WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        Removed = Outputs();
        return Box.RegistryBytes();
    }

    // One round: Body runs in a child from Start and is killed by Kill (given the child's id once it
    // is about to begin), or kills itself; then the next start recovers, in a process of its own.
    template <typename TBody, typename TKill>
    void Round(const std::string& Start, const std::string& After, TBody&& Body, TKill&& Kill,
               TOutcomes& Counts) {
        Reset(Start);
        const auto FilesBefore = Outputs();
        // Only an uninstall changes the output folder.
        const auto FilesAfter = After == Uninstalled ? Removed : FilesBefore;
        int Ready[2];
        ASSERT_EQ(pipe(Ready), 0);
        const pid_t Child = fork();
        if (Child == 0) {
            close(Ready[0]);
            (void)!write(Ready[1], "r", 1);
            try {
                Body();
            } catch (...) {
                std::_Exit(2);
            }
            std::_Exit(0);
        }
        close(Ready[1]);
        char Byte;
        (void)!read(Ready[0], &Byte, 1);
        close(Ready[0]);
        const auto Began = std::chrono::steady_clock::now();
        Kill(Child);
        int Status = 0;
        WaitBounded(Child, Status);
        LastRun =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Began);

        const pid_t Next = fork();
        if (Next == 0) {
            try {
                RecoverInterruptedRegistryRun();
            } catch (...) {
                std::_Exit(2);
            }
            std::_Exit(0);
        }
        EXPECT_TRUE(WaitBounded(Next, Status) && WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
            << "the next start failed";
        EXPECT_FALSE(fs::exists(Box.Journal()));
        const std::string Now = Box.RegistryBytes();
        const auto Files = Outputs();
        ++Counts.Rounds;
        if (Now == Start && Files == FilesBefore)
            ++Counts.AsBefore;
        else if (Now == After && Files == FilesAfter)
            ++Counts.AsAfter;
        else
            ++Counts.Half;
    }

    void Report(const char* What, const TOutcomes& Counts) {
        std::printf("[ kill loop ] %-46s %4d rounds: %4d as before, %4d complete, %d half\n", What,
                    Counts.Rounds, Counts.AsBefore, Counts.AsAfter, Counts.Half);
        EXPECT_EQ(Counts.Half, 0) << What;
        Total += Counts.Rounds;
    }

    TRegistrationSandbox Box;
    std::string Initial, Registered, Uninstalled;
    std::map<std::string, std::string> Installed, Removed; // the output folder before and after an uninstall
    int Total = 0;
    std::chrono::microseconds LastRun{0}; // from the child's start to its end, in the last round
};

TEST_F(RegistryKillLoop, EveryKilledRunIsWholeOrUndoneAfterTheNextStart) {
    auto Register = [&] { Box.Register(); };
    auto Uninstall = [&] { Box.Uninstall(); };
    auto NoKill = [](pid_t) {};
    const unsigned Seed = LoopSeed();
    std::mt19937 Random(Seed);
    std::printf("[ kill loop ] seed %u (ORVL_KILL_LOOP_SEED=%u replays it)\n", Seed, Seed);
    RecordProperty("seed", std::to_string(Seed));

    // Kills at random instants over a run's whole length.
    auto RandomKills = [&](const char* What, const std::string& Start, const std::string& After, auto&& Body,
                           int Rounds) {
        // The length of a whole run, over a few runs.
        TOutcomes Dry;
        std::chrono::microseconds Length{0};
        constexpr int Runs = 3;
        for (int I = 0; I < Runs; ++I) {
            Round(Start, After, Body, NoKill, Dry);
            Length += LastRun / Runs;
        }
        std::uniform_int_distribution<long> Instant(0, static_cast<long>(Length.count()));
        TOutcomes Counts;
        for (int I = 0; I < Rounds; ++I)
            Round(
                Start, After, Body,
                [&](pid_t Child) {
                    usleep(static_cast<useconds_t>(Instant(Random)));
                    kill(Child, SIGKILL);
                },
                Counts);
        std::printf("[ kill loop ] %s: one run takes about %lld us\n", What,
                    static_cast<long long>(Length.count()));
        Report(What, Counts);
    };
    RandomKills("registration, random instants", Initial, Registered, Register, 120);
    RandomKills("uninstall, random instants", Registered, Uninstalled, Uninstall, 80);

    // Kills aimed at every stage of every registry file write, with the values written together (as
    // on Linux) and one by one (as on Windows, where only the journal holds them together).
    auto AimedAtWrites = [&](const char* What, const std::string& Start, const std::string& After,
                             auto&& Body, bool OneByOne) {
        // Far more file writes than a registration or an uninstall makes.
        constexpr int MostStages = 200;
        TOutcomes Counts;
        bool PastLastWrite = false;
        for (int Stage = 1; Stage <= MostStages && !PastLastWrite; ++Stage) {
            const int Before = Counts.AsAfter;
            Round(
                Start, After,
                [&] {
                    SetRegistryBatchDeferral(!OneByOne);
                    KillAtStage = Stage;
                    SetRegistryWriteHook(KillAtNthStage);
                    Body();
                },
                NoKill, Counts);
            PastLastWrite = Counts.AsAfter > Before && Counts.Half == 0;
        }
        EXPECT_TRUE(PastLastWrite) << What << ": no run got past its last write in " << MostStages
                                   << " stages";
        Report(What, Counts);
    };
    AimedAtWrites("registration, at each write, together", Initial, Registered, Register, false);
    AimedAtWrites("registration, at each write, one by one", Initial, Registered, Register, true);
    AimedAtWrites("uninstall, at each write, together", Registered, Uninstalled, Uninstall, false);

    // Kills aimed at each change of the plan, and after the last one before the journal goes.
    auto AimedAtChanges = [&](const char* What, const std::string& Start, const std::string& After,
                              auto&& Body, int Changes, bool OneByOne) {
        TOutcomes Counts;
        for (int Step = 1; Step <= Changes + 1; ++Step)
            Round(
                Start, After,
                [&] {
                    SetRegistryBatchDeferral(!OneByOne);
                    setenv("ORVL_TEST_REGISTRY_FAULT", ("kill:" + std::to_string(Step)).c_str(), 1);
                    Body();
                },
                NoKill, Counts);
        Report(What, Counts);
    };
    const int Registration = 1 + TRegistrationSandbox::DesignPackages;
    // Two cuts of the search path, the packages, one palette page.
    const int Removal = 2 + TRegistrationSandbox::DesignPackages + 1;
    AimedAtChanges("registration, at each change, together", Initial, Registered, Register, Registration,
                   false);
    AimedAtChanges("registration, at each change, one by one", Initial, Registered, Register, Registration,
                   true);
    AimedAtChanges("uninstall, at each change, together", Registered, Uninstalled, Uninstall, Removal, false);

    // Kills aimed at the uninstall's files: once its registry step is on disk, and after each file
    // deleted.
    {
        TOutcomes Counts;
        for (int Step = 1; Step <= TRegistrationSandbox::DesignPackages + 1; ++Step)
            Round(
                Registered, Uninstalled,
                [&] {
                    const std::string Fault = Step <= TRegistrationSandbox::DesignPackages
                                                  ? "kill:delete:" + std::to_string(Step)
                                                  : std::string("kill:commit");
                    setenv("ORVL_TEST_FILE_FAULT", Fault.c_str(), 1);
                    Box.Uninstall();
                },
                NoKill, Counts);
        Report("uninstall, at each file and at its end", Counts);
    }

    std::printf("[ kill loop ] %d rounds in all\n", Total);
    EXPECT_GE(Total, 200);
    RecordProperty("rounds", Total);
}

} // namespace

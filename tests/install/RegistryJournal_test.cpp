#include "install/RegistryJournal.h"

#include "platform/os/OsError.h"
#include "platform/os/RegistryWriteHook.h"
#include "tests/install/RegistrationSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LogLines(const TRichEdit& Log) {
    std::vector<std::string> Lines;
    for (int I = 0; I < Log.Lines().Count(); ++I)
        Lines.push_back(Log.Lines()[I]);
    return Lines;
}

// Sets a variable for one test.
class TScopedVariable {
public:
    TScopedVariable(const char* Name, const std::string& Value) : FName(Name) {
        setenv(Name, Value.c_str(), 1);
    }
    ~TScopedVariable() { unsetenv(FName); }

private:
    const char* FName;
};

// Each value written on its own, as the Windows registry takes them, for the tests that stop a run
// between two values.
class TValueByValue {
public:
    explicit TValueByValue(bool On = true) { SetRegistryBatchDeferral(!On); }
    ~TValueByValue() { SetRegistryBatchDeferral(true); }
};

// Runs Body in a child process and returns its exit status (128 + signal when a signal ended it).
template <typename TBody> int InChild(TBody&& Body) {
    const pid_t Child = fork();
    if (Child == 0) {
        try {
            Body();
        } catch (...) {
            std::_Exit(2);
        }
        std::_Exit(0);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFSIGNALED(Status) ? 128 + WTERMSIG(Status) : WEXITSTATUS(Status);
}

// The changes of a registration of nineteen packages: "Search Path", the known-packages key (already
// there, so passed over) and one value per package.
constexpr int RegistrationChanges = 1 + TRegistrationSandbox::DesignPackages;

TEST(RegistryJournal, ARegistrationReportsEveryChangeWithItsFormerStateAndLeavesNoJournal) {
    TRegistrationSandbox Box;
    std::vector<std::string> Reported;
    TProcessLogReporter Report(Box.Log, Box.Bar, [] {});
    Report.OnRegistryEdit = [&](const TRegEdit& Edit, const TRegValueState& Before) {
        Reported.push_back(Edit.Name + (Before.Exists ? " was " + RegStateText(Before) : " was missing"));
    };
    RegisterPackages(Box.Ide, Box.ExeDir, "D2007", "D11", Box.Selection.Lines(), Report);
    ASSERT_EQ(Reported.size(), std::size_t(RegistrationChanges));
    EXPECT_EQ(Reported[0], "Search Path was $(BDS)\\lib;$(BDS)\\Imports");
    EXPECT_EQ(Reported[1], Box.Ide.BplOutputDir + "Orv01D11Dsgn.bpl was missing");
    EXPECT_FALSE(fs::exists(Box.Journal()));
}

// A failure at any change, or after the last one, leaves the registry file byte for byte as it was,
// whether the changes go to the file together (Linux) or one by one (as on Windows).
TEST(RegistryJournal, AFailureAtAnyChangeLeavesTheRegistryAsItWas) {
    for (bool OneByOne : {false, true}) {
        for (int Step : {1, 2, 11, RegistrationChanges, RegistrationChanges + 1}) {
            SCOPED_TRACE(std::string(OneByOne ? "one by one" : "together") + ", fault at change " +
                         std::to_string(Step));
            TRegistrationSandbox Box;
            const std::string Before = Box.RegistryBytes();
            TValueByValue Mode(OneByOne);
            TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "fail:" + std::to_string(Step));
            EXPECT_THROW(Box.Register(), ERegistryException);
            EXPECT_EQ(Box.RegistryBytes(), Before);
            EXPECT_FALSE(fs::exists(Box.Journal()));
            const std::vector<std::string> Lines = LogLines(Box.Log);
            ASSERT_EQ(Lines.size(), 1u);
            EXPECT_EQ(Lines[0].rfind("Nothing was registered, the registry is as it was: ", 0), 0u)
                << Lines[0];
        }
    }
}

// When the undoing of a failed step fails too, the run never claims the registry is as it was: it says
// that recovery is pending, the journal stays, and the next start puts the registry back, byte for
// byte, whether the changes went to the file together or one by one.
TEST(RegistryJournal, AnUndoThatFailsIsReportedPendingAndTheNextStartRestores) {
    for (const bool OneByOne : {false, true}) {
        for (const int Step : {2, RegistrationChanges}) {
            SCOPED_TRACE(std::string(OneByOne ? "one by one" : "together") + ", fault at change " +
                         std::to_string(Step));
            TRegistrationSandbox Box;
            const std::string Before = Box.RegistryBytes();
            {
                TValueByValue Mode(OneByOne);
                TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "failundo:" + std::to_string(Step));
                try {
                    Box.Register();
                    ADD_FAILURE() << "the registration did not fail";
                } catch (const ERegistryRecoveryPending& Error) {
                    EXPECT_NE(
                        Error.Pending().find("recovery pending: the next start restores the registry of "
                                             "Delphi 2007"),
                        std::string::npos)
                        << Error.Pending();
                    EXPECT_NE(std::string(Error.what()).find("The registry refused change"),
                              std::string::npos);
                }
            }
            EXPECT_TRUE(fs::exists(Box.Journal()));
            for (const std::string& Line : LogLines(Box.Log))
                EXPECT_EQ(Line.find("the registry is as it was"), std::string::npos) << Line;
            if (OneByOne) {
                EXPECT_NE(Box.RegistryBytes(), Before) << "the changes before the fault stayed";
            }

            const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
            EXPECT_TRUE(Recovery.Found);
            EXPECT_TRUE(Recovery.RolledBack);
            EXPECT_EQ(Recovery.Subject, "Delphi 2007");
            EXPECT_EQ(Box.RegistryBytes(), Before);
            EXPECT_FALSE(fs::exists(Box.Journal()));
        }
    }
}

TEST(RegistryJournal, WhatCannotBeReadFailsTheRegistrationBeforeAnyWrite) {
    struct TCase {
        const char* Why;
        void (*Spoil)(TRegistrationSandbox&);
    };
    const TCase Cases[] = {
        {"the last package is no package",
         [](TRegistrationSandbox& Box) { Box.Folder.Put("Bpl/Orv19D11Dsgn.bpl", "MZ"); }},
        {"the last package is missing",
         [](TRegistrationSandbox& Box) { fs::remove(Box.Folder.Path() / "Bpl/Orv19D11Dsgn.bpl"); }},
        {"the search path is a number",
         [](TRegistrationSandbox& Box) {
             TRegistry Registry;
             Registry.OpenKey(Box.Base + "Library", TRegOpen::roExisting);
             Registry.WriteInteger("Search Path", 7);
         }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TRegistrationSandbox Box;
        Case.Spoil(Box);
        const std::string Before = Box.RegistryBytes();
        EXPECT_ANY_THROW(Box.Register());
        EXPECT_EQ(Box.RegistryBytes(), Before);
        EXPECT_FALSE(fs::exists(Box.Journal()));
        ASSERT_EQ(Box.Log.Lines().Count(), 1);
        EXPECT_EQ(Box.Bar.Position(), 0) << "no step is counted for a registration that made nothing";
    }
}

// A run killed between two values leaves a journal; the next start puts every value back.
TEST(RegistryJournal, ARunKilledHalfWayIsUndoneAtTheNextStart) {
    for (int Step : {2, 12, RegistrationChanges}) {
        SCOPED_TRACE("killed before change " + std::to_string(Step));
        TRegistrationSandbox Box;
        const std::string Before = Box.RegistryBytes();
        {
            TValueByValue Mode;
            TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "kill:" + std::to_string(Step));
            ASSERT_EQ(InChild([&] { Box.Register(); }), 137);
        }
        ASSERT_TRUE(fs::exists(Box.Journal()));
        EXPECT_NE(Box.RegistryBytes(), Before) << "the child wrote some values before it was killed";

        const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
        EXPECT_TRUE(Recovery.Found);
        EXPECT_TRUE(Recovery.RolledBack);
        EXPECT_EQ(Recovery.Subject, "Delphi 2007");
        EXPECT_EQ(Recovery.LogLines.size(), std::size_t(Step - 1)) << "one line per value put back";
        EXPECT_EQ(Recovery.LogLines.back(),
                  "Restored the former data of 'Search Path' of HKEY_CURRENT_USER\\" + Box.Base + "Library");
        EXPECT_EQ(Box.RegistryBytes(), Before);
        EXPECT_FALSE(fs::exists(Box.Journal()));
        EXPECT_FALSE(RecoverInterruptedRegistryRun().Found) << "a second start finds nothing to do";
    }
    EXPECT_EQ(RecoveryMessage("Delphi 7"),
              "Une opération interrompue a été annulée : le registre de Delphi 7 a été rétabli.");
}

TEST(RegistryJournal, ARunKilledAfterItsLastChangeIsKept) {
    TRegistrationSandbox Box;
    {
        TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "kill:" + std::to_string(RegistrationChanges + 1));
        ASSERT_EQ(InChild([&] { Box.Register(); }), 137);
    }
    ASSERT_TRUE(fs::exists(Box.Journal()));
    const std::string Registered = Box.RegistryBytes();
    const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
    EXPECT_TRUE(Recovery.Found);
    EXPECT_FALSE(Recovery.RolledBack);
    EXPECT_EQ(Box.RegistryBytes(), Registered);
    EXPECT_FALSE(fs::exists(Box.Journal()));
}

TEST(RegistryJournal, ADamagedJournalIsReportedAndKept) {
    for (const char* Text : {"", "ORVL registry journal 1\nsubject x41\n",
                             "ORVL registry journal 1\nvalue x41\nend\n", "something else\nend\n"}) {
        SCOPED_TRACE(Text);
        TRegistrationSandbox Box;
        Box.Folder.Put("HKCU.reg.journal", Text);
        const std::string Before = Box.RegistryBytes();
        EXPECT_THROW(RecoverInterruptedRegistryRun(), ERegistryException);
        EXPECT_TRUE(fs::exists(Box.Journal()));
        EXPECT_EQ(Box.RegistryBytes(), Before);
        EXPECT_THROW(Box.Register(), ERegistryException) << "nor is it written over by a new run";
        EXPECT_EQ(Box.RegistryBytes(), Before);
    }
}

TEST(RegistryJournal, AnExpandableSearchPathStaysExpandableThroughInstallAndUninstall) {
    TRegistrationSandbox Box(REG_EXPAND_SZ);
    {
        // A page named like one of the library's would go with the uninstall.
        TRegistry Palette;
        Palette.OpenKey(Box.Base + "Palette", TRegOpen::roExisting);
        Palette.DeleteValue("Orv Page 07");
    }
    const std::string Before = Box.RegistryBytes();
    Box.Register();
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly(Box.Base + "Library"));
    EXPECT_EQ(Registry.GetDataType("Search Path"), TRegDataType::rdExpandString);
    EXPECT_EQ(Registry.ReadString("Search Path"),
              "$(BDS)\\lib;$(BDS)\\Imports;" + Box.ExeDir + "Libs\\D2007;" + Box.ExeDir + "Resources");
    Box.Uninstall();
    EXPECT_EQ(Registry.GetDataType("Search Path"), TRegDataType::rdExpandString);
    EXPECT_EQ(Box.RegistryBytes(), Before);
}

// The read of "Search Path" and its write are one change for the other processes: a writer that comes
// in between waits, and its entry is kept.
TEST(RegistryJournal, ABatchKeepsOtherWritersOutFromReadToWrite) {
    TRegistrationSandbox Box;
    const std::string Key = Box.Base + "Library";
    int Go[2];
    ASSERT_EQ(pipe(Go), 0);
    const pid_t Child = fork();
    if (Child == 0) {
        close(Go[1]);
        char Byte;
        (void)!read(Go[0], &Byte, 1); // the batch has read "Search Path" and is about to write it
        SetRegString(Key, "Search Path", RegString(Key, "Search Path") + ";Other");
        std::_Exit(0);
    }
    close(Go[0]);
    {
        TRegistryBatch Batch;
        const std::string Former = RegStateText(ReadRegValue(Key, "Search Path"));
        (void)!write(Go[1], "g", 1);
        usleep(200 * 1000); // time for the other writer to read "Search Path" if it could
        SetRegString(Key, "Search Path", Former + ";Ours");
        Batch.Commit();
    }
    close(Go[1]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_EQ(RegString(Key, "Search Path"), "$(BDS)\\lib;$(BDS)\\Imports;Ours;Other");
}

TEST(RegistryJournal, AnUninstallFailingAtAnyChangeLeavesTheRegistryAsItWas) {
    for (bool OneByOne : {false, true}) {
        for (int Step : {1, 3, 22}) {
            SCOPED_TRACE(std::string(OneByOne ? "one by one" : "together") + ", fault at change " +
                         std::to_string(Step));
            TRegistrationSandbox Box;
            Box.Register();
            const std::string Registered = Box.RegistryBytes();
            TValueByValue Mode(OneByOne);
            TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "fail:" + std::to_string(Step));
            EXPECT_THROW(Box.Uninstall(), ERegistryException);
            // Values put back after a deletion come last in their key: the same values, maybe in
            // another order, when they went one by one.
            if (!OneByOne) {
                EXPECT_EQ(Box.RegistryBytes(), Registered);
            }
            EXPECT_EQ(RegValueNames(Box.Base + "Known Packages").size(), std::size_t(1 + Box.DesignPackages));
            EXPECT_EQ(RegString(Box.Base + "Palette", "Orv Page 07"), "TOrvSeven");
            EXPECT_FALSE(fs::exists(Box.Journal()));
        }
    }
}

// A value the user (or the IDE) changed between the kill and the next start is neither what the run
// found nor what it wrote: the recovery keeps it and names it, whether it undoes the run or not.
TEST(RegistryJournal, AValueChangedSinceAKillIsKeptAndNamed) {
    const struct {
        int KilledBefore;
        bool Undone;
    } Cases[] = {{12, true}, {RegistrationChanges + 1, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE("killed before change " + std::to_string(Case.KilledBefore));
        TRegistrationSandbox Box;
        const std::string Key = Box.Base + "Library";
        {
            TValueByValue Mode;
            TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "kill:" + std::to_string(Case.KilledBefore));
            ASSERT_EQ(InChild([&] { Box.Register(); }), 137);
        }
        const std::string Mine = RegString(Key, "Search Path") + ";C:\\Mine";
        SetRegString(Key, "Search Path", Mine);

        const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
        EXPECT_EQ(Recovery.RolledBack, Case.Undone);
        EXPECT_EQ(RegString(Key, "Search Path"), Mine);
        ASSERT_EQ(Recovery.Kept.size(), 1u);
        EXPECT_EQ(Recovery.Kept[0], "Search Path (HKEY_CURRENT_USER\\" + Key + ")");
        EXPECT_NE(std::find(Recovery.LogLines.begin(), Recovery.LogLines.end(),
                            "Kept 'Search Path' of HKEY_CURRENT_USER\\" + Key +
                                ", changed since the interrupted run"),
                  Recovery.LogLines.end());
        EXPECT_EQ(RegValueNames(Box.Base + "Known Packages").size(),
                  Case.Undone ? 1u : std::size_t(1 + Box.DesignPackages));
        const std::string Message = RecoveryMessage(Recovery);
        EXPECT_NE(Message.find("Ces valeurs, modifiées depuis, ont été conservées : Search Path ("),
                  std::string::npos)
            << Message;
        EXPECT_NE(RecoveryConsoleText(Recovery).find("values changed since the run were kept: Search Path"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(Box.Journal()));
    }
}

// A journal beside a registry it was not written for (copied, or the registry file moved) is reported
// and left where it is, and that registry is not touched.
TEST(RegistryJournal, AJournalOfAnotherRegistryIsLeftAlone) {
    std::string Journal;
    {
        TRegistrationSandbox Other;
        TScopedVariable Fault("ORVL_TEST_REGISTRY_FAULT", "kill:3");
        ASSERT_EQ(InChild([&] { Other.Register(); }), 137);
        Journal = ReadFileBytes(Other.Journal());
    }
    TRegistrationSandbox Box;
    Box.Folder.Put("HKCU.reg.journal", Journal);
    const std::string Before = Box.RegistryBytes();
    const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
    EXPECT_TRUE(Recovery.Found);
    EXPECT_TRUE(Recovery.Foreign);
    EXPECT_FALSE(Recovery.RolledBack);
    EXPECT_EQ(Box.RegistryBytes(), Before);
    EXPECT_EQ(ReadFileBytes(Box.Journal()), Journal);
    EXPECT_NE(Recovery.Registry, Box.RegistryFile.FileName());
    EXPECT_NE(
        RecoveryMessage(Recovery).find("concerne un autre registre que celui-ci (" + Recovery.Registry + ")"),
        std::string::npos);
}

// A refused registry write ends the uninstall before any file is deleted; a kill at any point leaves
// no registered package without its file, and the next start deletes what a registry step on disk
// (kill:23 comes after its last change) left.
TEST(RegistryJournal, AnUninstallDeletesNoFileOfARegisteredPackage) {
    auto Missing = [](const TRegistrationSandbox& Box) {
        int Count = 0;
        for (const std::string& Name : RegValueNames(Box.Base + "Known Packages"))
            if (Name.rfind(Box.Ide.BplOutputDir, 0) == 0 && !FileExists(Name))
                ++Count;
        return Count;
    };
    const char* Faults[] = {"ORVL_TEST_REGISTRY_FAULT=fail:3",    "ORVL_TEST_REGISTRY_FAULT=kill:2",
                            "ORVL_TEST_REGISTRY_FAULT=kill:23",   "ORVL_TEST_FILE_FAULT=kill:commit",
                            "ORVL_TEST_FILE_FAULT=kill:delete:1", "ORVL_TEST_FILE_FAULT=kill:delete:11"};
    for (const char* Fault : Faults) {
        SCOPED_TRACE(Fault);
        TRegistrationSandbox Box;
        Box.Register();
        const std::string Setting = Fault;
        const std::string Name = Setting.substr(0, Setting.find('='));
        const bool Kill = Setting.find("=kill") != std::string::npos;
        {
            TScopedVariable Variable(Name.c_str(), Setting.substr(Name.size() + 1));
            EXPECT_EQ(InChild([&] { Box.Uninstall(); }), Kill ? 137 : 2);
        }
        EXPECT_EQ(Missing(Box), 0) << "before the next start";
        const bool PastRegistry =
            Setting.find("FILE") != std::string::npos || Setting.find("kill:23") != std::string::npos;
        if (Kill)
            RecoverInterruptedRegistryRun();
        EXPECT_FALSE(fs::exists(Box.Journal()));
        EXPECT_EQ(Missing(Box), 0);
        const std::size_t Left =
            fs::exists(Box.Folder.Path() / "Bpl")
                ? std::distance(fs::directory_iterator(Box.Folder.Path() / "Bpl"), fs::directory_iterator())
                : 0;
        EXPECT_EQ(Left, PastRegistry ? 0u : std::size_t(Box.DesignPackages));
    }
}

} // namespace

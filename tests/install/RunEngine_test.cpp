// The engine behind both front ends: a request in, a result out. Uninstalls of the registration
// sandbox stand for every operation: they run no tool, so the result's path through the engine shows
// alone.
#include "install/RunEngine.h"

#include "tests/install/RegistrationSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct TEngineCase : TRegistrationSandbox {
    TEngineCase() {
        Reporter.OnMessage = [this](const std::string& Text) { Messages.push_back(Text); };
        Register();
        Log.Lines().Clear();
    }
    TRunRequest Request(TRunOperation Operation = TRunOperation::opUninstall) const {
        TRunRequest Result;
        Result.Operation = Operation;
        Result.Ide = &Ide;
        Result.ExeDir = ExeDir;
        Result.Catalogue = Catalogue.Lines();
        Result.CataloguePackages = Selection.Lines();
        return Result;
    }
    bool Logged(const std::string& Part) const {
        for (int I = 0; I < Log.Lines().Count(); ++I)
            if (Log.Lines()[I].find(Part) != std::string::npos)
                return true;
        return false;
    }

    TProcessLogReporter Reporter{Log, Bar, [] {}};
    std::vector<std::string> Messages;
};

TEST(RunEngine, AnUninstallReportsWhatItDeletedAndUnregistered) {
    TEngineCase Box;
    const TRunResult Result = RunOperation(Box.Request(), Box.Reporter);
    EXPECT_TRUE(Result.Started);
    EXPECT_EQ(Result.Outcome, TRunOutcome::roSucceeded);
    EXPECT_EQ(Result.IdeName, "Delphi 2007");
    EXPECT_EQ(Result.Selection, Box.Selection.Lines());
    EXPECT_EQ(Result.DeletedFiles.size(), std::size_t(TRegistrationSandbox::DesignPackages));
    // Two cuts of the search path, one Known Packages value per package, one palette page.
    EXPECT_EQ(Result.RegistryEdits.size(), std::size_t(2 + TRegistrationSandbox::DesignPackages + 1));
    EXPECT_EQ(
        Result.RegistryEdits[0].rfind("set HKCU\\Software\\Borland\\BDS\\5.0\\Library \"Search Path\"", 0),
        0u)
        << Result.RegistryEdits[0];
    // The same edits as data, one for one: the first cut of the search path had a value before it.
    ASSERT_EQ(Result.RegistryChanges.size(), Result.RegistryEdits.size());
    EXPECT_EQ(Result.RegistryChanges[0].Edit.Name, "Search Path");
    EXPECT_TRUE(Result.RegistryChanges[0].Before.Exists);
    EXPECT_FALSE(Result.Failure);
    EXPECT_TRUE(Box.Messages.empty());
}

// Refusals before the run begins touch nothing; a stop asked before the run leaves everything too and
// says the run was cancelled; registry changes that cannot be undone are reported pending.
TEST(RunEngine, RefusalsCancellationAndAPendingRecovery) {
    const struct {
        const char* Why;
        void (*Prepare)(TEngineCase&, TRunRequest&);
        const char* Fault; // ORVL_TEST_REGISTRY_FAULT, or null
        bool Started;
        TRunOutcome Outcome;
        const char* Message; // the user's message, or null
        bool Untouched;      // the registry and the files are as before
    } Cases[] = {
        {"no IDE chosen", [](TEngineCase&, TRunRequest& R) { R.Ide = nullptr; }, nullptr, false,
         TRunOutcome::roRefused, NoTargetText, true},
        {"an empty catalogue",
         [](TEngineCase&, TRunRequest& R) {
             R.Operation = TRunOperation::opInstall;
             R.CataloguePackages.clear();
         },
         nullptr, true, TRunOutcome::roRefused, NoPackageText, true},
        {"an install of no package",
         [](TEngineCase&, TRunRequest& R) { R.Operation = TRunOperation::opInstall; }, nullptr, true,
         TRunOutcome::roRefused, NoPackageText, true},
        // Built as Win32 it would be reported built for a platform it never was.
        {"a platform the run cannot build",
         [](TEngineCase&, TRunRequest& R) {
             R.Operation = TRunOperation::opRepair;
             R.Platforms = {"Win64"};
         },
         nullptr, true, TRunOutcome::roRefused, nullptr, true},
        {"stopped before it began", [](TEngineCase&, TRunRequest& R) { R.Cancel.Request(); }, nullptr, true,
         TRunOutcome::roCancelled, nullptr, true},
        {"a change refused and undone", [](TEngineCase&, TRunRequest&) {}, "fail:2", true,
         TRunOutcome::roFailed, nullptr, false},
        {"a change refused and not undone", [](TEngineCase&, TRunRequest&) {}, "failundo:2", true,
         TRunOutcome::roFailed, nullptr, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TEngineCase Box;
        const std::string Before = Box.RegistryBytes();
        TRunRequest Request = Box.Request();
        Case.Prepare(Box, Request);
        if (Case.Fault)
            setenv("ORVL_TEST_REGISTRY_FAULT", Case.Fault, 1);
        const TRunResult Result = RunOperation(Request, Box.Reporter);
        unsetenv("ORVL_TEST_REGISTRY_FAULT");
        EXPECT_EQ(Result.Started, Case.Started);
        EXPECT_EQ(Result.Outcome, Case.Outcome) << OutcomeName(Result.Outcome);
        EXPECT_EQ(Box.Messages,
                  Case.Message ? std::vector<std::string>{Case.Message} : std::vector<std::string>{});
        if (Case.Untouched) {
            EXPECT_EQ(Box.RegistryBytes(), Before);
            EXPECT_TRUE(Result.DeletedFiles.empty());
        }
        ASSERT_TRUE(Result.Failure);
        const bool Pending = std::string(Case.Fault ? Case.Fault : "").rfind("failundo", 0) == 0;
        EXPECT_EQ(Result.RecoveryPending.empty(), !Pending) << Result.RecoveryPending;
        EXPECT_EQ(fs::exists(Box.Journal()), Pending);
        if (Pending) {
            EXPECT_TRUE(Box.Logged("recovery pending: the next start restores the registry of Delphi 2007"));
            EXPECT_NE(Result.ErrorText.find("recovery pending"), std::string::npos) << Result.ErrorText;
            RecoverInterruptedRegistryRun();
            EXPECT_EQ(Box.RegistryBytes(), Before);
        } else if (Case.Fault) {
            EXPECT_EQ(Box.RegistryBytes(), Before);
        }
    }
}

// A request that reaches the engine while a run goes on (through the running one's message pump)
// starts nothing and reports nothing.
TEST(RunEngine, ASecondRunDuringARunStartsNothing) {
    TEngineCase Box;
    TRunResult Second;
    int Pumps = 0;
    TProcessLogReporter Reporter(Box.Log, Box.Bar, [&] {
        if (Pumps++ == 0) {
            EXPECT_TRUE(OperationRunning());
            Second = RunOperation(Box.Request(), Box.Reporter);
        }
    });
    const TRunResult First = RunOperation(Box.Request(), Reporter);
    EXPECT_TRUE(First.Succeeded());
    EXPECT_FALSE(Second.Started);
    EXPECT_TRUE(Box.Messages.empty());
    EXPECT_FALSE(OperationRunning());
}

} // namespace

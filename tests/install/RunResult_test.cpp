// The run's result as the builds fill it: each package counts its own messages from the compile
// dialog's running totals, and the first failure of a run is the one kept.
#include "compile/ProcessRunner.h"
#include "install/RunResult.h"

#include <gtest/gtest.h>

namespace {

TEST(RunResult, PackagesCountTheirOwnMessagesAndTheFirstFailureIsKept) {
    TRunResult result;
    result.SetPackages({"OrvCore", "OrvApp", "OrvDocks", "OrvLed"});
    // Counters as the compile dialog keeps them: running totals of the whole build.
    result.PackageFileStarted("OrvCore", "OrvCoreD7R.dpk", "Win32", 0, 0, 0);
    result.PackageFileEnded(1, 0, 0, false, "", "Error.");
    result.PackageFileStarted("OrvApp", "OrvAppD7R.dpk", "Win32", 1, 0, 0);
    result.PackageFileEnded(1, 2, 0, false, "", "Error.");
    result.PackageFileStarted("OrvApp", "OrvAppD7Dsgn.dpk", "Win32", 1, 2, 0);
    result.PackageFileEnded(3, 2, 0, false, "", "Error.");
    result.PackageFileStarted("OrvDocks", "OrvDocksD7R.dpk", "Win32", 3, 2, 0);
    result.PackageFileEnded(3, 2, 2, true, "OrvDockPanel.pas(12) Error: Undeclared identifier", "Error.");
    result.SetFailure("", "", "a registry error after it");

    const std::vector<TPackageResult>& packages = result.Packages;
    ASSERT_EQ(packages.size(), 4u);
    const struct {
        TPackageState State;
        unsigned Hints, Warnings, Errors;
    } expected[] = {
        {TPackageState::psBuilt, 1, 0, 0},
        {TPackageState::psBuilt, 2, 2, 0}, // both its files
        {TPackageState::psFailed, 0, 0, 2},
        {TPackageState::psSkipped, 0, 0, 0},
    };
    for (std::size_t i = 0; i < packages.size(); ++i) {
        SCOPED_TRACE(packages[i].Name);
        EXPECT_EQ(packages[i].State, expected[i].State);
        EXPECT_EQ(packages[i].Hints, expected[i].Hints);
        EXPECT_EQ(packages[i].Warnings, expected[i].Warnings);
        EXPECT_EQ(packages[i].Errors, expected[i].Errors);
    }
    ASSERT_TRUE(result.Failure);
    EXPECT_EQ(result.Failure->PackageFile, "OrvDocksD7R.dpk");
    EXPECT_EQ(result.Failure->Platform, "Win32");
    EXPECT_EQ(result.Failure->Line, "OrvDockPanel.pas(12) Error: Undeclared identifier");

    // A tool that never ran has no error line: its failure is the reason given.
    TRunResult silent;
    silent.SetPackages({"OrvCore"});
    silent.PackageFileStarted("OrvCore", "OrvCoreD7R.dpk", "Win32", 0, 0, 0);
    silent.PackageFileEnded(0, 0, 1, true, "", RunStartFailedText);
    ASSERT_TRUE(silent.Failure);
    EXPECT_EQ(silent.Failure->Line, RunStartFailedText);
    // A design-time file that fails after its runtime file was built fails the package.
    TRunResult design;
    design.SetPackages({"OrvApp"});
    design.PackageFileStarted("OrvApp", "OrvAppD7R.dpk", "Win32", 0, 0, 0);
    design.PackageFileEnded(0, 0, 0, false, "", "Error.");
    design.PackageFileStarted("OrvApp", "OrvAppD7Dsgn.dpk", "Win32", 0, 0, 0);
    design.PackageFileEnded(0, 0, 1, true, "", "Error.");
    EXPECT_EQ(design.Packages[0].State, TPackageState::psFailed);
}

// Each platform counts its own builds; the package adds them up, and a Win64 failure after a Win32
// success fails the package and names its platform, the later packages' platforms staying skipped.
TEST(RunResult, EachPlatformOfAPackageCountsItsOwnBuilds) {
    TRunResult result;
    result.SetPackages({"OrvCore", "OrvApp"}, {"Win32", "Win64"});
    result.PackageFileStarted("OrvCore", "OrvCoreD16R.dpk", "Win32", 0, 0, 0);
    result.PackageFileEnded(1, 0, 0, false, "", "Error.");
    result.PackageFileStarted("OrvCore", "OrvCoreD16R.dpk", "Win64", 1, 0, 0);
    result.PackageFileEnded(1, 1, 1, true,
                            "OrvCoreD16R.dpk(30) Error: E2202 Required package 'rtl' not found", "Error.");

    const TPackageResult& core = result.Packages[0];
    ASSERT_EQ(core.Platforms.size(), 2u);
    EXPECT_EQ(core.State, TPackageState::psFailed);
    EXPECT_EQ(core.Hints + core.Warnings + core.Errors, 3u);
    EXPECT_EQ(core.Platforms[0].Platform, "Win32");
    EXPECT_EQ(core.Platforms[0].State, TPackageState::psBuilt);
    EXPECT_EQ(core.Platforms[0].Hints, 1u);
    EXPECT_EQ(core.Platforms[1].State, TPackageState::psFailed);
    EXPECT_EQ(core.Platforms[1].Warnings + core.Platforms[1].Errors, 2u);
    EXPECT_EQ(result.Packages[1].Platforms[0].State, TPackageState::psSkipped);
    EXPECT_EQ(result.Packages[1].Platforms[1].State, TPackageState::psSkipped);
    ASSERT_TRUE(result.Failure);
    EXPECT_EQ(result.Failure->PackageFile, "OrvCoreD16R.dpk");
    EXPECT_EQ(result.Failure->Platform, "Win64");
}

// Fail keeps the first outcome that is not a success and the first failure line.
TEST(RunResult, TheFirstFailureDecides) {
    TRunResult result;
    result.Fail(TRunOutcome::roCancelled, "Stopped");
    result.Fail(TRunOutcome::roFailed, "later");
    EXPECT_EQ(result.Outcome, TRunOutcome::roCancelled);
    ASSERT_TRUE(result.Failure);
    EXPECT_EQ(result.Failure->Line, "Stopped");
    EXPECT_FALSE(result.Succeeded());
}

// A token's copies share one stop; a deadline that has passed stops the run as a request does.
TEST(CancelToken, CopiesShareTheStopAndADeadlineStopsToo) {
    TCancelToken token;
    const TCancelToken copy = token;
    EXPECT_FALSE(copy.Requested());
    token.Request();
    EXPECT_TRUE(copy.Requested());

    TCancelToken timed;
    timed.SetDeadline(std::chrono::steady_clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(timed.Requested());
    timed.SetDeadline(std::chrono::steady_clock::now() - std::chrono::milliseconds(1));
    EXPECT_TRUE(timed.Requested());
}

} // namespace

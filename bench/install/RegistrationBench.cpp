// What the registry journal adds to a registration of nineteen design-time packages: the registration
// as it runs (journal written durably, values planned and written, journal removed), the journal's own
// durable write and removal alone, and the same values written one durable write each without a
// journal, as the registration wrote them before.
#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/IdeRegistration.h"
#include "install/ProcessLogReporter.h"
#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"
#include "platform/ui/RichEdit.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int DesignPackages = 19;
const std::string Base = "Software\\Borland\\BDS\\5.0\\";

class TNoBar final : public IProgressTarget {
public:
    int Max() const override { return 1000; }
    void SetMax(int) override {}
    int Position() const override { return 0; }
    void SetPosition(int) override {}
};

// A registry of its own with the IDE's settings, and the compiled packages, in a temporary folder.
struct TBenchSandbox {
    TBenchSandbox() {
        Folder = (std::filesystem::temp_directory_path() / "orvl-install-bench").string() + "/";
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder + "Bpl");
        setenv("ORVL_REGISTRY", (Folder + "HKCU.reg").c_str(), 1);
        unsetenv("ORVL_JOURNAL");
        Ide.Version = 110;
        Ide.Name = "Delphi 2007";
        Ide.BplOutputDir = Folder + "Bpl\\";
        ExeDir = Folder + "Dist\\";
        const std::string Package =
            ReadFileBytes(std::string(ORVL_INSTALL_FIXTURES) + "/packages/WithDescription.bpl");
        Selection.Add("OrvCore");
        for (int I = 1; I <= DesignPackages; ++I) {
            char Name[16];
            std::snprintf(Name, sizeof Name, "Orv%02d", I);
            Selection.Add(Name);
            std::ofstream(Folder + "Bpl/" + Name + "D11Dsgn.bpl", std::ios::binary) << Package;
        }
    }
    ~TBenchSandbox() { std::filesystem::remove_all(Folder); }

    // The IDE's settings before any registration.
    void Reset() {
        std::filesystem::remove(Folder + "HKCU.reg");
        TRegistry Registry;
        Registry.OpenKey(Base + "Library", TRegOpen::roCreate);
        Registry.WriteString("Search Path", "$(BDS)\\lib;$(BDS)\\Imports");
        Registry.OpenKey("\\" + Base + "Known Packages", TRegOpen::roCreate);
        Registry.WriteString("$(BDS)\\Bin\\dclstd100.bpl", "Borland Standard Components");
    }

    std::string Folder;
    TDelphiCompiler Ide;
    std::string ExeDir;
    TStringList Selection;
    TRichEdit Log{nullptr};
    TNoBar Bar;
};

void RegistrationWithJournal(benchmark::State& State) {
    TBenchSandbox Box;
    for (auto _ : State) {
        State.PauseTiming();
        Box.Reset();
        Box.Log.Lines().Clear();
        State.ResumeTiming();
        TProcessLogReporter Report(Box.Log, Box.Bar, [] {});
        RegisterPackages(Box.Ide, Box.ExeDir, "D2007", "D11", Box.Selection.Lines(), Report);
    }
}
BENCHMARK(RegistrationWithJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The journal's part alone: its text for nineteen packages written durably, then removed durably.
void JournalWriteAndRemoval(benchmark::State& State) {
    TBenchSandbox Box;
    std::string Text = "ORVL registry journal 1\nsubject x44656c70686920323030370a\n";
    for (int I = 0; I <= DesignPackages + 1; ++I)
        Text += "value x" + std::string(180, 'a') + " x" + std::string(120, 'b') + " - 1:x" +
                std::string(60, 'c') + "\n";
    Text += "end\n";
    const std::string Journal = Box.Folder + "HKCU.reg.journal";
    for (auto _ : State) {
        WriteFileDurably(Journal, Text);
        DeleteFileDurably(Journal);
    }
}
BENCHMARK(JournalWriteAndRemoval)->Unit(benchmark::kMillisecond)->UseRealTime();

// The registration's reads and writes as they were made before: each value one durable write, no
// journal, no batch.
void RegistrationValueByValueWithoutJournal(benchmark::State& State) {
    TBenchSandbox Box;
    for (auto _ : State) {
        State.PauseTiming();
        Box.Reset();
        State.ResumeTiming();
        TRegistry Registry;
        Registry.OpenKey(Base + "Library", TRegOpen::roCreate);
        Registry.WriteString("Search Path", Registry.ReadString("Search Path") + ";" + Box.ExeDir +
                                                "Libs\\D2007;" + Box.ExeDir + "Resources");
        Registry.OpenKey("\\" + Base + "Known Packages", TRegOpen::roCreate);
        for (int I = 1; I <= DesignPackages; ++I) {
            const std::string File = Box.Ide.BplOutputDir + Box.Selection.Strings(I) + "D11Dsgn.bpl";
            Registry.WriteString(File, GetPackageDescription(File));
        }
    }
}
BENCHMARK(RegistrationValueByValueWithoutJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

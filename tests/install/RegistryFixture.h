#pragma once

#include "install/ProgressTarget.h"
#include "platform/os/Registry.h"
#include "tests/install/TempFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

// A progress bar stand-in that keeps its position within 0 .. Max, as the real bar does, and
// remembers every position it was given.
class TFakeBar final : public IProgressTarget {
public:
    int Max() const override { return FMax; }
    void SetMax(int Value) override { FMax = Value; }
    int Position() const override { return FPosition; }
    void SetPosition(int Value) override {
        FPosition = Value < 0 ? 0 : Value > FMax ? FMax : Value;
        Positions.push_back(FPosition);
    }
    std::vector<int> Positions;

private:
    int FMax = 100;
    int FPosition = 0;
};

// Points the registry at a file of its own for one test.
class TScopedRegistryFile {
public:
    explicit TScopedRegistryFile(const TTempFolder& Folder) : FFile(Folder.Dir() + "HKCU.reg") {
        const char* Old = std::getenv("ORVL_REGISTRY");
        FHadOld = Old != nullptr;
        if (Old)
            FOld = Old;
        setenv("ORVL_REGISTRY", FFile.c_str(), 1);
    }
    ~TScopedRegistryFile() {
        if (FHadOld)
            setenv("ORVL_REGISTRY", FOld.c_str(), 1);
        else
            unsetenv("ORVL_REGISTRY");
    }
    const std::string& FileName() const { return FFile; }

private:
    std::string FFile;
    std::string FOld;
    bool FHadOld = false;
};

inline void SetRegString(const std::string& Key, const std::string& Name, const std::string& Value) {
    TRegistry Registry;
    Registry.OpenKey(Key, TRegOpen::roCreate);
    Registry.WriteString(Name, Value);
}

// The value's text, or "<missing>" when the key or the value is not there.
inline std::string RegString(const std::string& Key, const std::string& Name) {
    TRegistry Registry;
    if (!Registry.OpenKeyReadOnly(Key) || !Registry.ValueExists(Name))
        return "<missing>";
    return Registry.ReadString(Name);
}

inline std::vector<std::string> RegValueNames(const std::string& Key) {
    TRegistry Registry;
    if (!Registry.OpenKeyReadOnly(Key))
        return {"<no key>"};
    return Registry.GetValueNames();
}

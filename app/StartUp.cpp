#include "app/StartUp.h"

#include "app/OrvDelphiUtils.h"
#include "app/RegistryHealth.h"
#include "platform/os/InstanceLock.h"

TStartCheck CheckStartUp(std::string& Message, TRegistryRecovery& Recovery) {
    auto* DelphiUtils = new TOrvDelphiUtils(nullptr);
    const bool IdeRunning = DelphiUtils->IsDelphiRunning();
    DelphiUtils->Free();
    if (IdeRunning) {
        Message = IdeRunningText;
        return TStartCheck::scIdeRunning;
    }
    // Detection would read a damaged registry as "no IDE installed" and say nothing of the file.
    if (Message = DamagedRegistryText(); !Message.empty())
        return TStartCheck::scDamagedRegistry;
    // The system lets it go also when the program is killed.
    static TInstanceLock Running;
    if (!Running.Acquire()) {
        Message = AnotherInstallerText;
        return TStartCheck::scOtherInstaller;
    }
    Recovery = RecoverInterruptedRegistryRun();
    return TStartCheck::scPassed;
}

#include "app/StartUp.h"

#include "app/OrvDelphiUtils.h"
#include "app/RegistryHealth.h"
#include "platform/os/Files.h"
#include "platform/os/InstanceLock.h"

namespace {

bool IdeRunning() {
    auto* DelphiUtils = new TOrvDelphiUtils(nullptr);
    const bool Running = DelphiUtils->IsDelphiRunning();
    DelphiUtils->Free();
    return Running;
}

} // namespace

TStartCheck CheckStartUp(std::string& Message, TRegistryRecovery& Recovery, TInstanceLock& Lock,
                         TStartPurpose Purpose) {
    if (Purpose == TStartPurpose::spRun && IdeRunning()) {
        Message = IdeRunningText;
        return TStartCheck::scIdeRunning;
    }
    // Detection would read a damaged registry as "no IDE installed" and say nothing of the file.
    if (Message = DamagedRegistryText(); !Message.empty())
        return TStartCheck::scDamagedRegistry;
    if (!Lock.Acquire()) {
        Message = AnotherInstallerText;
        return TStartCheck::scOtherInstaller;
    }
    if (Purpose == TStartPurpose::spList && FileExists(RegistryJournalFileName()) && IdeRunning()) {
        Message = IdeRunningText;
        return TStartCheck::scIdeRunning;
    }
    Recovery = RecoverInterruptedRegistryRun();
    return TStartCheck::scPassed;
}

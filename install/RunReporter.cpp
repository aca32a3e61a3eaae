#include "install/RunReporter.h"

void IRunReporter::Advance(int Steps) {
    ProcessMessages();
    Progress().SetPosition(Progress().Position() + Steps);
}

TRegEditReport IRunReporter::EditReport() {
    return [this](const TRegEdit& Edit, const TRegValueState& Before) { RegistryEdited(Edit, Before); };
}

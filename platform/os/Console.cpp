#include "platform/os/Console.h"

void AttachParentConsole() {}

#pragma once

#include <cstddef>

// Faults the tests ask for through the environment variable ORVL_TEST_REGISTRY_FAULT, to show that a
// registry step killed or refused at any change leaves the registry whole: "kill:N" ends the process
// at once, as a kill would, just before the N-th change of a plan is made ("N" one past the last
// change: after the changes are on disk, before the journal is removed); "fail:N" makes the N-th
// change fail as a refused write does; "failundo:N" fails it the same way and then also the undoing
// of the changes made before it, as when the registry refuses every write from then on.
//
//
// ORVL_TEST_FILE_FAULT does the same for the files of a run: "kill:Where:N" ends the process at once
// at the N-th time the run passes the point Where ("aside": just after a file was set aside for a
// rebuild; "commit": once the journal says the run is past its registry step; "delete": just after
// an uninstall deleted a file).
//
// Only a build with its tests compiles them in (ORVL_TEST_HOOKS); anywhere else the call is empty and
// the variable is never read, so no setting can end or fail a shipped program.
#if ORVL_TEST_HOOKS
void InjectRegistryFault(std::size_t Step);
void InjectRegistryUndoFault();
void InjectFileFault(const char* Where);
#else
inline void InjectRegistryFault(std::size_t) {}
inline void InjectRegistryUndoFault() {}
inline void InjectFileFault(const char*) {}
#endif

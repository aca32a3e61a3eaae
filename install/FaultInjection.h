#pragma once

#include <cstddef>

// Faults the tests ask for through the environment variable ORVL_TEST_REGISTRY_FAULT, to show that a
// registry step killed or refused at any change leaves the registry whole: "kill:N" ends the process
// at once, as a kill would, just before the N-th change of a plan is made ("N" one past the last
// change: after the changes are on disk, before the journal is removed); "fail:N" makes the N-th
// change fail as a refused write does; "failundo:N" fails it the same way and then also the undoing
// of the changes made before it, as when the registry refuses every write from then on.
//
// Only a build with its tests compiles them in (ORVL_TEST_HOOKS); anywhere else the call is empty and
// the variable is never read, so no setting can end or fail a shipped program.
#if ORVL_TEST_HOOKS
void InjectRegistryFault(std::size_t Step);
void InjectRegistryUndoFault();
#else
inline void InjectRegistryFault(std::size_t) {}
inline void InjectRegistryUndoFault() {}
#endif

#pragma once

#include "catalogue/StringList.h"

// The package catalogue built into the main window, as INI text: one section per package, named after
// the package's base name, with the keys "title" (the tree node's caption and the palette page the
// package fills) and "cpts" (the package's components as comma text). The first section, OrvCore, is
// the core package; it has no node in the tree and is always installed.
TStringList ComponentListLines();

// The second catalogue the window carries, for the add-in packages. Nothing reads it.
TStringList ComponentListAddinsLines();

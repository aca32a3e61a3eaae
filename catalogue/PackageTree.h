#pragma once

#include "catalogue/StringList.h"
#include "platform/ui/ControlTypes.h"

#include <cstdint>

class TTreeNode;
class TTreeView;

// The package tree of the wizard's package page and the selection read from it.
//
// The tree holds one top-level node per catalogue section except the core package OrvCore, in
// catalogue order, with one child per component of the package. A package node shows a check box
// (state index Unchecked or Checked); component nodes show none (state index -1). Top-level node k
// (counted from 1) belongs to entry k of the package list, whose entry 0 is OrvCore.

// Image and state indexes the tree uses, in the window's two image lists.
struct TPackageTreeIndexes {
    int PackageImage = 0;   // a closed box
    int ComponentImage = 1; // a puzzle piece
    int Unchecked = 1;      // an empty check box: the package is not selected
    int Checked = 2;        // a ticked check box: the package is selected
};

// State indexes the tree's mouse handler passes for radio-style nodes, which the package tree has none of.
constexpr int PackageRadioOn = 4;
constexpr int PackageRadioOff = 3;

// Appends the catalogue's section names, in catalogue order, to OriginalPackageList.
void ReadPackageList(const TStringList& CatalogueLines, TStringList& OriginalPackageList);

// Adds the package nodes and their component nodes to PackageView after the nodes it already has.
// Every package node starts checked. Returns the last package node added (nullptr when none).
TTreeNode* BuildPackageTree(TTreeView& PackageView, const TStringList& CatalogueLines,
                            const TPackageTreeIndexes& Indexes = TPackageTreeIndexes());

// Flips a node's state: Unchecked and Checked trade places; a RadioOff node turns RadioOn and its
// radio-style siblings (state RadioOff or RadioOn) RadioOff; any other state stays. No node: nothing.
void ToggleNodeState(TTreeNode* Node, int Unchecked, int Checked, int RadioOn, int RadioOff);

// The rule of the package tree's mouse-down handler, for a press of any button: when the pointer lies
// on a node's state image, that node's check box flips. The pointer is read from the application
// (screen coordinates), not from the event.
void PackageViewMouseDown(TTreeView& PackageView, const TPackageTreeIndexes& Indexes = TPackageTreeIndexes());

// The package tree's key-down rule: Space with no modifier flips the selected node's check box, as a
// press on its state image does.
void PackageViewKeyDown(TTreeView& PackageView, std::uint16_t Key, TShiftState Shift,
                        const TPackageTreeIndexes& Indexes = TPackageTreeIndexes());

// The install's selection: OrvCore (entry 0 of OriginalPackageList), then the package of every
// checked top-level node, in tree order. Appends to SelectedPackageList without clearing it.
void FillInstallSelection(const TTreeView& PackageView, const TStringList& OriginalPackageList,
                          TStringList& SelectedPackageList,
                          const TPackageTreeIndexes& Indexes = TPackageTreeIndexes());

// The uninstall's selection: every package of OriginalPackageList, whatever the tree shows.
void FillUninstallSelection(const TStringList& OriginalPackageList, TStringList& SelectedPackageList);

/*
 * Builds the package tree from catalogue lines, flips its check boxes on mouse and keyboard input,
 * and turns the ticked nodes back into package names. The catalogue is parsed by the INI reader
 * once for the name list and once for the tree, and the two are tied together by position only.
 * ReadPackageList and BuildPackageTree must therefore get the same catalogue, starting from an
 * empty list and an empty tree, before FillInstallSelection is called.
 */
#include "catalogue/PackageTree.h"

#include "catalogue/CommaText.h"
#include "catalogue/IniStringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/TreeView.h"

#include <sstream>

namespace {

// The INI reader loads from a stream, so the lines are written out as text and read back from
// memory.
void LoadCatalogue(TIniStringList& Ini, const TStringList& CatalogueLines) {
    std::stringstream stream;
    CatalogueLines.SaveToStream(stream);
    stream.seekg(0);
    Ini.LoadFromStream(stream);
}

// The core package is always installed, so it gets no node to untick.
const char* const CorePackage = "OrvCore";

} // namespace

void ReadPackageList(const TStringList& CatalogueLines, TStringList& OriginalPackageList) {
    TIniStringList ini;
    LoadCatalogue(ini, CatalogueLines);
    ini.ReadSections(OriginalPackageList);
}

TTreeNode* BuildPackageTree(TTreeView& PackageView, const TStringList& CatalogueLines,
                            const TPackageTreeIndexes& Indexes) {
    TIniStringList ini;
    LoadCatalogue(ini, CatalogueLines);
    TStringList sections;
    ini.ReadSections(sections);

    TTreeNodes& nodes = PackageView.Items();
    TTreeNode* lastPackageNode = nullptr;
    for (const std::string& section : sections.Lines()) {
        // Skipping the core section is what puts top-level node 0 opposite entry 1 of the package
        // list.
        if (section == CorePackage)
            continue;
        // The node added last is passed as the sibling for the next one; it is nullptr for the
        // first package.
        TTreeNode* package = nodes.Add(lastPackageNode, ini.ReadString(section, "title", ""));
        lastPackageNode = package;
        package->SetStateIndex(Indexes.Checked);
        package->SetImageIndex(Indexes.PackageImage);
        package->SetSelectedIndex(Indexes.PackageImage);

        // A missing or empty cpts key gives no names, and the package then stands without
        // children.
        for (const std::string& name : SplitCommaText(ini.ReadString(section, "cpts", ""))) {
            TTreeNode* component = nodes.AddChild(package, name);
            // State -1 matches none of the states ToggleNodeState handles, so a component node
            // never flips.
            component->SetStateIndex(-1);
            component->SetImageIndex(Indexes.ComponentImage);
            component->SetSelectedIndex(Indexes.ComponentImage);
        }
    }
    return lastPackageNode;
}

// With the default indexes 1 becomes 2, 2 becomes 1 and 3 becomes 4, while 4 stays 4: a radio node
// is switched off only by choosing one of its siblings.
void ToggleNodeState(TTreeNode* Node, int Unchecked, int Checked, int RadioOn, int RadioOff) {
    if (Node == nullptr)
        return;
    const int state = Node->StateIndex();
    if (state == Unchecked) {
        Node->SetStateIndex(Checked);
    } else if (state == Checked) {
        Node->SetStateIndex(Unchecked);
    } else if (state == RadioOff) {
        // The radio group is the node's siblings. Membership is tested as a set of byte values,
        // so a state outside 0..255 never counts as a radio state.
        auto isRadio = [&](int s) { return s >= 0 && s <= 255 && (s == RadioOff || s == RadioOn); };
        TTreeNode* parent = Node->Parent();
        TTreeNodes& nodes = Node->TreeView()->Items();
        // A node without a parent is top-level, and its siblings are then the roots of the tree.
        const int count = parent ? parent->Count() : nodes.RootCount();
        for (int i = 0; i < count; ++i) {
            TTreeNode* sibling = parent ? parent->Item(i) : nodes.Root(i);
            if (isRadio(sibling->StateIndex()))
                sibling->SetStateIndex(RadioOff);
        }
        // This comes after the loop because the loop also visits Node itself. With siblings 4, 3,
        // 3 and the last one chosen, the loop leaves 3, 3, 3 and this line makes it 3, 3, 4.
        Node->SetStateIndex(RadioOn);
    }
}

void PackageViewMouseDown(TTreeView& PackageView, const TPackageTreeIndexes& Indexes) {
    // The hit test and the node lookup both work in client coordinates, so the screen position is
    // converted once for both.
    const TPoint p = PackageView.ScreenToClient(Application->CursorPos());
    if ((PackageView.GetHitTestInfoAt(p.X, p.Y) & htOnStateIcon) == 0)
        return;
    // The tree selects the pressed node before this runs; the node under the pointer is taken
    // first all the same, so a tree that leaves its selection alone still flips the right box.
    TTreeNode* node = PackageView.GetNodeAt(p.X, p.Y);
    if (node == nullptr)
        node = PackageView.Selected();
    ToggleNodeState(node, Indexes.Unchecked, Indexes.Checked, PackageRadioOn, PackageRadioOff);
}

void PackageViewKeyDown(TTreeView& PackageView, std::uint16_t Key, TShiftState Shift,
                        const TPackageTreeIndexes& Indexes) {
    // Only these three modifiers are tested; other flags in Shift do not stop the key.
    if (Key != VK_SPACE || (Shift & (ssShift | ssCtrl | ssAlt)) != 0)
        return;
    ToggleNodeState(PackageView.Selected(), Indexes.Unchecked, Indexes.Checked, PackageRadioOn,
                    PackageRadioOff);
}

void FillInstallSelection(const TTreeView& PackageView, const TStringList& OriginalPackageList,
                          TStringList& SelectedPackageList, const TPackageTreeIndexes& Indexes) {
    // Strings throws std::out_of_range on an empty list, so the package list must be filled before
    // this call.
    SelectedPackageList.Add(OriginalPackageList.Strings(0));
    const TTreeNodes& nodes = PackageView.Items();
    // k counts from 1 to skip the core entry: Root(0) decides on entry 1, Root(1) on entry 2.
    // Indexes must be the ones the tree was built with, as the ticked state is recognised by its
    // number.
    for (int k = 1; k <= nodes.RootCount(); ++k) {
        if (nodes.Root(k - 1)->StateIndex() == Indexes.Checked)
            SelectedPackageList.Add(OriginalPackageList.Strings(k));
    }
}

void FillUninstallSelection(const TStringList& OriginalPackageList, TStringList& SelectedPackageList) {
    // Unlike the install's selection, this one replaces what the list held; OrvCore comes along as
    // entry 0.
    SelectedPackageList.Clear();
    SelectedPackageList.AddStrings(OriginalPackageList);
}

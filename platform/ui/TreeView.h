#pragma once

#include "platform/ui/CustomControl.h"

#include <memory>
#include <string>
#include <vector>

class TImageList;
class TTreeNodes;
class TTreeView;

// Where a point lies relative to the tree's items (GetHitTestInfoAt).
using THitTests = std::uint16_t;
constexpr THitTests htAbove = 1u << 0;
constexpr THitTests htBelow = 1u << 1;
constexpr THitTests htNowhere = 1u << 2;
constexpr THitTests htOnItem = 1u << 3; // on the icon, state icon or label
constexpr THitTests htOnButton = 1u << 4;
constexpr THitTests htOnIcon = 1u << 5;
constexpr THitTests htOnIndent = 1u << 6;
constexpr THitTests htOnLabel = 1u << 7;
constexpr THitTests htOnRight = 1u << 8;
constexpr THitTests htOnStateIcon = 1u << 9;
constexpr THitTests htToLeft = 1u << 10;
constexpr THitTests htToRight = 1u << 11;

// One node: text, images, children. Nodes belong to their tree's TTreeNodes and are destroyed by it.
class TTreeNode {
public:
    const std::string& Text() const { return FText; }
    void SetText(const std::string& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value);
    // Index into the tree's StateImages; -1 (or 0 and below) draws no state image.
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int value);
    void* Data() const { return FData; }
    void SetData(void* value) { FData = value; }

    TTreeNode* Parent() const { return FParent; }
    int Level() const;
    int Count() const { return int(FChildren.size()); }
    TTreeNode* Item(int index) const { return FChildren.at(std::size_t(index)); }
    bool HasChildren() const { return !FChildren.empty(); }
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in index order (depth first), nullptr after the last.
    TTreeNode* GetNext() const;
    // Position among its siblings.
    int Index() const;
    // Position in the whole tree, in index order.
    int AbsoluteIndex() const;

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);
    void Expand(bool recurse = false);
    void Collapse(bool recurse = false);
    bool Selected() const;
    // All parents expanded.
    bool IsVisible() const;
    TTreeView* TreeView() const { return FTree; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeView* tree, TTreeNode* parent) : FTree(tree), FParent(parent) {}
    void Changed();

    TTreeView* FTree;
    TTreeNode* FParent;
    std::vector<TTreeNode*> FChildren;
    std::string FText;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FStateIndex = -1;
    void* FData = nullptr;
    bool FExpanded = false;
};

// The nodes of one tree, in index order (depth first).
class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* owner) : FOwner(owner) {}
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    // A new last sibling of sibling (a new last top-level node when sibling is nullptr).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    // A new first sibling of sibling.
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
    // A new last child of parent (a top-level node when parent is nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A new sibling placed just before sibling.
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    void Delete(TTreeNode* node);
    void Clear();

    int Count() const;
    // The node at an absolute index (index order).
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    int RootCount() const { return int(FRoots.size()); }
    TTreeNode* Root(int index) const { return FRoots.at(std::size_t(index)); }

private:
    friend class TTreeNode;
    friend class TTreeView;
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent);
    TTreeNode* InsertAt(TTreeNode* parent, std::size_t position, const std::string& text);

    TTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
};

enum class TTreeBorderStyle : std::uint8_t { bsNone, bsSingle };
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

// A tree of text nodes with optional icons (Images, by ImageIndex, or SelectedIndex for the selected node)
// and state images (StateImages, by StateIndex) drawn left of the icon. A press of any mouse button
// selects the node under the pointer (before OnMouseDown runs); the labels are not editable. Nodes start
// collapsed; a press on the plus/minus button, a double click or Left/Right toggles them. The tree
// scrolls vertically by whole items (wheel, Up/Down, a click on the scroll bar).
class TTreeView : public TCustomControl {
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    TTreeNodes& Items() { return *FItems; }
    const TTreeNodes& Items() const { return *FItems; }

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    TImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TImageList* value);
    int Indent() const { return FIndent; }
    void SetIndent(int value);
    TTreeBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TTreeBorderStyle value);
    bool ReadOnly() const { return true; }
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);

    TTreeNode* Selected() const { return FSelected; }
    void SetSelected(TTreeNode* node);
    // The first visible row's node and how far the tree is scrolled, in rows.
    TTreeNode* TopItem() const;
    int TopRow() const { return FTopRow; }
    void SetTopRow(int row);
    // Height of one row in pixels.
    int ItemHeight();
    int VisibleRowCount();
    void FullExpand();
    void FullCollapse();

    THitTests GetHitTestInfoAt(int X, int Y);
    TTreeNode* GetNodeAt(int X, int Y);
    // The rectangle of a node's row (textOnly: of its label), in client coordinates; empty when hidden.
    TRect NodeRect(TTreeNode* node, bool textOnly);

    void DumpLines(TDumpLines& lines) const override;
    bool WantsKey(std::uint16_t Key) const override;

    TTVChangedEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void FocusChanged(TWinControl* Focused) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool HasCaption() const override { return false; }
    int EdgeWidth() const override;
    void Resize() override;
    void WndProc(TMessage& Message) override;

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    void NodesChanged();
    void NodeDeleting(TTreeNode* node);
    std::vector<TTreeNode*> VisibleNodes() const;
    int RowCount() const;
    int MaxTopRow();
    int ScrollBarWidth();
    bool ScrollBarShown();
    void MakeVisible(TTreeNode* node);
    int NodeX(const TTreeNode* node) const;

    std::unique_ptr<TTreeNodes> FItems;
    TImageList* FImages = nullptr;
    TImageList* FStateImages = nullptr;
    int FIndent = 19;
    TTreeBorderStyle FBorderStyle = TTreeBorderStyle::bsSingle;
    bool FShowLines = true;
    bool FShowButtons = true;
    bool FShowRoot = true;
    bool FHideSelection = true;
    TTreeNode* FSelected = nullptr;
    int FTopRow = 0;
};

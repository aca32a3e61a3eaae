/*
 * Implements a tree control whose nodes sit in nested child vectors and are flattened to a list of
 * rows whenever a position is needed. VisibleNodes builds that list, and painting, hit testing,
 * scrolling and keyboard moves take row numbers from it, offset by FTopRow. Structural changes go
 * through InsertAt and Delete, which end in NodesChanged to clamp the scroll position again and
 * ask for a repaint. Horizontal positions start from NodeX but are then worked out separately in
 * NodeRect, GetHitTestInfoAt and Paint, so these three must change together.
 */
#include "platform/ui/TreeView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/ScrollBarPainter.h"

#include <algorithm>
#include <cstdio>

// --- TTreeNode -------------------------------------------------------------------------------------

void TTreeNode::Changed() {
    if (FTree)
        FTree->NodesChanged();
}

void TTreeNode::SetText(const std::string& value) {
    if (value == FText)
        return;
    FText = value;
    Changed();
}

void TTreeNode::SetImageIndex(int value) {
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    Changed();
}

void TTreeNode::SetSelectedIndex(int value) {
    if (value == FSelectedIndex)
        return;
    FSelectedIndex = value;
    Changed();
}

void TTreeNode::SetStateIndex(int value) {
    if (value == FStateIndex)
        return;
    FStateIndex = value;
    Changed();
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// The position comes from a linear search in Index, so the cost grows with the number of siblings.
TTreeNode* TTreeNode::GetNextSibling() const {
    const auto& siblings = FParent ? FParent->FChildren : FTree->FItems->FRoots;
    int i = Index();
    return i + 1 < int(siblings.size()) ? siblings[std::size_t(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const auto& siblings = FParent ? FParent->FChildren : FTree->FItems->FRoots;
    int i = Index();
    return i > 0 ? siblings[std::size_t(i - 1)] : nullptr;
}

// Goes down to the first child, otherwise to the next sibling of the nearest node on the way up
// that has one. Expansion is ignored, so nodes inside collapsed parents are visited too.
TTreeNode* TTreeNode::GetNext() const {
    if (!FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* sibling = n->GetNextSibling())
            return sibling;
    return nullptr;
}

int TTreeNode::Index() const {
    const auto& siblings = FParent ? FParent->FChildren : FTree->FItems->FRoots;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return int(it - siblings.begin());
}

// Walks from the first node and counts steps, so the cost grows with the node's distance from the
// start.
int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    for (TTreeNode* n = FTree->FItems->GetFirstNode(); n && n != this; n = n->GetNext())
        ++index;
    return index;
}

void TTreeNode::SetExpanded(bool value) {
    if (value == FExpanded)
        return;
    // The flag changes before the selection moves, so that MakeVisible, called from SetSelected,
    // already counts rows with this branch closed.
    FExpanded = value;
    if (!value && FTree && FTree->FSelected) {
        // A selection hidden inside a collapsed node moves up to it.
        for (TTreeNode* p = FTree->FSelected->FParent; p; p = p->FParent)
            if (p == this) {
                // SetSelected opens only the parents of the node it is given, so this node stays
                // collapsed. OnChange runs here, before Changed.
                FTree->SetSelected(this);
                break;
            }
    }
    Changed();
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Expand(true);
}

// This node closes before its descendants, so a selection inside an expanded branch jumps straight
// here instead of climbing one level per call.
void TTreeNode::Collapse(bool recurse) {
    SetExpanded(false);
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Collapse(true);
}

bool TTreeNode::Selected() const {
    return FTree && FTree->Selected() == this;
}

// Looks at the ancestors only; a node scrolled out of view still counts as visible.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

// --- TTreeNodes ------------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
    Clear();
}

std::vector<TTreeNode*>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
    return parent ? parent->FChildren : FRoots;
}

// The text is written directly, so a new node causes one NodesChanged, after it is linked in. A
// position beyond the end is clamped to an append.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, std::size_t position, const std::string& text) {
    auto* node = new TTreeNode(FOwner, parent);
    node->FText = text;
    auto& siblings = SiblingsOf(parent);
    siblings.insert(siblings.begin() + std::ptrdiff_t(std::min(position, siblings.size())), node);
    FOwner->NodesChanged();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    return InsertAt(parent, SiblingsOf(parent).size(), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    return InsertAt(sibling ? sibling->FParent : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return InsertAt(parent, SiblingsOf(parent).size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
    return InsertAt(parent, 0, text);
}

// Without a sibling there is no place to insert before, so the node goes to the end of the top
// level.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    if (!sibling)
        return Add(nullptr, text);
    // The new node takes the sibling's index and pushes it down: with the sibling at 2, the new
    // node becomes 2 and the sibling 3.
    return InsertAt(sibling->FParent, std::size_t(sibling->Index()), text);
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (!node)
        return;
    // Each nested call removes its node from FChildren, which is what ends this loop. Children go
    // first because deleting a node does not free its child vector's targets.
    while (!node->FChildren.empty())
        Delete(node->FChildren.back());
    // Must come before the delete, while the view can still compare the pointer and drop a
    // selection of this node. No OnChange is raised for it.
    FOwner->NodeDeleting(node);
    auto& siblings = SiblingsOf(node->FParent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    delete node;
    FOwner->NodesChanged();
}

void TTreeNodes::Clear() {
    while (!FRoots.empty())
        Delete(FRoots.back());
}

// Counts nodes of all levels, including those hidden in collapsed branches, by walking the whole
// tree.
int TTreeNodes::Count() const {
    int count = 0;
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        ++count;
    return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
    if (index < 0)
        return nullptr;
    TTreeNode* n = GetFirstNode();
    // An index past the end runs the walk out to nullptr, which is then the result.
    for (int i = 0; n && i < index; ++i)
        n = n->GetNext();
    return n;
}

// --- TTreeView -------------------------------------------------------------------------------------

namespace {

// The size is odd so that the plus and minus strokes have a centre pixel with four pixels on
// either side.
constexpr int ButtonSize = 9;
// Free pixels on each side of the text; label widths therefore add it twice.
constexpr int LabelPadding = 2;

void Fill(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// Dotted connector lines, every other pixel, in grey.
void DottedH(TCanvas& canvas, int x0, int x1, int y) {
    // The test uses absolute coordinates, not the distance from x0, so horizontal and vertical
    // dots meet in one pattern: at y = 8 the pixels at x = 10 and 12 are set and 11 is skipped.
    for (int x = x0; x < x1; ++x)
        if (((x + y) & 1) == 0)
            canvas.SetPixels(x, y, clGray);
}

void DottedV(TCanvas& canvas, int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        if (((x + y) & 1) == 0)
            canvas.SetPixels(x, y, clGray);
}

} // namespace

TTreeView::TTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TTreeView::~TTreeView() {
    // With no selection left, NodeDeleting has nothing to clear while the nodes are destroyed.
    FSelected = nullptr;
    // reset empties the pointer before it destroys the nodes, so the NodesChanged calls made by
    // Delete find FItems null and skip the scroll calculation. Doing it here also keeps the view
    // itself alive during those calls.
    FItems.reset();
}

void TTreeView::NodesChanged() {
    // Passing the current row back in clamps it again, since fewer rows may be left than before.
    if (FItems)
        SetTopRow(FTopRow);
    // SetTopRow repaints only when the row moves, but texts, images or branches may have changed
    // without that.
    Invalidate();
}

void TTreeView::NodeDeleting(TTreeNode* node) {
    if (FSelected == node)
        FSelected = nullptr;
}

// The view stores the pointer and does not free the list in its destructor.
void TTreeView::SetImages(TImageList* value) {
    if (value == FImages)
        return;
    FImages = value;
    Invalidate();
}

void TTreeView::SetStateImages(TImageList* value) {
    if (value == FStateImages)
        return;
    FStateImages = value;
    Invalidate();
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
}

void TTreeView::SetIndent(int value) {
    // Negative indents become 0, so deeper levels never move to the left of their parents.
    value = std::max(0, value);
    if (value == FIndent)
        return;
    FIndent = value;
    Invalidate();
}

void TTreeView::SetBorderStyle(TTreeBorderStyle value) {
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // EdgeWidth follows the border style, so the layout is redone as well as the picture.
    Realign();
    Invalidate();
}

int TTreeView::EdgeWidth() const {
    return FBorderStyle == TTreeBorderStyle::bsSingle ? 2 : 0;
}

void TTreeView::SetShowLines(bool value) {
    if (value == FShowLines)
        return;
    FShowLines = value;
    Invalidate();
}

void TTreeView::SetShowButtons(bool value) {
    if (value == FShowButtons)
        return;
    FShowButtons = value;
    Invalidate();
}

void TTreeView::SetShowRoot(bool value) {
    if (value == FShowRoot)
        return;
    FShowRoot = value;
    Invalidate();
}

void TTreeView::SetHideSelection(bool value) {
    if (value == FHideSelection)
        return;
    FHideSelection = value;
    Invalidate();
}

// Accepts nullptr to clear the selection, which also raises OnChange. Selecting the current node
// again does nothing.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == FSelected)
        return;
    FSelected = node;
    if (node) {
        // The flags are written directly to avoid a NodesChanged for each ancestor. This has to
        // precede MakeVisible, which finds only nodes that have a row.
        for (TTreeNode* p = node->FParent; p; p = p->FParent)
            p->FExpanded = true;
        MakeVisible(node);
    }
    Invalidate();
    // Raised last, when the selection, expansion and scroll position are already settled for the
    // handler.
    if (OnChange)
        OnChange(this, node);
}

std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> rows;
    // FItems is null while the destructor is taking the nodes down.
    if (!FItems)
        return rows;
    // Nodes are pushed in reverse so that the first one is popped first. With roots A and B, and A
    // expanded over A1 and A2, the stack goes from B, A to B, A2, A1 and the rows come out as A,
    // A1, A2, B.
    std::vector<TTreeNode*> stack(FItems->FRoots.rbegin(), FItems->FRoots.rend());
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        rows.push_back(n);
        if (n->FExpanded)
            stack.insert(stack.end(), n->FChildren.rbegin(), n->FChildren.rend());
    }
    return rows;
}

int TTreeView::RowCount() const {
    return int(VisibleNodes().size());
}

// The tallest of text, icon and state image sets one height for all rows, never below 16. A text
// height of 12 gives 15, and a 16 pixel icon raises that to 17.
int TTreeView::ItemHeight() {
    int height = Canvas().TextHeight("Ag") + 3;
    if (FImages)
        height = std::max(height, FImages->Height() + 1);
    if (FStateImages)
        height = std::max(height, FStateImages->Height() + 1);
    return std::max(height, 16);
}

// Counts whole rows only, but at least one; with 0, MakeVisible would scroll one row past the node
// it should show.
int TTreeView::VisibleRowCount() {
    return std::max(1, ClientHeight() / ItemHeight());
}

// With 20 rows and room for 5 the result is 15, which puts the last row at the bottom. It is 0
// when everything fits.
int TTreeView::MaxTopRow() {
    return std::max(0, RowCount() - VisibleRowCount());
}

bool TTreeView::ScrollBarShown() {
    return RowCount() > VisibleRowCount();
}

int TTreeView::ScrollBarWidth() {
    return ScrollBarShown() ? TVScrollBar::Width : 0;
}

void TTreeView::SetTopRow(int row) {
    // MaxTopRow is never negative, which keeps the bounds valid for clamp. Callers may therefore
    // pass any row, including a stale FTopRow.
    row = std::clamp(row, 0, MaxTopRow());
    if (row == FTopRow)
        return;
    FTopRow = row;
    Invalidate();
}

TTreeNode* TTreeView::TopItem() const {
    auto rows = VisibleNodes();
    // Only an empty list can leave the top row without a node when FTopRow has been clamped.
    return FTopRow < int(rows.size()) ? rows[std::size_t(FTopRow)] : nullptr;
}

void TTreeView::MakeVisible(TTreeNode* node) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    // A node under a collapsed parent has no row, so nothing scrolls.
    if (it == rows.end())
        return;
    int row = int(it - rows.begin());
    // Scrolls no further than needed: a row above becomes the first, a row below the last. With
    // top row 0, a page of 5 and row 7, the new top is 7 - 5 + 1 = 3, showing rows 3 to 7.
    int page = VisibleRowCount();
    if (row < FTopRow)
        SetTopRow(row);
    else if (row >= FTopRow + page)
        SetTopRow(row - page + 1);
}

void TTreeView::FullExpand() {
    // Writes the flags directly so that the view updates once at the end; the walk reaches
    // collapsed branches because GetNext ignores expansion.
    for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext())
        n->FExpanded = true;
    NodesChanged();
}

void TTreeView::FullCollapse() {
    for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext())
        n->FExpanded = false;
    // Only top-level rows remain, so the selection climbs to its root. This sets FSelected
    // directly and raises no OnChange.
    if (FSelected)
        while (FSelected->FParent)
            FSelected = FSelected->FParent;
    NodesChanged();
}

// Left edge of the node's state image (or icon, or label): one indent per level, one more for the root
// buttons and lines.
int TTreeView::NodeX(const TTreeNode* node) const {
    // With the default settings a level 2 node has three cells, so its content starts at 3 * 19 =
    // 57.
    int cells = node->Level() + ((FShowRoot && (FShowLines || FShowButtons)) ? 1 : 0);
    return cells * FIndent;
}

TRect TTreeView::NodeRect(TTreeNode* node, bool textOnly) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    if (it == rows.end())
        return {};
    int h = ItemHeight();
    // Relative to the scroll position, so rows above the view get a negative top: row 2 with top
    // row 5 and height 16 starts at -48.
    int top = (int(it - rows.begin()) - FTopRow) * h;
    if (!textOnly)
        return {0, top, ClientWidth() - ScrollBarWidth(), top + h};
    // The same steps as in Paint: an image column is skipped only where one is drawn, and the icon
    // is followed by a one pixel gap.
    int x = NodeX(node);
    if (FStateImages && node->FStateIndex > 0)
        x += FStateImages->Width();
    if (FImages)
        x += FImages->Width() + 1;
    int w = Canvas().TextWidth(node->FText) + 2 * LabelPadding;
    return {x, top, x + w, top + h};
}

THitTests TTreeView::GetHitTestInfoAt(int X, int Y) {
    THitTests result = 0;
    int listWidth = ClientWidth() - ScrollBarWidth();
    // The horizontal and vertical flags can combine: a point at -1, -1 gives htToLeft together
    // with htAbove. The scroll bar's strip counts as right of the list.
    if (X < 0)
        result |= htToLeft;
    else if (X >= listWidth)
        result |= htToRight;
    if (Y < 0)
        result |= htAbove;
    else if (Y >= ClientHeight())
        result |= htBelow;
    // Past this point Y is not negative, so the division below cannot round a point above the view
    // into the first row.
    if (result)
        return result;
    int h = ItemHeight();
    auto rows = VisibleNodes();
    int row = Y / h + FTopRow;
    if (row >= int(rows.size()))
        return htNowhere;
    TTreeNode* node = rows[std::size_t(row)];
    int x = NodeX(node);
    if (X < x) {
        // The node's own cell is the last indent before its content. For level 1 with indent 19, x
        // is 38 and the cell covers 19 to 37; the whole cell at full row height acts as the
        // button, not just the drawn box. Top-level nodes have no cell without FShowRoot.
        bool onOwnCell = X >= x - FIndent && (FShowRoot || node->FParent);
        if (FShowButtons && node->HasChildren() && onOwnCell)
            return htOnButton;
        return htOnIndent;
    }
    if (FStateImages && node->FStateIndex > 0) {
        if (X < x + FStateImages->Width())
            return htOnItem | htOnStateIcon;
        x += FStateImages->Width();
    }
    if (FImages) {
        // The gap pixel after the icon still belongs to the icon.
        if (X < x + FImages->Width() + 1)
            return htOnItem | htOnIcon;
        x += FImages->Width() + 1;
    }
    int w = Canvas().TextWidth(node->FText) + 2 * LabelPadding;
    if (X < x + w)
        return htOnItem | htOnLabel;
    return htOnRight;
}

// Matches by row, so a point on the indent, the button or the empty space after the label also
// yields the node.
TTreeNode* TTreeView::GetNodeAt(int X, int Y) {
    THitTests hit = GetHitTestInfoAt(X, Y);
    if (hit & (htAbove | htBelow | htNowhere | htToLeft | htToRight))
        return nullptr;
    auto rows = VisibleNodes();
    int row = Y / ItemHeight() + FTopRow;
    return row < int(rows.size()) ? rows[std::size_t(row)] : nullptr;
}

void TTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int listWidth = ClientWidth() - ScrollBarWidth();
    // Presses on the scroll bar are handled first, whichever button is used, and do not reach the
    // nodes.
    if (ScrollBarShown() && X >= listWidth) {
        TRect bar{listWidth, 0, ClientWidth(), ClientHeight()};
        // A page step may overshoot either end; SetTopRow clamps it.
        SetTopRow(FTopRow + TVScrollBar::PressDelta(bar, Y, FTopRow, MaxTopRow(), VisibleRowCount()));
    } else if (Button == mbLeft || Button == mbRight) {
        THitTests hit = GetHitTestInfoAt(X, Y);
        TTreeNode* node = GetNodeAt(X, Y);
        // The button toggles without selecting. Presses on the indent or to the right of the label
        // change neither expansion nor selection.
        if (Button == mbLeft && (hit & htOnButton) && node)
            node->SetExpanded(!node->FExpanded);
        else if (node && (hit & htOnItem))
            SetSelected(node);
    }
    if (CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTreeView::DblClick() {
    if (FSelected && FSelected->HasChildren())
        FSelected->SetExpanded(!FSelected->FExpanded);
    TCustomControl::DblClick();
}

bool TTreeView::WantsKey(std::uint16_t Key) const {
    // The codes of the four arrow keys are consecutive: left, up, right, down.
    return Key >= VK_LEFT && Key <= VK_DOWN;
}

void TTreeView::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), FSelected);
    // The value -1 stands for no selected row. Down then picks row 0 through row + 1, while Up
    // needs its own branch to do the same.
    int row = it == rows.end() ? -1 : int(it - rows.begin());
    switch (Key) {
    case VK_UP:
        if (row > 0)
            SetSelected(rows[std::size_t(row - 1)]);
        else if (row < 0 && !rows.empty())
            SetSelected(rows.front());
        break;
    case VK_DOWN:
        if (row + 1 < int(rows.size()))
            SetSelected(rows[std::size_t(row + 1)]);
        break;
    case VK_HOME:
        if (!rows.empty())
            SetSelected(rows.front());
        break;
    case VK_END:
        if (!rows.empty())
            SetSelected(rows.back());
        break;
    case VK_LEFT:
        // The first press closes the node and the next one moves to its parent.
        if (FSelected && FSelected->FExpanded)
            FSelected->SetExpanded(false);
        else if (FSelected && FSelected->FParent)
            SetSelected(FSelected->FParent);
        break;
    case VK_RIGHT:
        // Mirrors Left: the first press opens the node, the next one enters its first child. Nodes
        // without children ignore the key.
        if (FSelected && FSelected->HasChildren()) {
            if (!FSelected->FExpanded)
                FSelected->SetExpanded(true);
            else
                SetSelected(FSelected->GetFirstChild());
        }
        break;
    default:
        break;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TTreeView::WndProc(TMessage& Message) {
    if (Message.Msg == WM_MOUSEWHEEL && AcceptsInput()) {
        // A value of 120 scrolls three rows up and -240 six rows down. The division comes first,
        // so anything smaller than 120 in size moves nothing.
        SetTopRow(FTopRow - int(Message.WParam) / 120 * 3);
        return;
    }
    TCustomControl::WndProc(Message);
}

// The highlight colours depend on the focus, and FHideSelection may hide the highlight altogether.
void TTreeView::FocusChanged(TWinControl*) {
    Invalidate();
}

void TTreeView::FontChanged() {
    // The font sets the row height and so the number of rows that fit, which can lower the largest
    // top row.
    SetTopRow(FTopRow);
    Invalidate();
}

void TTreeView::Resize() {
    // A taller view lowers the largest top row: with 20 rows, growing from 5 to 8 visible moves a
    // top row of 15 to 12.
    SetTopRow(FTopRow);
    TCustomControl::Resize();
}

void TTreeView::Paint() {
    TCanvas& canvas = Canvas();
    int h = ItemHeight();
    int listWidth = ClientWidth() - ScrollBarWidth();
    auto rows = VisibleNodes();
    bool focused = Focused();
    // Background.
    Fill(canvas, {0, 0, listWidth, ClientHeight()}, Color());
    canvas.SetFont(Font());
    // The extra row covers one cut off at the bottom: at height 93 and 16 per row, five rows fit
    // and a sixth is drawn in part.
    int last = std::min(int(rows.size()), FTopRow + ClientHeight() / h + 1);
    for (int row = FTopRow; row < last; ++row) {
        TTreeNode* node = rows[std::size_t(row)];
        int top = (row - FTopRow) * h;
        int mid = top + h / 2;
        int x = NodeX(node);
        bool rootCell = FShowRoot || node->FParent;
        // Connector lines: this node's own cell, then the ancestors' continuing verticals.
        if (FShowLines && rootCell) {
            // The middle of the node's own cell; for x = 38 and indent 19 this is 38 - 19 + 9 =
            // 28.
            int cx = x - FIndent + FIndent / 2;
            DottedH(canvas, cx, x, mid);
            bool hasNext = node->GetNextSibling() != nullptr;
            bool hasPrev = node->GetPrevSibling() != nullptr || node->FParent;
            // The line reaches up when something is above it, a previous sibling or the parent,
            // and down only to a next sibling. A last child thus ends in a corner at mid.
            DottedV(canvas, cx, hasPrev ? top : mid, hasNext ? top + h : mid + 1);
            int ax = cx - FIndent;
            // Each step up the ancestors moves one cell left. A vertical passes through this row
            // only where that ancestor has a sibling still to come; top-level ancestors have a
            // column only with FShowRoot.
            for (TTreeNode* a = node->FParent; a && (FShowRoot || a->FParent); a = a->FParent, ax -= FIndent)
                if (a->GetNextSibling())
                    DottedV(canvas, ax, top, top + h);
        }
        // Plus/minus button.
        if (FShowButtons && node->HasChildren() && rootCell) {
            int cx = x - FIndent + FIndent / 2;
            // Centred on the line crossing: cx = 28 and mid = 8 give 24 to 33 across and 4 to 13
            // down, right and bottom excluded.
            TRect box{cx - ButtonSize / 2, mid - ButtonSize / 2, cx - ButtonSize / 2 + ButtonSize,
                      mid - ButtonSize / 2 + ButtonSize};
            // Drawn after the connector lines so that the fill covers the dots behind the button.
            Fill(canvas, box, clWindow);
            canvas.Brush().SetColor(clGray);
            canvas.FrameRect(box);
            Fill(canvas, {box.Left + 2, mid, box.Right - 2, mid + 1}, clBlack);
            // The horizontal stroke alone is the minus; a collapsed node gets the vertical one as
            // well, making a plus.
            if (!node->FExpanded)
                Fill(canvas, {cx, box.Top + 2, cx + 1, box.Bottom - 2}, clBlack);
        }
        // State image, icon, label.
        if (FStateImages && node->FStateIndex > 0) {
            FStateImages->Draw(canvas, x, top + (h - FStateImages->Height()) / 2, node->FStateIndex);
            x += FStateImages->Width();
        }
        if (FImages) {
            // The selected node uses its own image index even when the highlight is hidden.
            int index = node == FSelected ? node->FSelectedIndex : node->FImageIndex;
            FImages->Draw(canvas, x, top + (h - FImages->Height()) / 2, index, Enabled());
            x += FImages->Width() + 1;
        }
        // Must stay the same rectangle as NodeRect gives for textOnly.
        TRect label{x, top, x + canvas.TextWidth(node->FText) + 2 * LabelPadding, top + h};
        // Without focus the selection shows in the button face colour, or not at all when
        // FHideSelection is set.
        bool highlighted = node == FSelected && (focused || !FHideSelection);
        TColor textColor = Enabled() ? Font().Color() : clGrayText;
        if (highlighted) {
            Fill(canvas, label, focused ? clHighlight : clBtnFace);
            textColor = focused ? clHighlightText : Font().Color();
        }
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(textColor);
        canvas.DrawText(node->FText, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CENTER);
        // Puts the control's font colour back so that a highlight or grey text colour does not
        // stay on the canvas.
        canvas.Font().SetColor(Font().Color());
    }
    // Scroll bar.
    if (ScrollBarShown())
        TVScrollBar::Paint(canvas, {listWidth, 0, ClientWidth(), ClientHeight()}, FTopRow, MaxTopRow(),
                           VisibleRowCount());
}

// Lists all nodes, collapsed branches included, numbered as in AbsoluteIndex.
void TTreeView::DumpLines(TDumpLines& lines) const {
    int i = 0;
    for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext(), ++i) {
        char head[64];
        // Only the three numbers go through the fixed buffer; the text is appended afterwards, so
        // its length is not limited by it.
        std::snprintf(head, sizeof head, "[%d] level=%d state=%d ", i, n->Level(), n->StateIndex());
        lines.AddLine(std::string(head) + QuoteText(n->Text()));
    }
}

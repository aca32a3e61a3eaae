/*
 * Implements a container that shows one of its pages at a time, and the pages themselves. A page's
 * FPageList and the list's FPages must agree; outside the list's own teardown SetPageList changes
 * both, and SetParent, HidePage, ShowPage, AddPage and freeing a page lead into it. Visibility
 * follows activation, which SetActivePage carries out along with focus and events. A hidden page
 * has left its list, keeps its index in FRememberedIndex and is noted in FHiddenPages. The derived
 * list changes the page class through GetPageClass and can pass its enabled state down to nested
 * controls.
 */
#include "controls/layout/OrvPageList.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Form.h"

#include <algorithm>
#include <utility>

namespace {

// Whether control is container itself or lies somewhere inside it.
bool IsSameOrInside(const TControl* control, const TControl* container) {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == container)
            return true;
    return false;
}

// Design-caption placement: horizontal and vertical DrawText flags per setting.
TTextFormat DesignCaptionFormat(TOrvShowDesignCaption place) {
    switch (place) {
    case sdcTopCenter:
        return DT_CENTER | DT_TOP;
    case sdcTopRight:
        return DT_RIGHT | DT_TOP;
    case sdcLeftCenter:
        return DT_LEFT | DT_VCENTER;
    case sdcCenter:
        return DT_CENTER | DT_VCENTER;
    case sdcRightCenter:
        return DT_RIGHT | DT_VCENTER;
    case sdcBottomLeft:
        return DT_LEFT | DT_BOTTOM;
    case sdcBottomCenter:
        return DT_CENTER | DT_BOTTOM;
    case sdcBottomRight:
        return DT_RIGHT | DT_BOTTOM;
    case sdcTopLeft:
    case sdcRunTime:
    case sdcNone:
    default:
        return DT_LEFT | DT_TOP;
    }
}

// Space between a page's edge and its design caption.
constexpr int kDesignCaptionMargin = 4;

template <class T> TOrvCustomPage* CreatePageOf(TComponent* AOwner) {
    return new T(AOwner);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TOrvCustomPage

TOrvCustomPage::TOrvCustomPage(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque | csNoDesignVisible);
    SetAlign(alClient);
    SetVisible(false);
    SetDoubleBuffered(true);
    SetColor(clWindow);
    SetParentColor(false);
}

TOrvCustomPage::~TOrvCustomPage() {
    // Normally done in Destroying; a page deleted without Free still leaves its list cleanly.
    if (FPageList)
        SetPageList(nullptr);
}

// Takes the page out of its list while the object is still whole, so RemovePage can hide it and
// activate another. FPageList is null afterwards and the destructor finds nothing to do.
void TOrvCustomPage::Destroying() {
    TCustomControl::Destroying();
    SetPageList(nullptr);
}

// Leaves the old list first, then changes the parent, and joins the new list last, so a failed
// parent change leaves no entry in the new list. Null takes the page out of its list and removes
// its parent.
void TOrvCustomPage::SetPageList(TOrvCustomPageList* Value) {
    if (Value == FPageList)
        return;
    if (FPageList)
        FPageList->RemovePage(this);
    FPageList = Value;
    // While this is set, a call that comes back into SetParent goes straight to the base class
    // instead of starting another list change. It must be cleared on failure too, or later parent
    // changes would bypass the lists.
    FSettingPageList = true;
    try {
        TCustomControl::SetParent(Value);
    } catch (...) {
        FSettingPageList = false;
        FPageList = nullptr;
        throw;
    }
    FSettingPageList = false;
    if (Value)
        Value->InsertPage(this);
}

void TOrvCustomPage::SetParent(TWinControl* AParent) {
    if (FSettingPageList) {
        TCustomControl::SetParent(AParent);
        return;
    }
    if (auto* list = dynamic_cast<TOrvCustomPageList*>(AParent)) {
        SetPageList(list);
        return;
    }
    if (FPageList)
        SetPageList(nullptr);
    TCustomControl::SetParent(AParent);
}

int TOrvCustomPage::GetPageIndex() const {
    if (FPageList)
        return FPageList->IndexOfPage(this);
    return FRememberedIndex;
}

// In a list, only a Value from 0 to the page count less one moves the page. A Value that differs
// from the current index is also stored, and GetPageIndex returns it once the page is in no list,
// which HidePage relies on.
void TOrvCustomPage::SetPageIndex(int Value) {
    const int current = GetPageIndex();
    if (Value == current)
        return;
    if (FPageList && Value >= 0 && Value < FPageList->GetPageCount())
        FPageList->MovePageEntry(current, Value);
    FRememberedIndex = Value;
}

void TOrvCustomPage::SetBorderLines(OrvLayout::TBorderLines value) {
    if (value == FBorderLines)
        return;
    FBorderLines = value;
    Realign();
    Invalidate();
}

void TOrvCustomPage::SetBorderLinesColor(TColor value) {
    if (value == FBorderLinesColor)
        return;
    FBorderLinesColor = value;
    Invalidate();
}

// Each border line takes one pixel from the area left to the children, so aligned children do not
// cover it: with all four lines a 300 by 200 area becomes 1, 1, 299, 199. SetBorderLines therefore
// realigns, while a new line colour only repaints.
void TOrvCustomPage::AlignControls(TControl* AControl, TRect& r) {
    if (FBorderLines.Contains(OrvLayout::blTop))
        ++r.Top;
    if (FBorderLines.Contains(OrvLayout::blBottom))
        --r.Bottom;
    if (FBorderLines.Contains(OrvLayout::blLeft))
        ++r.Left;
    if (FBorderLines.Contains(OrvLayout::blRight))
        --r.Right;
    TCustomControl::AlignControls(AControl, r);
}

void TOrvCustomPage::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TOrvCustomPage::DoHide() {
    if (OnHide)
        OnHide(this);
}

// A handler that sets the flag to false suppresses all of DrawPage: border lines, design aids and
// OnPaint. The background is filled before the question, and OnAfterPaint runs either way.
bool TOrvCustomPage::DoBeforePaint(TCanvas& ACanvas, const TRect& ARect) {
    bool defaultDraw = true;
    if (OnBeforePaint)
        OnBeforePaint(this, ACanvas, ARect, defaultDraw);
    return defaultDraw;
}

void TOrvCustomPage::DoAfterPaint(TCanvas& ACanvas, const TRect& ARect) {
    if (OnAfterPaint)
        OnAfterPaint(this, ACanvas, ARect);
}

void TOrvCustomPage::Paint() {
    TCanvas& canvas = Canvas();
    const TRect r{0, 0, ClientWidth(), ClientHeight()};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    if (DoBeforePaint(canvas, r))
        DrawPage(canvas, r);
    DoAfterPaint(canvas, r);
}

void TOrvCustomPage::DrawPage(TCanvas& ACanvas, const TRect& ARect) {
    ACanvas.SetFont(Font());
    ACanvas.Brush().SetStyle(bsSolid);
    ACanvas.Brush().SetColor(Color());
    ACanvas.Pen().SetStyle(psSolid);
    ACanvas.Pen().SetWidth(1);
    ACanvas.Pen().SetColor(FBorderLinesColor);

    // Border lines, each up to but not including its end point.
    const TRect& r = ARect;
    if (FBorderLines.Contains(OrvLayout::blTop)) {
        ACanvas.MoveTo(r.Left, r.Top);
        ACanvas.LineTo(r.Right, r.Top);
    }
    if (FBorderLines.Contains(OrvLayout::blBottom)) {
        ACanvas.MoveTo(r.Left, r.Bottom - 1);
        ACanvas.LineTo(r.Right, r.Bottom - 1);
    }
    if (FBorderLines.Contains(OrvLayout::blLeft)) {
        ACanvas.MoveTo(r.Left, r.Top);
        ACanvas.LineTo(r.Left, r.Bottom);
    }
    if (FBorderLines.Contains(OrvLayout::blRight)) {
        ACanvas.MoveTo(r.Right - 1, r.Top);
        ACanvas.LineTo(r.Right - 1, r.Bottom);
    }

    // Design aids, so that an otherwise blank page can be found.
    if (IsDesigning()) {
        ACanvas.Pen().SetStyle(psDot);
        ACanvas.Pen().SetColor(clBlack);
        ACanvas.Brush().SetStyle(bsClear);
        ACanvas.Rectangle(r);
        ACanvas.Brush().SetStyle(bsSolid);
        ACanvas.Brush().SetColor(Color());
        if (FPageList && FPageList->ShowDesignCaption() != sdcNone)
            DrawDesignCaption(ACanvas, r);
    }

    if (OnPaint)
        OnPaint(this, ACanvas, ARect);
}

// Reads FPageList without a test, so the caller must have made sure that the page is in a list. A
// page without a caption shows its component name.
void TOrvCustomPage::DrawDesignCaption(TCanvas& ACanvas, const TRect& ARect) {
    const std::string& text = Caption().empty() ? Name() : Caption();
    TRect r = ARect;
    InflateRect(r, -kDesignCaptionMargin, -kDesignCaptionMargin);
    const TTextFormat format = DT_SINGLELINE | DesignCaptionFormat(FPageList->ShowDesignCaption());
    if (!Enabled()) {
        // Embossed: a light copy, then the grey text one pixel up and to the left of it.
        ACanvas.Brush().SetStyle(bsClear);
        ACanvas.Font().SetColor(clHighlightText);
        ACanvas.DrawText(text, std::as_const(r), format);
        OffsetRect(r, -1, -1);
        ACanvas.Font().SetColor(clGrayText);
        ACanvas.DrawText(text, std::as_const(r), format);
    } else {
        ACanvas.DrawText(text, std::as_const(r), format);
    }
}

// ---------------------------------------------------------------------------------------------------------
// TOrvCustomPageList

TOrvCustomPageList::TOrvCustomPageList(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle((ControlStyle() | csAcceptsControls) & ~csSetCaption);
    SetBounds(Left(), Top(), 300, 200);
}

TOrvCustomPageList::~TOrvCustomPageList() {
    DetachAllPages();
}

void TOrvCustomPageList::Destroying() {
    TCustomControl::Destroying();
    DetachAllPages();
}

// The pages forget the list, last to first, without any activation; they go with the other children.
void TOrvCustomPageList::DetachAllPages() {
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        (*it)->FPageList = nullptr;
    FPages.clear();
    FHiddenPages.clear();
    FActivePage = nullptr;
}

// The pages of a form go first when they were made before their list, so the list itself may not be
// marked yet: what counts is whether anything that holds it, as parent or as owner, is being destroyed.
bool TOrvCustomPageList::IsGoingAway() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (c->IsDestroying())
            return true;
    for (const TComponent* c = Owner(); c; c = c->Owner())
        if (c->IsDestroying())
            return true;
    return false;
}

int TOrvCustomPageList::IndexOfPage(const TOrvCustomPage* Page) const {
    auto it = std::find(FPages.begin(), FPages.end(), Page);
    return it == FPages.end() ? -1 : int(it - FPages.begin());
}

// An index outside the list, such as the -1 that IndexOfPage gives for null or a foreign page, is
// refused without asking OnChanging. Without a handler a valid index is accepted.
bool TOrvCustomPageList::CanChange(int Index) {
    if (Index < 0 || Index >= GetPageCount())
        return false;
    bool allowChange = true;
    if (OnChanging)
        OnChanging(this, Index, allowChange);
    return allowChange;
}

int TOrvCustomPageList::GetActivePageIndex() const {
    return FActivePage ? IndexOfPage(FActivePage) : -1;
}

void TOrvCustomPageList::SetActivePageIndex(int Index) {
    SetActivePage(GetPage(Index));
}

TOrvCustomPage* TOrvCustomPageList::GetPage(int Index) const {
    if (Index < 0 || Index >= GetPageCount())
        return nullptr;
    return FPages[std::size_t(Index)];
}

int TOrvCustomPageList::GetPageCount() const {
    return int(FPages.size());
}

std::string TOrvCustomPageList::GetPageCaption(int Index) const {
    const TOrvCustomPage* page = GetPage(Index);
    return page ? page->Caption() : std::string();
}

void TOrvCustomPageList::SetPageCaption(int Index, const std::string& Value) {
    if (TOrvCustomPage* page = GetPage(Index))
        page->SetCaption(Value);
}

TOrvPageClass TOrvCustomPageList::GetPageClass() const {
    return &CreatePageOf<TOrvCustomPage>;
}

// Makes Page the visible one. Null and pages of other lists leave the display unchanged. While the
// list is loading no handler runs: OnChanging, OnHide, OnShow and OnChange are all skipped.
// Calling it with the page that is already active brings it to the front, repaints it and may move
// the focus, but of these events fires only OnChanging.
void TOrvCustomPageList::SetActivePage(TOrvCustomPage* Page) {
    if (!IsLoading() && !CanChange(IndexOfPage(Page)))
        return;
    if (FPages.empty())
        FActivePage = nullptr;
    if (!Page || Page->PageList() != this)
        return;

    // When the focus lies on the page being left, it must be able to leave it; a form that refuses
    // keeps the old page (tried once more, so a refusing form cannot loop).
    TForm* form = ParentForm();
    if (form && FActivePage && IsSameOrInside(form->ActiveControl(), FActivePage)) {
        form->SetFocusedControl(FActivePage);
        if (form->ActiveControl() != FActivePage) {
            if (!FRetryingActivation) {
                FRetryingActivation = true;
                try {
                    // The retry names the old page itself, so it moves the focus there if the form
                    // now allows it and changes no page; the flag stops a second refusal from
                    // recursing further.
                    SetActivePage(GetPage(IndexOfPage(FActivePage)));
                } catch (...) {
                    FRetryingActivation = false;
                    throw;
                }
                FRetryingActivation = false;
            }
            return;
        }
    }

    // The new page is shown before the old one disappears.
    Page->BringToFront();
    Page->SetVisible(true);
    // The focus moves on before the old page is hidden, as a hidden control cannot hold it. The
    // new page is made visible first because CanFocus is false for an invisible control; if it
    // still cannot take the focus, the list does.
    if (form && FActivePage && form->ActiveControl() == FActivePage)
        form->SetFocusedControl(Page->CanFocus() ? static_cast<TWinControl*>(Page) : this);
    Page->Repaint();

    TOrvCustomPage* oldPage = FActivePage;
    if (oldPage && oldPage != Page) {
        // FActivePage still names the old page while OnHide runs; OnShow and OnChange run after
        // the switch and see the new one.
        oldPage->SetVisible(false);
        if (!IsLoading())
            oldPage->DoHide();
    }
    if (Page != FActivePage) {
        FActivePage = Page;
        if (!IsLoading()) {
            Page->DoShow();
            Change();
        }
    }

    if (form && FActivePage && form->ActiveControl() == FActivePage) {
        if (TWinControl* first = FActivePage->FindNextControl(nullptr, true, true))
            form->SetFocusedControl(first);
    }
}

void TOrvCustomPageList::Change() {
    if (OnChange)
        OnChange(this);
}

void TOrvCustomPageList::InsertPage(TOrvCustomPage* Page) {
    if (!Page || IndexOfPage(Page) >= 0)
        return;
    FPages.push_back(Page);
}

// The page after CurPage, wrapping; CurPage itself comes last. At design time disabled pages are passed
// over. A page not in the list starts the search before page 0.
TOrvCustomPage* TOrvCustomPageList::FindNextPage(const TOrvCustomPage* CurPage) const {
    const int count = GetPageCount();
    if (count == 0)
        return nullptr;
    int start = IndexOfPage(CurPage);
    if (start < 0)
        start = count - 1;
    int i = start;
    do {
        i = i + 1 == count ? 0 : i + 1;
        TOrvCustomPage* page = FPages[std::size_t(i)];
        if (!IsDesigning() || page->Enabled())
            return page;
    } while (i != start);
    return nullptr;
}

void TOrvCustomPageList::RemovePage(TOrvCustomPage* Page) {
    // Looked up while Page is still in the list, since its position decides which page follows.
    TOrvCustomPage* next = FindNextPage(Page);
    if (next == Page)
        next = nullptr;
    Page->SetVisible(false);
    Page->FPageList = nullptr;
    if (const int index = IndexOfPage(Page); index >= 0)
        FPages.erase(FPages.begin() + index);
    // A list on its way out activates nothing: the form around it may be half gone already.
    if (!IsGoingAway())
        SetActivePage(next);
    // When activation was left out or refused, FActivePage may still name the page that has gone;
    // the first remaining page or null replaces it, so no dangling pointer stays behind.
    if (FActivePage == Page || !FActivePage)
        FActivePage = FPages.empty() ? nullptr : FPages.front();
}

void TOrvCustomPageList::SelectNextPage() {
    // From the last page it wraps to the first: index 2 of 3 gives 0. With no active page, -1
    // leads to 0, and an empty list ends with -1, which selects nothing.
    const int index = GetActivePageIndex();
    const int count = GetPageCount();
    if (index < count - 1 && count >= 2)
        SetActivePageIndex(index + 1);
    else
        SetActivePageIndex(count >= 1 ? 0 : -1);
}

TOrvCustomPage* TOrvCustomPageList::HidePage(TOrvCustomPage* Page) {
    if (!Page || Page->PageList() != this)
        return nullptr;
    if (Page == FActivePage) {
        SelectNextPage();
        if (Page == FActivePage)
            SetActivePage(nullptr);
    }
    // The index is read before the page leaves, as removal loses its position, and stored after,
    // when it is what PageIndex returns. A page hidden at 1 thus comes back at 1 through ShowPage
    // with a negative Index, if the list is still long enough.
    const int index = Page->PageIndex();
    Page->SetPageList(nullptr);
    Page->SetPageIndex(index);
    if (std::find(FHiddenPages.begin(), FHiddenPages.end(), Page) == FHiddenPages.end()) {
        FHiddenPages.push_back(Page);
        // Asks to be told when the page is freed, so Notification can drop the pointer from
        // FHiddenPages.
        FreeNotification(Page);
    }
    return Page;
}

TOrvCustomPage* TOrvCustomPageList::ShowPage(TOrvCustomPage* Page, int Index) {
    if (!Page || Page->PageList())
        return nullptr;
    // Must be read before joining: afterwards PageIndex gives the position at the end of the list.
    // An index beyond the list leaves the page at that end. Joining activates nothing by itself.
    const int remembered = Page->PageIndex();
    Page->SetPageList(this);
    if (Index >= 0)
        Page->SetPageIndex(Index);
    else if (remembered >= 0)
        Page->SetPageIndex(remembered);
    std::erase(FHiddenPages, Page);
    return Page;
}

void TOrvCustomPageList::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // A hidden page belongs to no list, so nothing else would tell this one that it is gone.
    if (Operation == opRemove)
        std::erase_if(FHiddenPages, [AComponent](const TOrvCustomPage* p) { return p == AComponent; });
}

void TOrvCustomPageList::SetShowDesignCaption(TOrvShowDesignCaption value) {
    if (value == FShowDesignCaption)
        return;
    FShowDesignCaption = value;
    Invalidate();
    for (TOrvCustomPage* page : FPages)
        page->Invalidate();
}

void TOrvCustomPageList::AddPage(const std::string& Caption) {
    TComponent* owner = Owner();
    TOrvCustomPage* page = GetPageClass()(owner);
    try {
        page->SetCaption(Caption);
        const std::string base = page->ClassName().substr(1);
        // Takes the lowest free number: if base is Page and the owner already holds Page1 and
        // Page2, the new name is Page3. Without an owner there is nothing to search and number 1
        // is used.
        for (int n = 1;; ++n) {
            const std::string candidate = base + std::to_string(n);
            TComponent* holder = owner ? owner->FindComponent(candidate) : nullptr;
            if (!holder || holder == page) {
                page->SetName(candidate);
                break;
            }
        }
        page->SetPageList(this);
    } catch (...) {
        page->Free();
        throw;
    }
}

void TOrvCustomPageList::DeletePage(int Index) {
    if (TOrvCustomPage* page = GetPage(Index))
        page->Free();
}

void TOrvCustomPageList::MovePage(int CurIndex, int NewIndex) {
    MovePageEntry(CurIndex, NewIndex);
}

void TOrvCustomPageList::MovePageEntry(int CurIndex, int NewIndex) {
    const int count = GetPageCount();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count || CurIndex == NewIndex)
        return;
    TOrvCustomPage* page = FPages[std::size_t(CurIndex)];
    // Erasing first makes NewIndex the final position in both directions: moving 0 to 2 in A, B,
    // C, D gives B, C, D and then B, C, A, D. The active page is held by pointer, so it stays
    // active while its index shifts.
    FPages.erase(FPages.begin() + CurIndex);
    FPages.insert(FPages.begin() + NewIndex, page);
}

void TOrvCustomPageList::ShowControl(TControl* AControl) {
    if (auto* page = dynamic_cast<TOrvCustomPage*>(AControl); page && page->PageList() == this)
        SetActivePage(page);
    // In nested lists the parent is a page and its parent the outer list, which is asked to show
    // that page in turn, up to the outermost.
    if (auto* parentList = dynamic_cast<TOrvCustomPageList*>(Parent() ? Parent()->Parent() : nullptr))
        parentList->ShowControl(Parent());
}

void TOrvCustomPageList::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const {
    // Pages are reported in list order, which BringToFront does not disturb as it does the order
    // of Controls. Other children count only when Root owns them.
    for (TOrvCustomPage* page : FPages)
        Proc(page);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!dynamic_cast<TOrvCustomPage*>(control) && control->Owner() == Root)
            Proc(control);
    }
}

bool TOrvCustomPageList::DesignHitTest(TPoint p) const {
    return IsDesigning() && FActivePage && PtInRect(FActivePage->BoundsRect(), p);
}

void TOrvCustomPageList::Loaded() {
    TCustomControl::Loaded();
    if (!FPages.empty() && !FActivePage)
        SetActivePage(FPages.front());
}

void TOrvCustomPageList::Paint() {
    if (!IsDesigning() || !FPages.empty())
        return;
    TCanvas& canvas = Canvas();
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
}

void TOrvCustomPageList::DumpKeys(TDumpKeys& keys) const {
    TCustomControl::DumpKeys(keys);
    keys.Add("page", FActivePage ? FActivePage->Name() : std::string());
}

// ---------------------------------------------------------------------------------------------------------
// TOrvPageList

TOrvPageClass TOrvPageList::GetPageClass() const {
    return &CreatePageOf<TOrvStandardPage>;
}

namespace {

// Reaches controls at every depth; a child that is no window control has no children to visit.
void EnableNested(TWinControl* container, bool value) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* child = container->Controls(i);
        child->SetEnabled(value);
        if (auto* win = dynamic_cast<TWinControl*>(child))
            EnableNested(win, value);
    }
}

} // namespace

void TOrvPageList::SetPropagateEnable(bool value) {
    if (value == FPropagateEnable)
        return;
    FPropagateEnable = value;
    // Turning it on brings the nested controls to the list's present state at once; turning it off
    // leaves them as they are.
    if (value)
        EnableNested(this, Enabled());
}

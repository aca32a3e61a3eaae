#include "platform/ui/WinControl.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <algorithm>

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    Application->StopTimersOf(this);
    if (TForm* form = ParentForm()) {
        TWinControl* active = form->ActiveControl();
        if (active && (active == this || ContainsControl(active)))
            form->FActiveControl = nullptr;
    }
    // Children go first, as on the classic platform; their owner hears of each.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        RemoveControl(child);
        child->Free();
    }
}

void TWinControl::InsertControl(TControl* AControl) {
    if (!AControl || AControl->FParent == this)
        return;
    if (AControl->IsWindowed()) {
        FControls.push_back(AControl);
        FTabList.push_back(static_cast<TWinControl*>(AControl));
    } else {
        auto firstWindowed =
            std::find_if(FControls.begin(), FControls.end(), [](TControl* c) { return c->IsWindowed(); });
        FControls.insert(firstWindowed, AControl);
    }
    AControl->FParent = this;
    AControl->HostFormChanged();
    if (AControl->FParentFont)
        AControl->ParentFontChanged();
    if (AControl->FParentColor)
        AControl->ParentColorChanged();
    if (FHandleAllocated && AControl->IsWindowed())
        static_cast<TWinControl*>(AControl)->HandleNeeded();
    if (AControl->FAlign != alNone)
        Realign();
    AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (!AControl || AControl->FParent != this)
        return;
    AControl->Invalidate();
    Application->ControlHiddenOrDisabled(AControl);
    if (TForm* form = FHostForm) {
        TWinControl* active = form->ActiveControl();
        auto* windowed = AControl->IsWindowed() ? static_cast<TWinControl*>(AControl) : nullptr;
        if (active && windowed && (active == windowed || windowed->ContainsControl(active)))
            form->SetFocusedControl(nullptr);
    }
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
    AControl->FParent = nullptr;
    AControl->HostFormChanged();
    if (AControl->FAlign != alNone)
        Realign();
}

void TWinControl::HostFormChanged() {
    TControl::HostFormChanged();
    for (TControl* child : FControls)
        child->HostFormChanged();
}

bool TWinControl::ContainsControl(const TControl* AControl) const {
    for (const TControl* c = AControl; c; c = c->Parent())
        if (c->Parent() == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        bool shown = c->Visible() || (c->IsDesigning() && !(c->ControlStyle() & csNoDesignVisible));
        if (!shown || (!allowDisabled && !c->Enabled()))
            continue;
        if (PtInRect(c->BoundsRect(), p))
            return c;
    }
    return nullptr;
}

void TWinControl::HandleNeeded() {
    if (FHandleAllocated)
        return;
    FHandleAllocated = true;
    CreateWnd();
    Realign();
    Perform(WM_SIZE);
    for (std::size_t i = 0; i < FControls.size(); ++i)
        if (FControls[i]->IsWindowed())
            static_cast<TWinControl*>(FControls[i])->HandleNeeded();
}

void TWinControl::CreateHandleTree() {
    HandleNeeded();
}

void TWinControl::CreateWnd() {}

int TWinControl::TabOrder() const {
    if (!FParent)
        return -1;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    value = std::clamp(value, 0, int(list.size()));
    list.insert(list.begin() + value, this);
}

bool TWinControl::CanFocus() const {
    TForm* form = ParentForm();
    if (!form)
        return false;
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const {
    TForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TForm* form = ParentForm();
    if (form)
        form->FocusControl(this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* child : FTabList) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    int count = int(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    int start = it == list.end() ? (goForward ? count - 1 : 0) : int(it - list.begin());
    int i = start;
    for (int step = 0; step < count; ++step) {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[std::size_t(i)];
        if (candidate == current)
            continue;
        if (candidate->CanFocus() && (!checkTabStop || candidate->StopsTab()))
            return candidate;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop))
        next->SetFocus();
}

bool TWinControl::WantsKey(std::uint16_t) const {
    return false;
}

void TWinControl::SetTimer(unsigned timerId, unsigned intervalMs) {
    Application->StartTimer(this, nullptr, timerId, intervalMs);
}

void TWinControl::KillTimer(unsigned timerId) {
    Application->StopTimer(this, nullptr, timerId);
}

void TWinControl::ReleaseTimers() {
    Application->StopTimersOf(this);
}

TRect TWinControl::ClientRect() const {
    int off = ClientOffset();
    return {0, 0, std::max(0, Width() - 2 * off), std::max(0, Height() - 2 * off)};
}

void TWinControl::SetClientSize(int width, int height) {
    int off = ClientOffset();
    SetBounds(Left(), Top(), width + 2 * off, height + 2 * off);
}

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::SetBorderWidth(int value) {
    value = std::max(0, value);
    if (value == FBorderWidth)
        return;
    FBorderWidth = value;
    Realign();
    Invalidate();
}

void TWinControl::Realign() {
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl*, TRect& r) {
    ++FAlignLevel;
    auto place = [&](TAlign align) {
        std::vector<TControl*> group;
        for (TControl* c : FControls)
            if (c->Align() == align && (c->Visible() || c->IsDesigning()))
                group.push_back(c);
        // Keep the order the controls stand in along their edge (z-order breaks ties).
        std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case alTop:
                return a->Top() < b->Top();
            case alBottom:
                return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft:
                return a->Left() < b->Left();
            case alRight:
                return a->Left() + a->Width() > b->Left() + b->Width();
            default:
                return false;
            }
        });
        for (TControl* c : group) {
            switch (align) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
                r.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
                r.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
                r.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
                r.Right -= c->Width();
                break;
            case alClient:
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            default:
                break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    --FAlignLevel;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    // The child controls in z-order, then (for a form) the other components it owns.
    for (TControl* child : FControls)
        if (child->Owner() == root)
            proc(child);
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i)
            if (!dynamic_cast<TControl*>(Components(i)))
                proc(Components(i));
}

void TWinControl::Broadcast(TMessage& Message) {
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        FControls[i]->WndProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::SetEnabled(bool value) {
    TControl::SetEnabled(value);
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        if (!AcceptsInput())
            return;
        auto key = std::uint16_t(Message.WParam);
        if (Message.Msg == WM_KEYDOWN)
            KeyDown(key, TShiftState(Message.LParam));
        else
            KeyUp(key, TShiftState(Message.LParam));
        Message.WParam = key;
        return;
    }
    case WM_CHAR: {
        if (!AcceptsInput())
            return;
        char c = char(Message.WParam);
        KeyPress(c);
        Message.WParam = static_cast<unsigned char>(c);
        return;
    }
    default:
        break;
    }
    TControl::WndProc(Message);
    switch (Message.Msg) {
    case CM_FOCUSCHANGED: {
        TMessage copy = Message;
        Broadcast(copy);
        break;
    }
    case CM_DIALOGKEY:
        if (Message.Result == 0)
            Broadcast(Message);
        break;
    case CM_FONTCHANGED:
        for (std::size_t i = 0; i < FControls.size(); ++i)
            FControls[i]->Perform(CM_PARENTFONTCHANGED);
        break;
    case CM_COLORCHANGED:
        for (std::size_t i = 0; i < FControls.size(); ++i)
            FControls[i]->Perform(CM_PARENTCOLORCHANGED);
        break;
    case CM_ENTER:
        DoEnter();
        break;
    case CM_EXIT:
        DoExit();
        break;
    case WM_TIMER:
        TimerFired(unsigned(Message.WParam));
        break;
    default:
        break;
    }
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

void TWinControl::TimerFired(unsigned) {}

void TWinControl::FocusChanged(TWinControl*) {}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
}

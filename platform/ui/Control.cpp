/*
 * Gives controls their geometry, inherited attributes, repaint requests and message handling.
 * Setters store a value and then call Perform, which runs WndProc at once; WndProc filters input
 * and calls the matching virtual method, whose base version often repaints or fires an event
 * handler. Coordinates are relative to the parent's client area, and FormOrigin converts them for
 * repaint requests to the host form. Capture, presenting and the loss of controls are handled
 * through the global Application, which must exist while controls are in use.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/WinControl.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Any change inside the font object arrives here, including one made through a reference to
    // it.
    FFont.OnChange = [this] { FontAttributeChanged(); };
}

TControl::~TControl() {
    // Under Free the removal notices have gone out by now. Under plain delete they follow later,
    // from the TComponent destructor, after the control has left its parent.
    Application->ControlGone(this);
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::Destroying() {
    TComponent::Destroying();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EComponentError("A control cannot be its own parent");
    // The old parent lets go before the new one takes over. No field is written here; the link is
    // left to RemoveControl and InsertControl.
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Negative sizes become 0, so a width of -5 is stored as 0. This comes before the comparison,
    // so a repeated negative size counts as no change.
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    bool resized = AWidth != FWidth || AHeight != FHeight;
    // Called before and after the move, so that both the old area and the new one are repainted.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    if (IsWindowed()) {
        auto* self = static_cast<TWinControl*>(this);
        if (resized) {
            // The children are laid out again before WM_SIZE leads to Resize, so a resize handler
            // finds them in place.
            self->Realign();
            if (self->HandleAllocated())
                Perform(WM_SIZE);
        }
    } else if (resized && FParent == nullptr) {
        // Nothing to tell: a graphic control gets no size message.
    }
    // An aligned control's place is the parent's decision, so a change of bounds asks for a new
    // layout. While the parent's FAlignLevel is above zero this is skipped, which keeps bounds set
    // during that time from starting another pass.
    if (FParent && FParent->FAlignLevel == 0 && FAlign != alNone)
        FParent->Realign();
}

TRect TControl::ClientRect() const {
    return {0, 0, FWidth, FHeight};
}

void TControl::SetClientSize(int width, int height) {
    SetBounds(FLeft, FTop, width, height);
}

// Gives the client area's top left corner in form coordinates by adding up positions and client
// offsets until a form is reached. A graphic control at (10, 20) in a panel at (5, 5) with offset
// 2 gives 10 + 2 + 5 = 17 and 20 + 2 + 5 = 27.
TPoint TControl::FormOrigin() const {
    TPoint p{0, 0};
    const TControl* c = this;
    if (IsWindowed() && !FIsForm) {
        // A windowed control's client area starts inside its own edges, so its own offset counts
        // as well.
        int off = static_cast<const TWinControl*>(this)->ClientOffset();
        p = {off, off};
    }
    while (c && !c->FIsForm) {
        p.X += c->FLeft;
        p.Y += c->FTop;
        TWinControl* parent = c->FParent;
        if (parent && !parent->FIsForm) {
            p.X += parent->ClientOffset();
            p.Y += parent->ClientOffset();
        }
        c = parent;
    }
    return p;
}

TPoint TControl::ClientOrigin() const {
    TPoint p = FormOrigin();
    // For a control on a form, the form's screen position is added. A form without a parent has no
    // ParentForm and uses its own position.
    if (TForm* form = ParentForm()) {
        p.X += form->Left();
        p.Y += form->Top();
    } else if (FIsForm) {
        p = {FLeft, FTop};
    }
    return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign)
        return;
    FAlign = value;
    // Needed for alNone too, because the siblings may take up the space this control gives back.
    if (FParent)
        FParent->Realign();
}

void TControl::SetVisible(bool value) {
    if (value == FVisible)
        return;
    if (!value) {
        // Invalidate ignores a control that is not showing, so the area must be marked before the
        // flag goes false. When showing, the order is reversed for the same reason.
        Invalidate();
        Application->ControlHiddenOrDisabled(this);
    }
    FVisible = value;
    if (value)
        Invalidate();
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    // An aligned control gives up or claims its space, so its siblings have to move.
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

bool TControl::Showing() const {
    const TControl* c = this;
    while (c) {
        if (!c->FVisible)
            return false;
        if (c->FIsForm)
            return true;
        c = c->FParent;
    }
    // A chain that ends without reaching a form is not on screen.
    return false;
}

// Follows the chain to its very end, so a disabled form disables its controls here as well.
bool TControl::EnabledInChain() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    if (!value)
        Application->ControlHiddenOrDisabled(this);
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
    if (value == FColor) {
        // Setting a colour explicitly ends the link to the parent, even when the colour stays the
        // same.
        FParentColor = false;
        return;
    }
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (value == FParentColor)
        return;
    FParentColor = value;
    // Without a parent the wish is merely recorded; there is no colour to copy yet.
    if (value && FParent)
        ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent)
        return;
    // The message goes out on a real difference, which spares needless repaints.
    if (FColor != FParent->Color()) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetParentFont(bool value) {
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent)
        ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent)
        return;
    if (FFont.SameAs(FParent->Font()))
        return;
    // Tells FontAttributeChanged that this change comes from the parent; otherwise the copy would
    // clear FParentFont and end the link it serves.
    FFontFromParent = true;
    FFont.Assign(FParent->Font());
    FFontFromParent = false;
}

void TControl::FontAttributeChanged() {
    // A change made directly on this control's font stops it from following the parent.
    if (!FFontFromParent)
        FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetCaption(const std::string& value) {
    if (value == FCaption)
        return;
    FCaption = value;
    Perform(CM_TEXTCHANGED);
}

TForm* TControl::ParentForm() const {
    // Read from the parent's stored host, so no walk up the chain is needed.
    return FParent ? FParent->FHostForm : nullptr;
}

void TControl::HostFormChanged() {
    // A form's own FHostForm is left alone here.
    if (!FIsForm)
        FHostForm = ParentForm();
}

void TControl::InvalidateRect(const TRect& r) {
    TForm* form = FHostForm;
    if (!form || !Showing())
        return;
    // r is in client coordinates; the form expects its own.
    TPoint o = FormOrigin();
    TRect fr = r;
    OffsetRect(fr, o.X, o.Y);
    form->InvalidateFormRect(fr);
}

void TControl::Invalidate() {
    TForm* form = FHostForm;
    if (!form || !Showing())
        return;
    if (FIsForm) {
        form->InvalidateFormRect(form->ClientRect());
        return;
    }
    // The whole window, edges and border included.
    TPoint o = FormOrigin();
    int off = 0;
    if (IsWindowed())
        off = static_cast<const TWinControl*>(this)->ClientOffset();
    // FormOrigin includes a windowed control's client offset, so it is taken off again to reach
    // the outer edge. At Left 10 with offset 2, FormOrigin gives 12 and the rectangle starts at
    // 10.
    form->InvalidateFormRect(Bounds(o.X - off, o.Y - off, FWidth, FHeight));
}

void TControl::Update() {
    // Presents the form now instead of waiting for a later pass.
    if (FHostForm)
        Application->PresentForm(FHostForm);
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (!FParent)
        return;
    // The list runs from back to front, with graphic controls ahead of windowed ones. A graphic
    // control therefore moves up just to the first windowed one: bringing g1 to the front of g1,
    // g2, w1 gives g2, g1, w1.
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (IsWindowed()) {
        list.push_back(this);
    } else {
        auto firstWindowed =
            std::find_if(list.begin(), list.end(), [](TControl* c) { return c->IsWindowed(); });
        list.insert(firstWindowed, this);
    }
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Keeps the same split: sending w2 to the back of g1, w1, w2 gives g1, w2, w1.
    if (IsWindowed()) {
        auto firstWindowed =
            std::find_if(list.begin(), list.end(), [](TControl* c) { return c->IsWindowed(); });
        list.insert(firstWindowed, this);
    } else {
        list.insert(list.begin(), this);
    }
    Invalidate();
}

std::intptr_t TControl::Perform(std::uint32_t Msg, std::intptr_t WParam, std::intptr_t LParam) {
    TMessage message{Msg, WParam, LParam, 0};
    // Handled before Perform returns, so the caller can use the result straight away.
    WndProc(message);
    return message.Result;
}

namespace {

bool IsMouseMessage(std::uint32_t msg) {
    // Relies on the mouse messages being numbered in one run between these two; the key test below
    // works the same way.
    return msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL;
}

bool IsKeyMessage(std::uint32_t msg) {
    return msg >= WM_KEYDOWN && msg <= WM_CHAR;
}

} // namespace

bool TControl::AcceptsInput() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Enabled())
            return false;
        // The form must be enabled, but its visibility is not looked at. A control without a form
        // is checked up to its topmost parent.
        if (c->FIsForm)
            break;
        if (!c->Visible())
            return false;
    }
    return true;
}

void TControl::WndProc(TMessage& Message) {
    std::uint32_t msg = Message.Msg;
    // Refused input ends here with a result of 0. CM_MOUSELEAVE is not filtered, so a control
    // disabled under the pointer can still drop its hover state.
    if ((IsMouseMessage(msg) || IsKeyMessage(msg) || msg == CM_MOUSEENTER) && !AcceptsInput())
        return;
    if (IsMouseMessage(msg)) {
        HandleMouseMessage(Message);
        return;
    }
    switch (msg) {
    case CM_MOUSEENTER:
        MouseEntered();
        break;
    case CM_MOUSELEAVE:
        MouseLeft();
        break;
    case CM_ENABLEDCHANGED:
        EnabledChanged();
        break;
    case CM_VISIBLECHANGED:
        VisibleChanged();
        break;
    case CM_TEXTCHANGED:
        TextChanged();
        break;
    case CM_FONTCHANGED:
        FontChanged();
        break;
    case CM_COLORCHANGED:
        ColorChanged();
        break;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        break;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        break;
    case CM_FOCUSCHANGED:
        // The sender packs the newly focused control into LParam as a TWinControl pointer, or 0
        // for none.
        FocusChanged(reinterpret_cast<TWinControl*>(Message.LParam));
        break;
    case CM_DIALOGKEY:
        // A result of 1 tells the sender that the key has been used.
        if (DialogKey(std::uint16_t(Message.WParam), TShiftState(Message.LParam)))
            Message.Result = 1;
        break;
    case WM_SIZE:
        Resize();
        break;
    case WM_PAINT:
        Paint();
        break;
    default:
        break;
    }
}

void TControl::HandleMouseMessage(TMessage& Message) {
    int x = LParamX(Message.LParam);
    int y = LParamY(Message.LParam);
    auto shift = TShiftState(Message.WParam);
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        // FClicked is not set on this path, so the release after a double click does not add
        // another Click. Controls without csDoubleClicks fall through and treat it as a normal
        // press.
        if (FControlStyle & csDoubleClicks) {
            if (FControlStyle & csCaptureMouse)
                SetMouseCapture(true);
            if (FControlStyle & csClickEvents)
                DblClick();
            MouseDown(mbLeft, shift, x, y);
            break;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (FControlStyle & csCaptureMouse)
            SetMouseCapture(true);
        if (FControlStyle & csClickEvents)
            FClicked = true;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONUP:
        // Capture is given up before Click, so a handler does not run with the mouse still tied to
        // this control.
        if (FControlStyle & csCaptureMouse)
            SetMouseCapture(false);
        // Click needs both a press that began here and a release inside the client area; dragging
        // off before letting go cancels it. Click comes before MouseUp.
        if (FClicked) {
            FClicked = false;
            if (PtInRect(ClientRect(), {x, y}))
                Click();
        }
        MouseUp(mbLeft, shift, x, y);
        break;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    default:
        break;
    }
}

bool TControl::MouseCapture() const {
    return Application->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
    // Giving up capture takes effect just when this control holds it, so another control's capture
    // is left intact.
    if (value)
        Application->SetCapture(this);
    else if (MouseCapture())
        Application->SetCapture(nullptr);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseEntered() {}
void TControl::MouseLeft() {}
void TControl::EnabledChanged() {
    Invalidate();
}
void TControl::VisibleChanged() {}
void TControl::TextChanged() {
    Invalidate();
}
void TControl::FontChanged() {
    Invalidate();
}
void TControl::ColorChanged() {
    Invalidate();
}
void TControl::FocusChanged(TWinControl*) {}
bool TControl::DialogKey(std::uint16_t, TShiftState) {
    // False leaves the key unhandled, so WndProc does not set a result.
    return false;
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

void TControl::Paint() {}

void TControl::SetName(const std::string& value) {
    // Worked out before the rename, because it compares the caption with the old name. In design
    // mode a button named and captioned "Button1" gets a new caption with its new name; one
    // captioned "Save" keeps it.
    bool follow = (FControlStyle & csSetCaption) && IsDesigning() && !IsLoading() && FCaption == Name();
    TComponent::SetName(value);
    if (follow)
        SetCaption(value);
}

void TControl::DumpKeys(TDumpKeys& keys) const {
    // Controls that override HasCaption to return false, such as TBevel, leave this key out.
    if (HasCaption())
        keys.AddText("caption", FCaption);
    keys.AddBool("visible", FVisible);
    keys.AddBool("enabled", FEnabled);
}

/*
 * Runs a top-level window: showing and closing it, its modal loop, its focus and activation, and
 * the picture of its client area. Invalidated parts are noted twice, in FDirty for the next
 * compose and in the FChanged list for the next present; Frame uses up the first and
 * PresentChanged the second. Showing, hiding and releasing are reported to Application, which also
 * holds the stack of modal forms. On a modal form Close just sets a result, and the loop in
 * ShowModal does the asking and closing.
 */
#include "platform/ui/Form.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ControlCanvas.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/GraphicControl.h"

#include <stdexcept>
#include <vector>

// Composes a form's frame: every control in z-order, clipped to its parents and to the part being
// repainted (see Control.h).
class TFrameComposer {
public:
    static void Compose(TForm& form, const TRect& dirty) {
        TBitmap& frame = *form.FFrame;
        PaintWindowed(frame, &form, {0, 0}, dirty, true);
        frame.Canvas().ResetClip();
    }

private:
    // At design time a hidden control is still drawn, unless its style has csNoDesignVisible.
    static bool Shown(const TControl* c) {
        return c->Visible() || (c->IsDesigning() && !(c->ControlStyle() & csNoDesignVisible));
    }

    static void Fill(TCanvas& canvas, const TRect& r, TColor color) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(color);
        canvas.FillRect(r);
    }

    // The classic sunken client edge: shadow and highlight outside, dark shadow and light inside.
    static void SunkenEdge(TCanvas& canvas, const TRect& r) {
        // End coordinates are exclusive, and the shadow lines stop a pixel short so that the
        // highlight owns the shared corners. For {0, 0, 10, 10} the top line covers x 0 to 8 and
        // the right line, at x 9, covers y 0 to 9.
        auto hline = [&](int x0, int x1, int y, TColor c) { Fill(canvas, {x0, y, x1, y + 1}, c); };
        auto vline = [&](int x, int y0, int y1, TColor c) { Fill(canvas, {x, y0, x + 1, y1}, c); };
        hline(r.Left, r.Right - 1, r.Top, clBtnShadow);
        vline(r.Left, r.Top, r.Bottom - 1, clBtnShadow);
        hline(r.Left, r.Right, r.Bottom - 1, clBtnHighlight);
        vline(r.Right - 1, r.Top, r.Bottom, clBtnHighlight);
        hline(r.Left + 1, r.Right - 2, r.Top + 1, cl3DDkShadow);
        vline(r.Left + 1, r.Top + 1, r.Bottom - 2, cl3DDkShadow);
        hline(r.Left + 1, r.Right - 1, r.Bottom - 2, cl3DLight);
        vline(r.Right - 2, r.Top + 1, r.Bottom - 1, cl3DLight);
    }

    // Paints one windowed control and then its children, recursively: border, client background,
    // the control's own WM_PAINT, children. topLeft and clip are in frame coordinates, and the
    // clip narrows at each level, so a child cannot draw outside its parent's client area.
    static void PaintWindowed(TBitmap& frame, TWinControl* w, TPoint topLeft, const TRect& clip,
                              bool isForm) {
        // A form's Left and Top are a screen position, while the frame starts at {0, 0}, so the
        // form takes its ClientRect instead.
        TRect windowRect = isForm ? w->ClientRect() : Bounds(topLeft.X, topLeft.Y, w->Width(), w->Height());
        TRect visible;
        if (!IntersectRect(visible, windowRect, clip))
            return;
        TCanvas& fc = frame.Canvas();
        int off = isForm ? 0 : w->ClientOffset();
        if (off > 0) {
            // The fills here use frame coordinates, so origin and clip are set afresh rather than
            // taken over from whatever was painted before.
            fc.ResetClip();
            fc.SetOrigin({0, 0});
            fc.SetClipRect(visible);
            Fill(fc, windowRect, w->Color());
            if (w->EdgeWidth() >= 2)
                SunkenEdge(fc, windowRect);
        }
        TRect clientRect = windowRect;
        // With an offset of 2, a 100 x 30 control at (10, 20) has the window {10, 20, 110, 50} and
        // the client area {12, 22, 108, 48}. Its children are placed from (12, 22).
        InflateRect(clientRect, -off, -off);
        TRect clientVisible;
        // When just the border lies in the clip, the control's own painting and its children are
        // skipped.
        if (!IntersectRect(clientVisible, clientRect, clip))
            return;
        TPoint origin = clientRect.TopLeft();
        // A csOpaque control is expected to cover its whole client area itself, so filling it
        // first would be wasted work.
        if (!(w->ControlStyle() & csOpaque)) {
            fc.ResetClip();
            fc.SetOrigin({0, 0});
            fc.SetClipRect(clientVisible);
            Fill(fc, clientVisible, w->Color());
        }
        if (TControlCanvas* canvas = w->PaintCanvas()) {
            canvas->BeginPaint(frame, origin, clientVisible);
            try {
                w->Perform(WM_PAINT);
            } catch (...) {
                // Ends the paint on the error path too, so each BeginPaint that returned is
                // matched by an EndPaint before the exception travels on.
                canvas->EndPaint();
                throw;
            }
            canvas->EndPaint();
        } else {
            w->Perform(WM_PAINT);
        }
        // Later entries paint over earlier ones. The size is read again on each pass, so the loop
        // follows a list that changes during a paint handler.
        for (std::size_t i = 0; i < w->FControls.size(); ++i) {
            TControl* child = w->FControls[i];
            if (!Shown(child))
                continue;
            TPoint childTopLeft{origin.X + child->Left(), origin.Y + child->Top()};
            if (child->IsWindowed()) {
                PaintWindowed(frame, static_cast<TWinControl*>(child), childTopLeft, clientVisible, false);
                continue;
            }
            // A windowless child gets neither border nor background here; what it leaves unpainted
            // shows the parent.
            TRect childVisible;
            if (!IntersectRect(childVisible,
                               Bounds(childTopLeft.X, childTopLeft.Y, child->Width(), child->Height()),
                               clientVisible))
                continue;
            if (TControlCanvas* canvas = child->PaintCanvas()) {
                canvas->BeginPaint(frame, childTopLeft, childVisible);
                try {
                    child->Perform(WM_PAINT);
                } catch (...) {
                    canvas->EndPaint();
                    throw;
                }
                canvas->EndPaint();
            } else {
                child->Perform(WM_PAINT);
            }
        }
    }
};

// The frame starts as a 1 x 1 bitmap, and Frame resizes it to the client size when it is first
// asked for.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), FFrame(std::make_unique<TBitmap>(1, 1)) {
    FIsForm = true;
    FHostForm = this;
    FVisible = false;
    FColor = clBtnFace;
    FParentColor = false;
    FParentFont = false;
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    FWidth = 320;
    FHeight = 240;
}

TForm::~TForm() {
    // The controls are freed after this destructor, when the form is no longer a TForm: from here on
    // they have no form to invalidate or to ask for its focus.
    FHostForm = nullptr;
    TWinControl::HostFormChanged();
    Application->FormDestroyed(this);
}

void TForm::AfterConstruction() {
    if (FCreated)
        return;
    // Set before the event, so OnCreate runs once even if its handler calls AfterConstruction
    // again.
    FCreated = true;
    DoCreate();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

// FDestroyRaised keeps OnDestroy to a single call when this runs more than once. The handler comes
// before the base class's part of the teardown.
void TForm::Destroying() {
    if (!FDestroyRaised) {
        FDestroyRaised = true;
        if (OnDestroy)
            OnDestroy(this);
    }
    TWinControl::Destroying();
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

TRect TForm::ClientRect() const {
    return {0, 0, Width(), Height()};
}

void TForm::PlaceOnScreen() {
    // Keeps SetVisible from placing the form again, so a form that is hidden and shown once more
    // stays where it was.
    FPlaced = true;
    TRect screen = Application->ScreenRect();
    auto centreOn = [this](const TRect& r) {
        // A 320 x 240 form on a 1920 x 1080 screen at (0, 0) goes to (800, 420). If the form is
        // larger than r, it sticks out equally on both sides.
        SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(), Height());
    };
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        centreOn(screen);
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // The reference is null when there is no main form or the owner is not a form. In that
        // case, or when it is this form, the screen is used.
        TForm* ref = FPosition == poMainFormCenter ? Application->MainForm() : dynamic_cast<TForm*>(Owner());
        if (ref && ref != this)
            centreOn(Bounds(ref->Left(), ref->Top(), ref->Width(), ref->Height()));
        else
            centreOn(screen);
        break;
    }
    case poDefault:
        SetBounds(screen.Left + 40, screen.Top + 40, Width(), Height());
        break;
    case poDesigned:
        break;
    }
}

void TForm::Show() {
    SetVisible(true);
    // Needed as well as SetVisible, which returns early for a form that is already visible and so
    // would not raise it.
    Application->RaiseForm(this, true);
}

void TForm::SetVisible(bool value) {
    if (value == Visible())
        return;
    if (value) {
        if (!FPlaced)
            PlaceOnScreen();
        HandleNeeded();
        // OnShow runs while Visible() is still false, after placement, so changes the handler
        // makes to size or position are in place before the form appears.
        DoShow();
        TWinControl::SetVisible(true);
        // The whole client area is marked both for composing and for presenting, whatever was
        // noted before the form was shown.
        FDirty = ClientRect();
        FChangedAll = true;
        FPresented = false;
        Application->FormShown(this);
    } else {
        DoHide();
        TWinControl::SetVisible(false);
        Application->FormHidden(this);
    }
}

void TForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

// Throws for a form that is visible or already modal, even when unattended. An unattended
// application gets mrOk at once, with no form shown and no OnShow.
TModalResult TForm::ShowModal() {
    if (Visible() || FModal)
        throw std::runtime_error("Cannot make a visible window modal");
    if (Application->Unattended())
        return mrOk;
    FModal = true;
    FModalResult = mrNone;
    Application->FModalStack.push_back(this);
    auto cleanup = [this] {
        auto& stack = Application->FModalStack;
        // Removes the form by value rather than popping the top, so the entries of other modal
        // forms stay whichever order they end in.
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        FModal = false;
        Hide();
    };
    try {
        Show();
        ++Application->FLoopDepth;
        for (;;) {
            Application->HandleMessage();
            // Termination ends the loop with mrCancel and does not ask CloseQuery, so a form
            // cannot hold it up.
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                CloseModalIfDone();
                // CloseModalIfDone may have put the result back to mrNone. For example, a button
                // sets mrOk, OnCloseQuery refuses, and the loop goes on waiting.
                if (FModalResult != mrNone)
                    break;
            }
        }
        --Application->FLoopDepth;
    } catch (...) {
        --Application->FLoopDepth;
        cleanup();
        throw;
    }
    // Copied before cleanup, because hiding the form raises OnHide and a handler could change
    // FModalResult.
    TModalResult result = FModalResult;
    cleanup();
    return result;
}

// Refuses by resetting FModalResult to mrNone, either for CloseQuery or for caNone. caHide needs
// no action here since ShowModal's cleanup hides the form. With caFree, ShowModal still uses the
// form after this returns, so ReleaseForm must not destroy it at once.
void TForm::CloseModalIfDone() {
    if (!CloseQuery()) {
        FModalResult = mrNone;
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Application->ReleaseForm(this);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& Action) {
    if (OnClose)
        OnClose(this, Action);
}

void TForm::Close() {
    if (FModal) {
        // The query and OnClose are left to CloseModalIfDone, so they are not raised twice for one
        // close.
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = Application->MainForm() == this ? caFree : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // For the main form every action but caNone ends the application, even if OnClose changed it
    // to caHide.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide || action == caMinimize)
        Hide();
    else
        Application->ReleaseForm(this);
}

void TForm::SetActiveControl(TWinControl* value) {
    // Checked before any state changes, so a refused control leaves the focus as it was. Null is
    // accepted and clears the active control.
    if (value && (value->ParentForm() != this || !value->CanFocus()))
        throw std::runtime_error("Cannot focus a disabled or invisible window");
    SetFocusedControl(value);
}

void TForm::FocusControl(TWinControl* control) {
    SetActiveControl(control);
}

// Moves the focus in a fixed order: CM_EXIT and WM_KILLFOCUS to the old control, WM_SETFOCUS and
// CM_ENTER to the new one, then CM_FOCUSCHANGED to the form. FActiveControl changes first, so
// handlers already see the new control.
bool TForm::SetFocusedControl(TWinControl* control) {
    if (control == FActiveControl)
        return true;
    TWinControl* old = FActiveControl;
    FActiveControl = control;
    if (old) {
        old->Perform(CM_EXIT);
        // The exit handler may itself have moved the focus. That nested move stands, and this one
        // stops and reports failure.
        if (FActiveControl != control)
            return false;
        old->Perform(WM_KILLFOCUS, reinterpret_cast<std::intptr_t>(control));
    }
    if (control) {
        control->Perform(WM_SETFOCUS, reinterpret_cast<std::intptr_t>(old));
        control->Perform(CM_ENTER);
    }
    // Sends FActiveControl rather than control, since the handlers above may have moved the focus
    // again.
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(FActiveControl));
    return FActiveControl == control;
}

void TForm::SetActive(bool value) {
    if (value == FActive)
        return;
    // Set before the messages and events, so Active() already gives the new state inside them.
    FActive = value;
    if (value) {
        Perform(CM_ACTIVATE);
        if (OnActivate)
            OnActivate(this);
    } else {
        Perform(CM_DEACTIVATE);
        if (OnDeactivate)
            OnDeactivate(this);
    }
}

void TForm::BringToFrontNoActivate() {
    if (Visible())
        Application->RaiseForm(this, false);
}

bool TForm::CanFocus() const {
    return Visible() && Enabled();
}

void TForm::InvalidateFormRect(const TRect& r) {
    TRect clipped;
    if (!IntersectRect(clipped, r, ClientRect()))
        return;
    // FDirty is a single bounding rectangle: {0, 0, 10, 10} and {90, 90, 100, 100} compose as {0,
    // 0, 100, 100}, while NoteChanged keeps the two apart for the present.
    UnionRect(FDirty, FDirty, clipped);
    NoteChanged(clipped);
}

void TForm::NoteChanged(const TRect& r) {
    if (FChangedAll)
        return;
    if (r == ClientRect()) {
        FChangedAll = true;
        FChangedCount = 0;
        return;
    }
    for (std::size_t i = 0; i < FChangedCount; ++i) {
        TRect common;
        // A part that lies wholly within one already noted adds nothing.
        if (IntersectRect(common, FChanged[i], r) && common == r)
            return;
    }
    if (FChangedCount < MaxChangedRects) {
        FChanged[FChangedCount++] = r;
        return;
    }
    // Many small changes at once (a whole dialog of counters): one rectangle around them all.
    TRect merged = r;
    // The array is full at this point, so walking all of it meets no stale entries. A ninth
    // rectangle thus leaves one entry that covers all nine.
    for (const TRect& known : FChanged)
        UnionRect(merged, merged, known);
    FChanged[0] = merged;
    FChangedCount = 1;
}

// Passes the frame as it stands, so it has to be composed beforehand. With FChangedAll set the
// list is handed over empty. The notes are cleared after Present returns, so they survive if it
// throws.
void TForm::PresentChanged(TBackend& backend) {
    std::vector<TRect> changed;
    if (!FChangedAll)
        changed.assign(FChanged.begin(), FChanged.begin() + std::ptrdiff_t(FChangedCount));
    backend.Present(this, *FFrame, changed);
    FChangedCount = 0;
    FChangedAll = false;
}

bool TForm::NeedsCompose() const {
    return !FDirty.IsEmpty();
}

const TBitmap& TForm::Frame() {
    // A bitmap of at least 1 x 1 is kept even when the form's width or height is 0.
    int w = std::max(1, Width());
    int h = std::max(1, Height());
    if (FFrame->Width() != w || FFrame->Height() != h) {
        FFrame->SetSize(w, h);
        FDirty = ClientRect();
        FChangedAll = true;
    }
    if (!FDirty.IsEmpty()) {
        TRect dirty = FDirty;
        // Cleared before composing, so that anything a paint handler invalidates is kept for the
        // next compose instead of being wiped afterwards.
        FDirty = {};
        TFrameComposer::Compose(*this, dirty);
    }
    return *FFrame;
}

const TBitmap& TForm::ComposeAll() {
    FDirty = ClientRect();
    FChangedAll = true;
    return Frame();
}

// True means the key is used up. Alt combinations and Ctrl+Tab are left to others. Tab moves on
// from the active control across the form, backwards with Shift, while arrows move among the
// children of the active control's parent and are used up even when nothing has the focus.
bool TForm::DialogKey(std::uint16_t Key, TShiftState Shift) {
    if (Shift & ssAlt)
        return false;
    switch (Key) {
    case VK_TAB:
        if (Shift & ssCtrl)
            return false;
        SelectNext(FActiveControl, !(Shift & ssShift), true);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent())
            FActiveControl->Parent()->SelectNext(FActiveControl, Key == VK_RIGHT || Key == VK_DOWN, false);
        return true;
    default:
        return false;
    }
}

void TForm::TextChanged() {
    TWinControl::TextChanged();
    // The window's title follows at once; presents never touch it.
    if (Application->FBackend)
        Application->FBackend->SetWindowCaption(this, Caption());
}

void TForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CLOSE) {
        // Does not go on to the base class, so a refused close simply leaves the form open.
        Close();
        return;
    }
    TWinControl::WndProc(Message);
}

void TForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActiveControl)
        FActiveControl = nullptr;
}

void TForm::DumpKeys(TDumpKeys& keys) const {
    TWinControl::DumpKeys(keys);
}

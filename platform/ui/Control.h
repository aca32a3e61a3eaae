#pragma once

// TControl: a visual component with a parent, a place and a look.
//
// How a control paints. A top-level form composes its whole frame off screen, in one 24-bit bitmap, and
// presents it in one step. Invalidate() only requests a repaint; the frame is composed later, when the
// message loop is idle (or at once by Repaint()/Update()). Composition walks the form's controls: each
// windowed control (TWinControl) first gets its client rectangle filled with its Color (unless it is
// csOpaque), then WM_PAINT, whose default handling calls Paint(); then its graphic (windowless) children
// paint over it in z-order, then its windowed children in z-order, so windowed children always lie above
// graphic siblings, as on the classic platform. A graphic control (TGraphicControl, TCustomLabel) paints
// nothing of its own background: what its parent and lower siblings painted shows through.
// During Paint, Canvas() (TCustomControl, TGraphicControl) draws on the form's frame in the control's own
// coordinates ((0, 0) is its top-left corner) and is clipped to the part of the control that is being
// repainted and visible inside all its parents (ClipRect; the whole client rectangle when the control
// was invalidated as a whole). Painting is always off screen, so DoubleBuffered only records the wish. The
// canvas takes the control's Font and a solid brush in its Color before Paint.
//
// How a control gets messages. Input, timer ticks and notices arrive as TMessage through WndProc, one
// door for everything. A class that must see every message (for instance every WM_TIMER) overrides
// WndProc and calls its base for the rest. The base WndProc drops mouse and key input while the control,
// or one of its parents, is disabled or hidden, and otherwise calls the protected virtual handlers below:
//   WM_LBUTTONDOWN ... WM_MBUTTONUP  MouseDown / MouseUp (and the OnMouseDown / OnMouseUp events)
//   WM_MOUSEMOVE                     MouseMove (OnMouseMove)
//   CM_MOUSEENTER, CM_MOUSELEAVE     MouseEntered, MouseLeft
//   WM_KEYDOWN, WM_KEYUP, WM_CHAR    KeyDown, KeyUp, KeyPress (TWinControl; OnKeyDown ...)
//   WM_TIMER                         TimerFired (TWinControl::SetTimer)
//   WM_SIZE                          Resize (OnResize)
//   WM_PAINT                         Paint (TCustomControl, TGraphicControl)
//   CM_ENABLEDCHANGED, CM_VISIBLECHANGED, CM_TEXTCHANGED, CM_FONTCHANGED, CM_COLORCHANGED
//                                    EnabledChanged, VisibleChanged, TextChanged, FontChanged,
//                                    ColorChanged
//   CM_FOCUSCHANGED                  FocusChanged (sent to every control of the form)
//   CM_DIALOGKEY                     DialogKey; returning true consumes the key
// Mouse coordinates are the control's own. The mouse goes to the deepest visible control under the
// pointer; Enter, Escape, Tab and the arrow keys go first to the form as CM_DIALOGKEY unless the focused
// control wants them (WantsKey), and the form offers Enter and Escape to all its controls in z-order until
// one consumes it; other keys go to the focused control.
//
// Enter and leave. The framework follows the control under the pointer and sends CM_MOUSELEAVE to the old
// one and CM_MOUSEENTER to the new one whenever it changes, also while another control holds the capture.
// A control that becomes disabled, hidden or destroyed while under the pointer gets its leave first.
//
// Capture. With csCaptureMouse, a left press takes the mouse capture: moves and the release go to the
// control until the release, even outside it. With csClickEvents, a release inside the client rectangle
// after a press on the control calls Click() (OnClick); a release outside gives no click. Capture can also
// be taken and released by hand with SetMouseCapture.
//
// Timers. TWinControl::SetTimer(id, ms) starts a window timer; setting a running one again restarts its
// interval; each tick is a WM_TIMER message in the one queue, at most one pending per timer; KillTimer
// stops it; destroying the control stops its timers.
//
// Automation. `dump` writes one line per named component; a control adds its own keys by overriding
// DumpKeys (call the base first, which writes caption, visible and enabled), e.g. keys.AddBool("checked",
// FChecked), keys.Add("page", ...), keys.AddInt("position", ...). Controls without a caption override
// HasCaption to leave the key out.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Types.h"
#include "platform/ui/Component.h"
#include "platform/ui/ControlTypes.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <string>

class TWinControl;
class TForm;
class TCanvas;
class TControlCanvas;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Moves the control to another container (nullptr takes it off screen).
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // Place and size in the parent's client coordinates; negative sizes count as 0. A windowed control
    // whose size changed gets WM_SIZE; the parent realigns its aligned children.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // (0, 0, Width, Height) for controls; a form's client area.
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientSize(int width, int height);
    void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
    void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }

    // Screen position of the client area's top-left corner.
    TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // Position of the client's top-left corner in its form's client (frame) coordinates.
    TPoint FormOrigin() const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all parents up to a shown form.
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    // Enabled, and so are all parents.
    bool EnabledInChain() const;
    // Input reaches the control: it and its parents are enabled, and visible below the form.
    bool AcceptsInput() const;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // Changing the font's attributes in place notifies the control (it repaints and stops following its
    // parent's font).
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value) { FFont.Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    const std::string& Text() const { return FCaption; }
    void SetText(const std::string& value) { SetCaption(value); }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }

    // Requests a repaint of the control's rectangle; painting happens later, when the loop is idle.
    virtual void Invalidate();
    // Paints what is pending now, so the form's frame is current when it returns.
    void Update();
    void Repaint();
    void Refresh() { Repaint(); }

    // Z-order among the parent's children (graphic controls always lie below windowed siblings).
    void BringToFront();
    void SendToBack();

    // Sends a message through WndProc and returns its Result.
    std::intptr_t Perform(std::uint32_t Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
    virtual void WndProc(TMessage& Message);

    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Runs the click behaviour: OnClick when assigned. Buttons override it (dialog results, toggles).
    virtual void Click();

    // The form the control lies on, nullptr when none.
    TForm* ParentForm() const;
    // The form whose frame the control paints on: ParentForm, or the form itself. Kept up to date as
    // parents change, so painting and invalidating never search for it.
    TForm* HostForm() const { return FHostForm; }

    void DumpKeys(TDumpKeys& keys) const override;
    // In design mode, with csSetCaption, a caption that still equals the old name follows a new name. At
    // run time names never turn into captions, so forms built in code show only the texts they set.
    void SetName(const std::string& value) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void DblClick();
    virtual void MouseEntered();
    virtual void MouseLeft();
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    virtual void TextChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
    // Focused: the form's newly focused control (may be nullptr).
    virtual void FocusChanged(TWinControl* Focused);
    // Enter or Escape offered by the form; return true to consume it.
    virtual bool DialogKey(std::uint16_t Key, TShiftState Shift);
    // After a change of size (WM_SIZE); raises OnResize.
    virtual void Resize();
    virtual void Paint();
    // Whether `dump` writes this control's caption key.
    virtual bool HasCaption() const { return true; }
    // The colour and font to take when following the parent.
    void ParentColorChanged();
    void ParentFontChanged();

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Destroying() override;
    bool StoredByParent() const override { return FParent != nullptr; }

    // Request a repaint of part of the control (its own coordinates).
    void InvalidateRect(const TRect& r);

    // Windowed or not: the two branches of the composition.
    virtual bool IsWindowed() const { return false; }
    // The canvas the composition binds to the frame before Paint (TCustomControl, TGraphicControl).
    virtual TControlCanvas* PaintCanvas() { return nullptr; }
    // Takes the host form of the new parent (for this control and, when windowed, its children).
    virtual void HostFormChanged();

private:
    friend class TWinControl;
    friend class TForm;
    friend class TApplication;
    friend class TFrameComposer;
    void HandleMouseMessage(TMessage& Message);
    void FontAttributeChanged();

    TWinControl* FParent = nullptr;
    TForm* FHostForm = nullptr;
    bool FIsForm = false;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    bool FFontFromParent = false;
    std::string FCaption;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    bool FClicked = false;
};

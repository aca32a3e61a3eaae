#pragma once

#include "platform/ui/Control.h"

#include <vector>

using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// A control with a window of its own: it can hold child controls, take the focus, receive keys and run
// window timers. Its window exists from the moment it first lies on a shown form (or HandleNeeded is
// called); creating the window sends the first WM_SIZE.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // Children in z-order, bottom first; graphic children always come before windowed ones.
    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(std::size_t(index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(const TControl* AControl) const;
    // The topmost visible child at a point of the client area; disabled children count with allowDisabled.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = true) const;

    // The window: created once, the first time the control lies on a shown form or on request.
    bool HandleAllocated() const { return FHandleAllocated; }
    void HandleNeeded();

    // Keyboard focus.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    int TabOrder() const;
    void SetTabOrder(int value);
    // Showing, enabled up the chain, and on a form that could take the focus.
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // Whether Tab stops here: TabStop by default; a control of a group that Tab enters as one stop
    // answers for its place in the group.
    virtual bool StopsTab() const { return FTabStop; }
    // Windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next (or previous) focusable control after current among this control's descendants, wrapping;
    // checkTabStop skips controls where Tab does not stop.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    // Keys the control handles itself instead of offering them to the form as dialog keys (Tab, Enter,
    // Escape, arrows).
    virtual bool WantsKey(std::uint16_t Key) const;

    // Window timers: setting a running timer again restarts its interval; an interval of 0 never ticks.
    void SetTimer(unsigned timerId, unsigned intervalMs);
    void KillTimer(unsigned timerId);

    // Inner margin for aligned children: the client rectangle with borders taken off.
    virtual void AdjustClientRect(TRect& r) const;
    // Places the aligned children again (top, bottom, left, right, then client).
    void Realign();

    // A margin in the control's Color inside its edge (and outside its client area) that children and
    // painting keep clear of, as the classic non-client border.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

    // Sends a message to every child in z-order until one sets a non-zero Result.
    void Broadcast(TMessage& Message);

    // Offset of the client area inside the control's rectangle: the edge plus the border.
    int ClientOffset() const { return EdgeWidth() + FBorderWidth; }
    // The client area lies inside the sunken edge (EdgeWidth) and the border (BorderWidth).
    TRect ClientRect() const override;
    void SetClientSize(int width, int height) override;

    void WndProc(TMessage& Message) override;
    void SetEnabled(bool value) override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void TimerFired(unsigned timerId);
    // Called once when the window is created, before the first WM_SIZE.
    virtual void CreateWnd();
    // Places aligned children inside r (the adjusted client rectangle).
    virtual void AlignControls(TControl* AControl, TRect& r);
    bool IsWindowed() const override { return true; }
    void HostFormChanged() override;
    // Width of a sunken 3D edge drawn around the control outside its client area (2 for a classic
    // bsSingle border, 0 for none).
    virtual int EdgeWidth() const { return 0; }

    void FocusChanged(TWinControl* Focused) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TControl;
    friend class TForm;
    friend class TApplication;
    friend class TFrameComposer;
    void CreateHandleTree();
    void ReleaseTimers();

    std::vector<TControl*> FControls;
    bool FHandleAllocated = false;
    bool FTabStop = false;
    std::vector<TWinControl*> FTabList;
    int FBorderWidth = 0;
    bool FDoubleBuffered = false;
    int FAlignLevel = 0;
};

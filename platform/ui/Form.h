#pragma once

#include "platform/ui/WinControl.h"

#include <array>
#include <memory>

class TBackend;
class TBitmap;

enum class TFormBorderStyle : std::uint8_t {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
enum TPosition : std::uint8_t {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

// Caption-bar buttons.
using TBorderIcons = std::uint8_t;
constexpr TBorderIcons biSystemMenu = 1u << 0;
constexpr TBorderIcons biMinimize = 1u << 1;
constexpr TBorderIcons biMaximize = 1u << 2;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window. Left and Top are the screen position of its client area, Width and Height the
// client size (the window system draws the frame around it). A form is hidden until Show or ShowModal.
// Its frame (the composed picture of its client area) is what the backend presents, `shot` saves and
// tests read.
//
// A form class creates its controls in its constructor, usually between BeginLoading and EndLoading
// (TComponent); TApplication::CreateForm then calls AfterConstruction, which raises OnCreate.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Raises OnCreate; called by TApplication::CreateForm, or by hand for a form made with new.
    virtual void AfterConstruction();

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value) { FBorderIcons = value; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }

    void SetClientSize(int width, int height) override;
    TRect ClientRect() const override;

    // Show makes the form visible and active, on top of the others.
    void Show();
    void Hide() { SetVisible(false); }
    void SetVisible(bool value) override;
    // Shows the form on top of the others and runs a nested message loop until ModalResult becomes
    // non-zero and the close query allows it (or the application terminates: mrCancel). Other forms get no
    // input meanwhile. Returns the modal result; the form is hidden again.
    TModalResult ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    // Asks OnCloseQuery; when allowed, OnClose decides (hide by default; the main form ends the
    // application). On a modal form, Close sets ModalResult to mrCancel and the loop closes.
    void Close();
    // OnCloseQuery's answer (true when not assigned).
    virtual bool CloseQuery();

    // The focused control of the form (nullptr: the form itself).
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* value);
    // Moves the focus to a control of this form; returns false when the move is refused.
    bool SetFocusedControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    // The form is the active window of the application.
    bool Active() const { return FActive; }

    // Puts the form on top of the window order without activating it, moving or resizing it.
    void BringToFrontNoActivate();

    // The current frame, composed first when anything was invalidated. Width x Height of the client.
    const TBitmap& Frame();
    // Composes everything again from scratch.
    const TBitmap& ComposeAll();
    // The frame bitmap as it stands, without composing (controls' canvases draw on it).
    TBitmap& FrameBuffer() { return *FFrame; }
    bool NeedsCompose() const;
    // Something changed since the window last showed the frame (composed or not yet).
    bool NeedsPresent() const { return NeedsCompose() || FChangedAll || FChangedCount > 0; }

    void WndProc(TMessage& Message) override;
    bool CanFocus() const override;
    void DumpKeys(TDumpKeys& keys) const override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
    void TextChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Destroying() override;

private:
    friend class TApplication;
    friend class TControl;
    friend class TWinControl;
    friend class TFrameComposer;
    void PlaceOnScreen();
    void InvalidateFormRect(const TRect& r);
    void NoteChanged(const TRect& r);
    // Hands the parts changed since the last present to the backend and forgets them.
    void PresentChanged(TBackend& backend);
    void SetActive(bool value);
    void CloseModalIfDone();

    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition FPosition = poDesigned;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    bool FPlaced = false;
    bool FCreated = false;
    bool FPresented = false;
    std::int64_t FPresentedAt = 0; // steady-clock milliseconds of the last present
    bool FDestroyRaised = false;
    std::unique_ptr<TBitmap> FFrame;
    TRect FDirty; // what the next compose paints again
    // What changed since the last present, kept apart from FDirty because a `shot` or a test may
    // compose in between; FChangedAll: everything (the first present, a new size). A plain array: the
    // children invalidate the form while it is being destroyed, after its own members are gone.
    static constexpr std::size_t MaxChangedRects = 8;
    std::array<TRect, MaxChangedRects> FChanged;
    std::size_t FChangedCount = 0;
    bool FChangedAll = true;
};

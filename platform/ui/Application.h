#pragma once

#include "platform/graphics/Types.h"
#include "platform/ui/Component.h"
#include "platform/ui/ControlTypes.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TBackend;
class TBitmap;
class TControl;
class TForm;
class TWinControl;
class TTimer;
class TScriptRunner;

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// A headless loop went idle with no script line left to run: nothing could ever happen again. Run ends
// the program with status 3 and this message; a modal loop elsewhere (tests) lets it propagate.
class EIdleHeadless : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application object: title, main form, the one message queue and the loop that empties it.
//
// Input, paint requests and timer ticks are messages of one queue. ProcessMessages handles what is
// pending (native input, due timers, posted messages), composes and presents the frames of forms that
// need it, and returns; it never blocks and never runs the automation script. Run loops until Terminate;
// when the loop is idle it runs the next line of ORVL_SCRIPT, if any, or waits for input or the next timer.
//
// The backend is chosen on first use from ORVL_BACKEND: "headless", or "sdl" or "sdl2" (the default when a
// display is present; without one the program falls back to headless). A backend that cannot start (sdl
// without a display, an unknown name) ends the program with status 1 and the reason on standard error.
//
// With ORVL_SCRIPT, the script's end closes the windows and exits with status 0; a bad line exits with
// status 3, "script line N: reason" on standard error. A headless run left with nothing to do (no
// script, or a script that ended while not exiting) stops with EIdleHeadless.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    // The program's icon (a picture with alpha), given to every window the backend opens from then on;
    // nullptr when none was set. On Windows the windows take the .exe's own icon resource instead.
    const TBitmap* Icon() const { return FIcon.get(); }
    void SetIcon(const TBitmap& value);

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T> T* CreateForm(T** reference = nullptr) {
        T* form = new T(this);
        if (reference)
            *reference = form;
        FormCreated(form);
        return form;
    }
    TForm* MainForm() const { return FMainForm; }

    void Initialize();
    // Shows the main form and runs the loop until Terminate (or the main form closes). Then destroys the
    // forms the application owns. With a script, exits 0 when it ends (see design notes).
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Handles what is pending and returns. Cheap when nothing is.
    void ProcessMessages();
    // Handles pending messages or, when there are none, does the idle work (a script line) or waits.
    void HandleMessage();

    // Raises OnException when assigned, else shows the exception's text in a message box.
    void HandleException(const std::exception& E);
    TExceptionEvent OnException;

    // The application is the active one (one of its forms is active).
    bool Active() const;

    // Screen geometry and the pointer, in screen coordinates.
    TRect ScreenRect();
    TPoint CursorPos() const { return FCursorPos; }

    // Open forms, topmost first (visible ones only).
    std::vector<TForm*> VisibleForms() const;
    TForm* ActiveForm() const;
    TForm* ModalForm() const;

    // Milliseconds of the loop's clock: real time in windowed runs; in headless runs a clock that moves
    // only while the loop waits (`wait MS`, or for the next timer), so timer order is exact.
    std::int64_t Now();
    // Runs the loop for ms milliseconds, timers included (the script's `wait`).
    void RunFor(std::int64_t ms);

    TBackend& Backend();
    bool Headless();
    // Replaces the backend (tests); forms open on the old one must be closed first.
    void SetBackend(std::unique_ptr<TBackend> backend);

    // Input entering the framework, from the backend or the script. Coordinates are the form's client
    // coordinates.
    void InputMouseMove(TForm* form, TPoint p, TShiftState shift);
    // clicks: 2 for the second press of a double click.
    void InputMouseButton(TForm* form, TPoint p, TMouseButton button, bool down, TShiftState shift,
                          int clicks = 1);
    // delta: 120 a notch, positive away from the user; goes to the windowed control under the pointer.
    void InputMouseWheel(TForm* form, TPoint p, int delta);
    void InputKey(TForm* form, std::uint16_t key, bool down, TShiftState shift);
    void InputChar(TForm* form, char c);
    void InputClose(TForm* form);

    // The control that receives mouse input at a point of a form (capture ignored), nullptr outside.
    TControl* ControlAt(TForm* form, TPoint p) const;
    TControl* CaptureControl() const { return FCaptureControl; }
    TControl* MouseControl() const { return FMouseControl; }

    // The automation script (ORVL_SCRIPT), loaded on first idle turn; tests may install one.
    TScriptRunner* Script();
    void SetScript(std::unique_ptr<TScriptRunner> script);

    // Composes a form's frame when needed and hands it to the backend.
    void PresentForm(TForm* form);
    // Shortest time between two presents of one window: the screen's pace. Changes made meanwhile are
    // presented together once the interval has passed, or at once when the loop goes idle.
    static constexpr std::int64_t FrameIntervalMs = 16;
    // Frees a form once the current message is handled (a form closing with caFree).
    void ReleaseForm(TForm* form);

private:
    friend class TControl;
    friend class TWinControl;
    friend class TForm;
    friend class TTimer;
    friend class TScriptRunner;

    struct TTimerEntry {
        TWinControl* Control = nullptr;
        TTimer* Timer = nullptr;
        unsigned Id = 0;
        unsigned Interval = 0;
        std::int64_t Due = 0;
        std::uint64_t Order = 0;
        bool Pending = false;
    };
    struct TPosted {
        TControl* Control = nullptr;
        TTimer* Timer = nullptr;
        TMessage Message;
    };

    void FormCreated(TForm* form);
    void FormShown(TForm* form);
    void FormHidden(TForm* form);
    void FormDestroyed(TForm* form);
    void ControlGone(TControl* control);
    void ControlHiddenOrDisabled(TControl* control);
    void StartTimer(TWinControl* control, TTimer* timer, unsigned id, unsigned interval);
    void StopTimer(TWinControl* control, TTimer* timer, unsigned id);
    void StopTimersOf(TWinControl* control);
    bool PostDueTimers();
    bool DispatchPosted();
    // Presents the forms with changes; unless Force, only those whose frame interval has passed.
    void PresentForms(bool Force);
    bool IdleScriptTurn();
    void WaitForWork();
    std::int64_t NextTimerDue() const;
    void UpdateMouseControl(TForm* form, TPoint p);
    bool FormAcceptsInput(TForm* form) const;
    void SetCapture(TControl* control);
    void ActivateForm(TForm* form);
    void RaiseForm(TForm* form, bool activate);
    bool ProcessPending();
    void FreeReleasedForms();
    [[noreturn]] void EndScriptedRun();

    std::string FTitle;
    std::unique_ptr<TBitmap> FIcon;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::unique_ptr<TBackend> FBackend;
    std::vector<TForm*> FZOrder; // shown forms, bottom first
    std::vector<TForm*> FModalStack;
    std::vector<TTimerEntry> FTimers;
    std::vector<TPosted> FPosted;
    std::uint64_t FTimerOrder = 0;
    TControl* FCaptureControl = nullptr;
    TControl* FMouseControl = nullptr;
    bool FMouseEntered = false;
    TForm* FActiveForm = nullptr;
    std::vector<TForm*> FReleased;
    std::uint64_t FInputCount = 0;
    bool FScriptExits = false;
    TPoint FCursorPos;
    std::unique_ptr<TScriptRunner> FScript;
    bool FScriptLoaded = false;
    int FLoopDepth = 0;
};

// The application object, created before main runs.
extern TApplication* Application;

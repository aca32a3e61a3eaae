#include "platform/ui/Application.h"

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Heap-allocated and never destroyed: forms are destroyed at the end of Run, and a static object's
// destructor would run after the graphics layer's own statics are gone.
TApplication* Application = new TApplication();

namespace {

constexpr std::int64_t NoTimer = std::numeric_limits<std::int64_t>::max();

bool IsDialogKey(std::uint16_t key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (key >= VK_LEFT && key <= VK_DOWN);
}

std::uint32_t ButtonMessage(TMouseButton button, bool down, int clicks) {
    switch (button) {
    case mbLeft:
        return down ? (clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case mbRight:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case mbMiddle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_LBUTTONUP;
}

TShiftState ButtonShift(TMouseButton button) {
    switch (button) {
    case mbLeft:
        return ssLeft;
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    }
    return 0;
}

} // namespace

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::SetIcon(const TBitmap& value) {
    FIcon = std::make_unique<TBitmap>(value);
}

TBackend& TApplication::Backend() {
    if (!FBackend) {
        try {
            FBackend = CreateBackendFromEnvironment();
        } catch (const std::exception& e) {
            // Without a window system there is nothing to show an error in.
            std::fprintf(stderr, "%s\n", e.what());
            std::exit(1);
        }
    }
    return *FBackend;
}

bool TApplication::Headless() {
    return Backend().IsHeadless();
}

void TApplication::SetBackend(std::unique_ptr<TBackend> backend) {
    FBackend = std::move(backend);
}

void TApplication::Initialize() {
    Backend();
}

void TApplication::FormCreated(TForm* form) {
    if (!FMainForm)
        FMainForm = form;
    form->AfterConstruction();
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    if (!FMainForm->Visible())
        FMainForm->Show();
    ++FLoopDepth;
    try {
        while (!FTerminated)
            HandleMessage();
    } catch (const EIdleHeadless& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(3);
    }
    --FLoopDepth;
    DestroyComponents();
    FMainForm = nullptr;
}

void TApplication::Terminate() {
    FTerminated = true;
}

std::int64_t TApplication::Now() {
    return Backend().NowMs();
}

TRect TApplication::ScreenRect() {
    return Backend().ScreenRect();
}

// --- the loop --------------------------------------------------------------------------------------

void TApplication::ProcessMessages() {
    while (ProcessPending()) {
    }
}

bool TApplication::ProcessPending() {
    std::uint64_t inputs = FInputCount;
    Backend().PumpEvents();
    bool did = FInputCount != inputs;
    if (PostDueTimers())
        did = true;
    if (DispatchPosted())
        did = true;
    FreeReleasedForms();
    PresentForms(false);
    return did;
}

void TApplication::HandleMessage() {
    if (ProcessPending())
        return;
    // Idle: whatever waited for its frame interval is shown before a script line reads it or the
    // loop sleeps.
    PresentForms(true);
    if (IdleScriptTurn())
        return;
    WaitForWork();
}

void TApplication::WaitForWork() {
    std::int64_t due = NextTimerDue();
    if (Headless()) {
        // Nothing drives a headless loop but the script; waiting would never end.
        throw EIdleHeadless(
            "headless message loop is idle with nothing to drive it (no script line left; set ORVL_SCRIPT)");
    }
    std::int64_t now = Now();
    std::int64_t timeout = due == NoTimer ? 250 : std::clamp<std::int64_t>(due - now, 0, 250);
    Backend().WaitEvents(timeout);
}

void TApplication::RunFor(std::int64_t ms) {
    std::int64_t target = Now() + std::max<std::int64_t>(0, ms);
    while (!FTerminated) {
        ProcessMessages();
        std::int64_t now = Now();
        if (now >= target)
            break;
        PresentForms(true);
        std::int64_t until = std::min(NextTimerDue(), target);
        Backend().WaitEvents(std::max<std::int64_t>(0, until - now));
    }
    ProcessMessages();
}

void TApplication::HandleException(const std::exception& E) {
    if (OnException) {
        OnException(this, E);
        return;
    }
    MessageBox(E.what(), FTitle, MB_ICONERROR);
}

// --- script ----------------------------------------------------------------------------------------

TScriptRunner* TApplication::Script() {
    if (!FScriptLoaded) {
        FScriptLoaded = true;
        if (const char* path = std::getenv("ORVL_SCRIPT"); path && *path) {
            try {
                FScript = std::make_unique<TScriptRunner>(TScriptRunner::FromFile(path));
                FScriptExits = true;
            } catch (const EScriptError& e) {
                std::fprintf(stderr, "script %s: %s\n", path, e.what());
                std::fflush(stderr);
                std::exit(3);
            }
        }
    }
    return FScript.get();
}

void TApplication::SetScript(std::unique_ptr<TScriptRunner> script) {
    FScriptLoaded = true;
    FScript = std::move(script);
    FScriptExits = false;
}

bool TApplication::IdleScriptTurn() {
    TScriptRunner* script = Script();
    if (!script)
        return false;
    if (script->AtEnd()) {
        if (FScriptExits)
            EndScriptedRun();
        return false;
    }
    try {
        script->Step();
    } catch (const EScriptError& e) {
        if (!FScriptExits)
            throw;
        std::fflush(stdout);
        std::fprintf(stderr, "script line %d: %s\n", e.Line(), e.what());
        std::fflush(stderr);
        std::exit(3);
    } catch (const std::exception& e) {
        HandleException(e);
    }
    return true;
}

void TApplication::EndScriptedRun() {
    for (TForm* form : std::vector<TForm*>(FZOrder))
        FormHidden(form);
    std::fflush(stdout);
    std::fflush(stderr);
    FBackend.reset();
    std::exit(0);
}

// --- timers and posted messages ---------------------------------------------------------------------

void TApplication::StartTimer(TWinControl* control, TTimer* timer, unsigned id, unsigned interval) {
    auto it = std::find_if(FTimers.begin(), FTimers.end(), [&](const TTimerEntry& e) {
        return e.Control == control && e.Timer == timer && e.Id == id;
    });
    if (interval == 0) {
        if (it != FTimers.end())
            StopTimer(control, timer, id);
        return;
    }
    if (it == FTimers.end()) {
        FTimers.push_back({control, timer, id, interval, 0, 0, false});
        it = FTimers.end() - 1;
    }
    it->Interval = interval;
    it->Due = Now() + interval;
    it->Order = ++FTimerOrder;
}

void TApplication::StopTimer(TWinControl* control, TTimer* timer, unsigned id) {
    FTimers.erase(std::remove_if(FTimers.begin(), FTimers.end(),
                                 [&](const TTimerEntry& e) {
                                     return e.Control == control && e.Timer == timer && e.Id == id;
                                 }),
                  FTimers.end());
    FPosted.erase(std::remove_if(FPosted.begin(), FPosted.end(),
                                 [&](const TPosted& p) {
                                     return p.Message.Msg == WM_TIMER && p.Control == control &&
                                            p.Timer == timer && unsigned(p.Message.WParam) == id;
                                 }),
                  FPosted.end());
}

void TApplication::StopTimersOf(TWinControl* control) {
    FTimers.erase(std::remove_if(FTimers.begin(), FTimers.end(),
                                 [&](const TTimerEntry& e) { return e.Control == control; }),
                  FTimers.end());
    FPosted.erase(std::remove_if(FPosted.begin(), FPosted.end(),
                                 [&](const TPosted& p) { return p.Control == control; }),
                  FPosted.end());
}

std::int64_t TApplication::NextTimerDue() const {
    std::int64_t due = NoTimer;
    for (const TTimerEntry& e : FTimers)
        if (!e.Pending)
            due = std::min(due, e.Due);
    return due;
}

bool TApplication::PostDueTimers() {
    if (FTimers.empty())
        return false;
    std::int64_t now = Now();
    std::vector<TTimerEntry*> due;
    for (TTimerEntry& e : FTimers)
        if (!e.Pending && e.Due <= now)
            due.push_back(&e);
    if (due.empty())
        return false;
    std::sort(due.begin(), due.end(), [](const TTimerEntry* a, const TTimerEntry* b) {
        return a->Due != b->Due ? a->Due < b->Due : a->Order < b->Order;
    });
    for (TTimerEntry* e : due) {
        e->Pending = true;
        e->Due = now + e->Interval;
        TPosted posted;
        posted.Control = e->Control;
        posted.Timer = e->Timer;
        posted.Message = {WM_TIMER, std::intptr_t(e->Id), 0, 0};
        FPosted.push_back(posted);
    }
    return true;
}

bool TApplication::DispatchPosted() {
    if (FPosted.empty())
        return false;
    std::size_t count = FPosted.size();
    for (std::size_t i = 0; i < count && !FPosted.empty(); ++i) {
        TPosted posted = FPosted.front();
        FPosted.erase(FPosted.begin());
        if (posted.Message.Msg == WM_TIMER) {
            for (TTimerEntry& e : FTimers)
                if (e.Control == posted.Control && e.Timer == posted.Timer &&
                    e.Id == unsigned(posted.Message.WParam))
                    e.Pending = false;
        }
        try {
            if (posted.Timer)
                posted.Timer->Tick();
            else if (posted.Control)
                posted.Control->WndProc(posted.Message);
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
    return true;
}

// --- forms -----------------------------------------------------------------------------------------

std::vector<TForm*> TApplication::VisibleForms() const {
    return std::vector<TForm*>(FZOrder.rbegin(), FZOrder.rend());
}

TForm* TApplication::ActiveForm() const {
    return FActiveForm;
}

TForm* TApplication::ModalForm() const {
    return FModalStack.empty() ? nullptr : FModalStack.back();
}

bool TApplication::Active() const {
    return FActiveForm != nullptr;
}

void TApplication::RaiseForm(TForm* form, bool activate) {
    // The compile dialog asks to be raised with every progress line; a window already on top of the
    // application's others needs no call to the window system.
    if (!activate && !FZOrder.empty() && FZOrder.back() == form)
        return;
    FZOrder.erase(std::remove(FZOrder.begin(), FZOrder.end(), form), FZOrder.end());
    FZOrder.push_back(form);
    Backend().RaiseWindow(form, activate);
    if (activate)
        ActivateForm(form);
}

void TApplication::FormShown(TForm* form) {
    bool known = std::find(FZOrder.begin(), FZOrder.end(), form) != FZOrder.end();
    if (!known)
        Backend().ShowWindow(form);
    RaiseForm(form, true);
    if (!form->ActiveControl())
        if (TWinControl* first = form->FindNextControl(nullptr, true, true))
            form->SetFocusedControl(first);
    PresentForm(form);
}

void TApplication::FormHidden(TForm* form) {
    auto it = std::find(FZOrder.begin(), FZOrder.end(), form);
    if (it == FZOrder.end())
        return;
    FZOrder.erase(it);
    if (FBackend)
        FBackend->HideWindow(form);
    if (FActiveForm == form) {
        form->SetActive(false);
        FActiveForm = nullptr;
        if (!FZOrder.empty())
            ActivateForm(FZOrder.back());
    }
}

void TApplication::FormDestroyed(TForm* form) {
    FormHidden(form);
    if (FBackend)
        FBackend->DestroyWindow(form);
    FModalStack.erase(std::remove(FModalStack.begin(), FModalStack.end(), form), FModalStack.end());
    FReleased.erase(std::remove(FReleased.begin(), FReleased.end(), form), FReleased.end());
    if (FMainForm == form)
        FMainForm = nullptr;
    if (FActiveForm == form)
        FActiveForm = nullptr;
}

void TApplication::ReleaseForm(TForm* form) {
    if (std::find(FReleased.begin(), FReleased.end(), form) == FReleased.end())
        FReleased.push_back(form);
}

void TApplication::FreeReleasedForms() {
    while (!FReleased.empty()) {
        TForm* form = FReleased.back();
        FReleased.pop_back();
        form->Free();
    }
}

void TApplication::ActivateForm(TForm* form) {
    if (FActiveForm == form)
        return;
    TForm* old = FActiveForm;
    FActiveForm = form;
    if (old)
        old->SetActive(false);
    if (form)
        form->SetActive(true);
}

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void TApplication::PresentForm(TForm* form) {
    if (!form || !form->Visible())
        return;
    bool changed = form->NeedsPresent() || !form->FPresented;
    form->Frame();
    if (changed) {
        form->FPresented = true;
        form->FPresentedAt = SteadyMs();
        form->PresentChanged(Backend());
    }
}

void TApplication::PresentForms(bool Force) {
    std::int64_t now = 0;
    for (std::size_t i = 0; i < FZOrder.size(); ++i) {
        TForm* form = FZOrder[i];
        if (!form->NeedsPresent() && form->FPresented)
            continue;
        // The clock is read only when something waits, which keeps an idle pump cheap.
        if (!Force && form->FPresented) {
            if (now == 0)
                now = SteadyMs();
            if (now - form->FPresentedAt < FrameIntervalMs)
                continue;
        }
        try {
            PresentForm(form);
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

// --- input -----------------------------------------------------------------------------------------

bool TApplication::FormAcceptsInput(TForm* form) const {
    return form && (FModalStack.empty() || FModalStack.back() == form);
}

TControl* TApplication::ControlAt(TForm* form, TPoint p) const {
    if (!form || !PtInRect(form->ClientRect(), p))
        return nullptr;
    TControl* control = form;
    TPoint local = p;
    for (;;) {
        auto* container = dynamic_cast<TWinControl*>(control);
        if (!container)
            break;
        TControl* child = container->ControlAtPos(local, true);
        if (!child)
            break;
        local.X -= child->Left();
        local.Y -= child->Top();
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            local.X -= w->ClientOffset();
            local.Y -= w->ClientOffset();
        }
        control = child;
    }
    return control;
}

void TApplication::SetCapture(TControl* control) {
    FCaptureControl = control;
}

void TApplication::UpdateMouseControl(TForm* form, TPoint p) {
    TControl* control = FormAcceptsInput(form) ? ControlAt(form, p) : nullptr;
    if (control != FMouseControl) {
        TControl* old = FMouseControl;
        bool wasEntered = FMouseEntered;
        FMouseControl = control;
        FMouseEntered = false;
        if (old && wasEntered)
            old->Perform(CM_MOUSELEAVE);
    }
    if (FMouseControl && !FMouseEntered && FMouseControl->AcceptsInput()) {
        FMouseEntered = true;
        FMouseControl->Perform(CM_MOUSEENTER);
    }
}

void TApplication::ControlHiddenOrDisabled(TControl* control) {
    auto inside = [control](TControl* c) {
        if (!c)
            return false;
        if (c == control)
            return true;
        auto* w = dynamic_cast<TWinControl*>(control);
        return w && w->ContainsControl(c);
    };
    if (inside(FCaptureControl))
        FCaptureControl = nullptr;
    if (inside(FMouseControl)) {
        TControl* old = FMouseControl;
        bool wasEntered = FMouseEntered;
        FMouseControl = nullptr;
        FMouseEntered = false;
        if (wasEntered)
            old->Perform(CM_MOUSELEAVE);
    }
}

void TApplication::ControlGone(TControl* control) {
    if (FCaptureControl == control)
        FCaptureControl = nullptr;
    if (FMouseControl == control) {
        FMouseControl = nullptr;
        FMouseEntered = false;
    }
    FPosted.erase(std::remove_if(FPosted.begin(), FPosted.end(),
                                 [&](const TPosted& p) { return p.Control == control; }),
                  FPosted.end());
}

void TApplication::InputMouseMove(TForm* form, TPoint p, TShiftState shift) {
    ++FInputCount;
    if (!form)
        return;
    try {
        FCursorPos = form->ClientToScreen(p);
        UpdateMouseControl(form, p);
        TControl* target = FCaptureControl;
        if (!target && FormAcceptsInput(form))
            target = ControlAt(form, p);
        if (!target)
            return;
        TPoint local = target->ScreenToClient(FCursorPos);
        target->Perform(WM_MOUSEMOVE, shift, MakeLParam(local.X, local.Y));
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::InputMouseButton(TForm* form, TPoint p, TMouseButton button, bool down, TShiftState shift,
                                    int clicks) {
    ++FInputCount;
    if (!form)
        return;
    try {
        FCursorPos = form->ClientToScreen(p);
        UpdateMouseControl(form, p);
        TControl* target = FCaptureControl;
        if (!target) {
            if (!FormAcceptsInput(form))
                return;
            target = ControlAt(form, p);
        }
        if (down && FormAcceptsInput(form) && FActiveForm != form)
            RaiseForm(form, true);
        if (!target)
            return;
        TPoint local = target->ScreenToClient(FCursorPos);
        TShiftState state = shift | (down ? ButtonShift(button) : 0);
        target->Perform(ButtonMessage(button, down, clicks), state, MakeLParam(local.X, local.Y));
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::InputMouseWheel(TForm* form, TPoint p, int delta) {
    ++FInputCount;
    if (!FormAcceptsInput(form))
        return;
    try {
        TControl* target = FCaptureControl ? FCaptureControl : ControlAt(form, p);
        while (target && !dynamic_cast<TWinControl*>(target))
            target = target->Parent();
        if (target)
            target->Perform(WM_MOUSEWHEEL, delta, MakeLParam(p.X, p.Y));
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::InputKey(TForm* form, std::uint16_t key, bool down, TShiftState shift) {
    ++FInputCount;
    if (!FormAcceptsInput(form))
        return;
    try {
        TWinControl* target = form->ActiveControl();
        if (!target)
            target = form;
        if (down && IsDialogKey(key) && !target->WantsKey(key))
            if (form->Perform(CM_DIALOGKEY, key, shift) != 0)
                return;
        target->Perform(down ? WM_KEYDOWN : WM_KEYUP, key, shift);
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::InputChar(TForm* form, char c) {
    ++FInputCount;
    if (!FormAcceptsInput(form))
        return;
    try {
        TWinControl* target = form->ActiveControl();
        if (!target)
            target = form;
        target->Perform(WM_CHAR, static_cast<unsigned char>(c));
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::InputClose(TForm* form) {
    ++FInputCount;
    if (!FormAcceptsInput(form))
        return;
    try {
        form->Close();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/Timer.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TTicker : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<std::string> Ticks;

protected:
    void TimerFired(unsigned id) override {
        Ticks.push_back(std::to_string(id) + "@" + std::to_string(Application->Now()));
    }
};

class FormTest : public UiTest {};

TEST_F(FormTest, ModalLoopRunsScriptLinesUntilAButtonSetsTheResult) {
    TForm* main = NewForm();
    TFreeGuard guard{main};
    main->SetName("Main");
    main->Show();
    auto* dialog = new TForm(main);
    dialog->SetName("Dialog");
    auto* ok = new TButton(dialog);
    ok->SetName("Ok");
    ok->SetParent(dialog);
    ok->SetModalResult(mrOk);
    int clicksSeenByMain = 0;
    auto* behind = new TButton(main);
    behind->SetName("Behind");
    behind->SetParent(main);
    behind->OnClick = [&](TObject*) { ++clicksSeenByMain; };
    // The click on the main form's button is swallowed while the dialog is modal.
    Application->SetScript(
        std::make_unique<TScriptRunner>(std::vector<std::string>{"click Behind", "click Ok"}));
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(clicksSeenByMain, 0);
    EXPECT_EQ(Application->ModalForm(), nullptr);
    EXPECT_EQ(Application->ActiveForm(), main);
}

TEST_F(FormTest, CloseQueryCanKeepAModalFormOpen) {
    auto* dialog = NewForm();
    TFreeGuard guard{dialog};
    dialog->SetName("Dialog");
    auto* ok = new TButton(dialog);
    ok->SetName("Ok");
    ok->SetParent(dialog);
    ok->SetModalResult(mrOk);
    int queries = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries >= 2; };
    Application->SetScript(
        std::make_unique<TScriptRunner>(std::vector<std::string>{"click Ok", "key Escape", "click Ok"}));
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheApplicationButARefusedCloseDoesNot) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* other = NewForm();
    TFreeGuard otherGuard{other};
    other->Show();
    bool allow = false;
    other->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    other->Close();
    EXPECT_TRUE(other->Visible());
    allow = true;
    other->Close();
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(FormTest, WindowTimersTickInDueOrderAndRestartWhenSetAgain) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* t = new TTicker(form);
    t->SetParent(form);
    t->SetTimer(2, 50);
    t->SetTimer(1, 30);
    Application->RunFor(20);
    t->SetTimer(1, 30); // restarts: due at 50 now, after timer 2 which was set first
    Application->RunFor(90);
    t->KillTimer(1);
    Application->RunFor(50);
    EXPECT_EQ(t->Ticks, (std::vector<std::string>{"2@50", "1@50", "1@80", "2@100", "1@110", "2@150"}));
}

TEST_F(FormTest, DestroyingAControlStopsItsTimers) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* t = new TTicker(form);
    t->SetParent(form);
    t->SetTimer(1, 10);
    t->Free();
    Application->RunFor(50); // nothing left to tick: must not touch the freed control
    SUCCEED();
}

TEST_F(FormTest, TimerComponentRunsOnlyWithIntervalEnabledAndHandler) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(0);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    Application->RunFor(100);
    EXPECT_EQ(ticks, 0); // zero interval: never ticks
    timer.SetInterval(25);
    Application->RunFor(100);
    EXPECT_EQ(ticks, 4);
    timer.SetEnabled(false);
    Application->RunFor(100);
    EXPECT_EQ(ticks, 4);
}

TEST_F(FormTest, RaisingWithoutActivatingKeepsTheActiveForm) {
    TForm* a = NewForm();
    TFreeGuard ga{a};
    TForm* b = NewForm();
    TFreeGuard gb{b};
    a->Show();
    b->Show();
    EXPECT_EQ(Application->VisibleForms().front(), b);
    a->BringToFrontNoActivate();
    EXPECT_EQ(Application->VisibleForms().front(), a);
    EXPECT_EQ(Application->ActiveForm(), b);
    EXPECT_TRUE(b->Active());
}

TEST_F(FormTest, FormsCentreOnTheScreenOrOnTheirOwner) {
    TForm* owner = NewForm(400, 300);
    TFreeGuard guard{owner};
    owner->SetPosition(poScreenCenter);
    owner->Show();
    TRect screen = Application->ScreenRect();
    EXPECT_EQ(owner->Left(), (screen.Width() - 400) / 2);
    EXPECT_EQ(owner->Top(), (screen.Height() - 300) / 2);
    auto* dialog = new TForm(owner);
    dialog->SetClientSize(100, 50);
    dialog->SetPosition(poOwnerFormCenter);
    dialog->Show();
    EXPECT_EQ(dialog->Left(), owner->Left() + 150);
    EXPECT_EQ(dialog->Top(), owner->Top() + 125);
}

TEST_F(FormTest, HeadlessMessageBoxPrintsItsTextAndAnswersOk) {
    testing::internal::CaptureStdout();
    int answer = MessageBox("Vous devez fermer Delphi avant toute opération.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "message box: Vous devez fermer Delphi avant toute opération.\n");
    EXPECT_EQ(answer, IDOK);
}

// A backend that says it has a display, so that a message box is the framework's own modal form, with
// the headless backend's clock for the timer that answers it.
class TWindowedStandIn : public THeadlessBackend {
public:
    bool IsHeadless() const override { return false; }
};

// The box belongs to the window the user is at, the dialog that was moved away from the main window
// it was centred on; near the screen's edge it stays on the screen.
TEST_F(FormTest, AWindowedMessageBoxIsCentredOnTheWindowItBelongsTo) {
    Application->SetBackend(std::make_unique<TWindowedStandIn>());
    TForm* main = NewForm(643, 411);
    TFreeGuard guard{main};
    main->SetPosition(poScreenCenter);
    main->Show();
    auto* dialog = new TForm(main);
    dialog->SetClientSize(361, 165);
    TRect seen;
    TTimer answer(nullptr);
    answer.SetInterval(50);
    answer.SetOnTimer([&](TObject*) {
        for (TForm* form : Application->VisibleForms())
            if (form->Name() == "MessageBox") {
                seen = Bounds(form->Left(), form->Top(), form->Width(), form->Height());
                form->SetModalResult(mrOk);
            }
    });
    const struct {
        const char* Why;
        TPoint Dialog;
    } cases[] = {{"moved into the screen's corner region", {100, 80}},
                 {"partly off the screen", {1200, -40}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        dialog->SetBounds(c.Dialog.X, c.Dialog.Y, 361, 165);
        dialog->Show();
        seen = {};
        EXPECT_EQ(MessageBox("Fatal error: I could not execute the compiler !\nThe program was not found"),
                  IDOK);
        ASSERT_FALSE(seen.IsEmpty()) << "no box was shown";
        const TRect screen = Application->ScreenRect();
        EXPECT_EQ(seen.Left,
                  std::clamp(c.Dialog.X + (361 - seen.Width()) / 2, 0, screen.Right - seen.Width()));
        EXPECT_EQ(seen.Top,
                  std::clamp(c.Dialog.Y + (165 - seen.Height()) / 2, 0, screen.Bottom - seen.Height()));
    }
    Application->SetBackend(CreateHeadlessBackend());
}

TEST_F(FormTest, ExceptionInAClickHandlerGoesToTheErrorBox) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    form->SetName("F");
    auto* b = new TButton(form);
    b->SetName("Boom");
    b->SetParent(form);
    b->OnClick = [](TObject*) { throw std::runtime_error("File not writable"); };
    form->Show();
    testing::internal::CaptureStdout();
    TScriptRunner::Execute("click Boom", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "message box: File not writable\n");
}

TEST_F(FormTest, HeadlessLoopWithNothingToDriveItFailsLoudly) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    EXPECT_THROW(form->ShowModal(), std::runtime_error);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(Application->ModalForm(), nullptr);
}

} // namespace

#include "tests/platform/ui/testform/TestForm.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

THoverBox::THoverBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetTabStop(true);
}

void THoverBox::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(FHot ? clBlue : clGray);
    canvas.FillRect(ClientRect());
}

void THoverBox::MouseEntered() {
    FHot = true;
    Invalidate();
    if (Report)
        Report("enter " + Name());
}

void THoverBox::MouseLeft() {
    FHot = false;
    Invalidate();
    if (Report)
        Report("leave " + Name());
}

void THoverBox::TimerFired(unsigned timerId) {
    if (Report)
        Report("tick " + std::to_string(timerId) + " at " + std::to_string(Application->Now()));
    // Every timer stops at the sixth tick of them all.
    if (++FTicks >= 6)
        for (unsigned id = 1; id <= 3; ++id)
            KillTimer(id);
}

void THoverBox::DumpKeys(TDumpKeys& keys) const {
    TCustomControl::DumpKeys(keys);
    keys.AddBool("checked", FHot);
}

TDialogForm::TDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("Dialog");
    SetCaption("Dialog");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientSize(200, 90);
    Message = new TLabel(this);
    Message->SetName("Message");
    Message->SetParent(this);
    Message->SetBounds(12, 12, 176, 17);
    Message->SetCaption("Close me");
    CloseButton = new TButton(this);
    CloseButton->SetName("CloseButton");
    CloseButton->SetParent(this);
    CloseButton->SetBounds(62, 52, 75, 25);
    CloseButton->SetCaption("Close");
    CloseButton->SetModalResult(mrOk);
    CloseButton->SetDefault(true);
}

TTestForm::TTestForm(TComponent* AOwner) : TForm(AOwner) {
    BeginLoading();
    SetName("TestForm");
    SetCaption("UI Test");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(400, 300);

    TopPanel = new TPanel(this);
    TopPanel->SetName("TopPanel");
    TopPanel->SetParent(this);
    TopPanel->SetAlign(alTop);
    TopPanel->SetHeight(40);
    TopPanel->SetColor(clWhite);

    Title = new TLabel(this);
    Title->SetName("Title");
    Title->SetParent(TopPanel);
    Title->SetBounds(8, 8, 200, 20);
    Title->SetTransparent(true);
    Title->Font().SetStyle({fsBold});
    Title->SetCaption("Automation");

    Note = new TLabel(this);
    Note->SetName("Note");
    Note->SetParent(this);
    Note->SetBounds(8, 48, 180, 30);
    Note->SetWordWrap(true);
    Note->SetCaption("Labels wrap their words when asked to.");

    OkButton = new TButton(this);
    OkButton->SetName("OkButton");
    OkButton->SetParent(this);
    OkButton->SetBounds(8, 90, 75, 25);
    OkButton->SetCaption("OK");
    OkButton->SetDefault(true);
    OkButton->OnClick = [this](TObject*) { Say("click OkButton"); };

    ModalButton = new TButton(this);
    ModalButton->SetName("ModalButton");
    ModalButton->SetParent(this);
    ModalButton->SetBounds(90, 90, 75, 25);
    ModalButton->SetCaption("Dialog");
    ModalButton->OnClick = [this](TObject*) {
        auto* dialog = new TDialogForm(this);
        TModalResult result = dialog->ShowModal();
        dialog->Free();
        Say("modal result " + std::to_string(result));
    };

    TimerButton = new TButton(this);
    TimerButton->SetName("TimerButton");
    TimerButton->SetParent(this);
    TimerButton->SetBounds(8, 120, 75, 25);
    TimerButton->SetCaption("Timers");
    TimerButton->OnClick = [this](TObject*) {
        HoverBox->SetTimer(3, 70);
        HoverBox->SetTimer(1, 30);
        HoverBox->SetTimer(2, 50);
        Say("timers started at " + std::to_string(Application->Now()));
    };

    MsgButton = new TButton(this);
    MsgButton->SetName("MsgButton");
    MsgButton->SetParent(this);
    MsgButton->SetBounds(90, 120, 75, 25);
    MsgButton->SetCaption("Message");
    MsgButton->OnClick = [this](TObject*) {
        MessageBox("Hello from the test form");
        Say("message box closed");
    };

    HoverBox = new THoverBox(this);
    HoverBox->SetName("HoverBox");
    HoverBox->SetParent(this);
    HoverBox->SetBounds(8, 160, 60, 40);
    HoverBox->Report = [this](const std::string& line) { Say(line); };
    HoverBox->OnClick = [this](TObject*) { Say("click HoverBox"); };

    // State images: 0 blank, 1 an empty box, 2 a ticked box.
    for (int i = 0; i < 3; ++i) {
        TBitmap image(15, 15);
        image.Fill(clWhite);
        if (i > 0) {
            image.Canvas().Brush().SetColor(clBlack);
            image.Canvas().FrameRect({1, 1, 14, 14});
        }
        if (i == 2) {
            image.Canvas().Brush().SetColor(clGreen);
            image.Canvas().FillRect({4, 4, 11, 11});
        }
        StateImages.Add(image);
    }
    Tree = new TTreeView(this);
    Tree->SetName("Tree");
    Tree->SetParent(this);
    Tree->SetBounds(200, 48, 190, 150);
    Tree->SetIndent(19);
    Tree->SetBorderWidth(3);
    Tree->SetStateImages(&StateImages);
    TTreeNode* last = nullptr;
    for (const char* package : {"Buttons", "Panels"}) {
        last = Tree->Items().Add(last, package);
        last->SetStateIndex(2);
        for (int k = 1; k <= 2; ++k)
            Tree->Items().AddChild(last, std::string(package) + " part " + std::to_string(k));
    }
    Tree->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        TPoint p = Tree->ScreenToClient(Application->CursorPos());
        if (!(Tree->GetHitTestInfoAt(p.X, p.Y) & htOnStateIcon))
            return;
        TTreeNode* node = Tree->Selected();
        if (!node)
            return;
        node->SetStateIndex(node->StateIndex() == 2 ? 1 : 2);
        Say("state " + node->Text() + " " + std::to_string(node->StateIndex()));
    };

    Log = new TRichEdit(this);
    Log->SetName("Log");
    Log->SetParent(this);
    Log->SetBounds(8, 210, 382, 80);
    Log->SetReadOnly(true);
    Log->OnChange = [this](TObject*) { Log->Perform(EM_LINESCROLL, 0, Log->Lines().Count()); };
    EndLoading();
}

void TTestForm::Say(const std::string& line) {
    Log->SelAttributes().SetColor(line.rfind("tick", 0) == 0 ? clGreen : clBlack);
    Log->SelAttributes().SetStyle(line.rfind("click", 0) == 0 ? TFontStyles{fsBold} : TFontStyles{});
    Log->Lines().Add(line);
    if (Report)
        Report(line);
}

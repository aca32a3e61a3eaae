#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/TreeView.h"

#include <functional>
#include <string>

// A box that shows whether the pointer is over it (blue) or not (grey) and reports enter, leave and
// clicks; it also runs three window timers on request.
class THoverBox : public TCustomControl {
public:
    explicit THoverBox(TComponent* AOwner);
    bool Hot() const { return FHot; }
    std::function<void(const std::string&)> Report;

protected:
    void Paint() override;
    void MouseEntered() override;
    void MouseLeft() override;
    void TimerFired(unsigned timerId) override;
    void DumpKeys(TDumpKeys& keys) const override;

private:
    bool FHot = false;
    int FTicks = 0;
};

class TDialogForm : public TForm {
public:
    explicit TDialogForm(TComponent* AOwner);
    TButton* CloseButton;
    TLabel* Message;
};

// The form the automation tests drive. Every event it sees is written to Report (standard output in
// the program), one line each.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* AOwner);

    TPanel* TopPanel;
    TLabel* Title;
    TLabel* Note;
    TButton* OkButton;
    TButton* ModalButton;
    TButton* TimerButton;
    TButton* MsgButton;
    THoverBox* HoverBox;
    TTreeView* Tree;
    TRichEdit* Log;
    TImageList StateImages{15, 15};

    std::function<void(const std::string&)> Report;

private:
    void Say(const std::string& line);
};

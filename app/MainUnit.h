#pragma once

#include "app/TargetChoice.h"
#include "app/TargetSets.h"
#include "install/RunRequest.h"
#include "install/RunResult.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <memory>
#include <string>

class TDelphiCompiler;
class TDelphiCompilers;
class TImage;
class TLabel;
class TLinkHost;
class TOrvHeaderLabel;
class TOrvHeaderPanel;
class TOrvIconLabel;
class TOrvModernGroupBox;
class TOrvPageList;
class TOrvRBButton;
class TOrvRBRadioButton;
class TOrvSimplePanel;
class TOrvStandardPage;
class TOrvStringList;
class TOrvVISTAProgressBar;
class TRichEdit;
class TTreeNode;
class TTreeView;

// The wizard's start modes and the paths they take through the pages.
enum TWizardMode : std::uint8_t {
    wmFirstInstall = 0, // welcome, target, packages, process, end
    wmTaskChoice = 1,   // welcome, task, target, packages, process, end
    wmUninstall = 2,    // target, process, end (after welcome and task when chosen there)
    wmRepair = 3,       // welcome, task, target, process, end
};

// The installer's one window: a dark branding panel at the left and, at the right, six wizard pages
// above a footer with the Back and Next buttons. The constructor lays out every control as the form
// description would; FormCreate (run by TApplication::CreateForm) sets the start mode from the first
// command-line argument, detects the IDEs, enables their target buttons and builds the package tree.
//
// Navigation (NextButtonClick, PrevButtonClick) acts by the active page's index and WizardMode. The
// install or uninstall runs on the process page, at most once per program run.
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;

    // Page indexes in MainPageList.
    enum : int { piWelcome, piTask, piTarget, piPackages, piProcess, piEnd };

    // State shared with the install and uninstall.
    std::string ExeDir;
    bool ProcessDone = false;
    std::uint8_t WizardMode = wmTaskChoice;
    TOrvStringList* CatalogueList = nullptr;
    std::unique_ptr<TDelphiCompilers> Compilers;
    TTreeNode* LastPackageNode = nullptr;
    std::string ErrorReason;
    std::string LastLoggedLine;

    // Non-visual components.
    TOrvStringList* ComponentList;
    TOrvStringList* ComponentListAddins;
    TOrvStringList* OriginalPackageList;
    TOrvStringList* SelectedPackageList;
    TImageList TreeImageList{16, 16};
    TImageList StateImageList{15, 15};

    // Left panel.
    TOrvSimplePanel* LeftPanel;
    TLabel* OLabel;
    TLabel* OrvLabel;
    TLabel* TitleVersionLabel;
    TImage* VersionImage;
    TLabel* VersionLabel;
    TLabel* AddinsLabel;
    TLabel* DateLabel;

    // Content, pages and footer.
    TOrvSimplePanel* ContentPanel;
    TOrvPageList* MainPageList;
    TOrvStandardPage* WelcomePage;
    TOrvHeaderLabel* WelcomeLabel;
    TLabel* CommentLabel;
    TOrvStandardPage* TaskPage;
    TOrvHeaderPanel* TaskHeader;
    TOrvRBRadioButton* InstallTaskBox;
    TOrvRBRadioButton* RebuildTaskBox;
    TOrvRBRadioButton* DeleteTaskBox;
    TOrvIconLabel* InstallIconLabel;
    TOrvIconLabel* RebuildIconLabel;
    TOrvIconLabel* DeleteIconLabel;
    TOrvStandardPage* TargetPage;
    TOrvHeaderPanel* TagetHeader;
    TOrvModernGroupBox* TargetBox;
    TOrvRBRadioButton* TargetButtons[12];
    TImage* TargetIcons[12];
    TTargetSets TargetSets; // the releases after XE5, in a second set of the box's places
    TLabel* NoIdeLabel;
    TOrvStandardPage* ChoosePackagePage;
    TOrvHeaderPanel* PackageHeader;
    TTreeView* PackageView;
    TOrvStandardPage* ProcessPage;
    TOrvHeaderPanel* ProcessHeader;
    TLabel* LblInfo;
    TOrvVISTAProgressBar* InstallProgress;
    TRichEdit* ProcessLog;
    TOrvStandardPage* EndPage;
    TOrvHeaderLabel* EndLabel;
    TLabel* MessageLabel;
    TLabel* FailureLabel;        // under the message after a failed run: what failed
    TOrvIconLabel* OpenLogLabel; // after a run: opens the run's log file
    TLinkHost* OpenLogHost;      // takes OpenLogLabel into the Tab order
    TOrvSimplePanel* FooterPanel;
    TOrvSimplePanel* SeparatorPanel;
    TOrvRBButton* PrevButton;
    TOrvRBButton* NextButton;

    // Event handlers, bound in the constructor.
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    // Closing the window while a run goes on stops the run.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void NextButtonClick(TObject* Sender);
    void PrevButtonClick(TObject* Sender);
    void InstallIconLabelClick(TObject* Sender);
    void RebuildIconLabelClick(TObject* Sender);
    void DeleteIconLabelClick(TObject* Sender);
    void OpenLogLabelClick(TObject* Sender);
    void ProcessLogChange(TObject* Sender);
    void PackageViewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PackageViewKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

    // The start modes; FormCreate calls them.
    void SetTaskMode();
    void SetUninstallMode();
    void SetFirstInstallMode();

    // The IDE of the checked target button, or nullptr.
    TDelphiCompiler* SelectedCompiler() const;
    void InstallPackages();
    void UninstallPackages();
    void RepairPackages();

    // Whether the install or uninstall is running now (Next is disabled then and starts nothing).
    bool ProcessRunning() const;
    // Runs the install, the repair or the uninstall of the current mode once, as the process page's Next
    // does, and shows its result; an error that ended it then goes to the application's error box.
    void RunProcess();
    // The operation of the current mode, and the run of Operation the pages ask for: the checked IDE
    // and, for an install, the ticked packages.
    TRunOperation ModeOperation() const;
    TRunRequest RunRequest(TRunOperation Operation) const;
    // What the last run did.
    const TRunResult& RunResult() const { return FResult; }

private:
    // The form description, one part of the window each.
    void CreateLeftPanel();
    void CreateFooter();
    void CreateWelcomePage();
    void CreateTaskPage();
    void CreateTargetPage();
    void CreatePackagePage();
    void CreateProcessPage();
    void CreateEndPage();
    void LoadPictures();

    void ShowPage(TOrvStandardPage* Page);
    // The focus on the active page's first Tab stop (the tree with a node selected, the checked choice),
    // or on Next when the page has none.
    void FocusPage();
    void ShowBackButton();
    // The process page's header, information label and Next caption for the current mode; set each time
    // the page is entered, so that they never tell of another task than the one the button starts.
    void SetProcessPageTexts();
    // After detection: the newer releases' set in view when one of them was.
    void ShowDetectedTargets();
    // Whenever the enabled target buttons change: each icon greyed exactly when its button is disabled,
    // and, when no button can be chosen, a note in the group box that says why and Next disabled.
    void ShowTargetChoice();
    // Next is disabled on the target page while no IDE is chosen, enabled on every other page.
    void UpdateNextButton();
    // Grows the end page's message to show every line of its text, as an auto-sized label does.
    void FitMessageLabel();
    // Places the failure line and the log's label under the message as tall as it has grown.
    void LayoutEndPage();
    // Runs Request through the process page and shows its result.
    void Run(const TRunRequest& Request);
    // The result on the process page and the end page: "Terminer", the end page's message and failure
    // line, the log's line; a run that did not start leaves the page for the user to choose again.
    void ShowRunResult();
    // The repair offers only the IDEs where the library is registered; the other tasks offer them all.
    void OfferTargetsForMode();

    TRunResult FResult;
    TCancelToken FRunCancel; // the running run's, shared with its request
    TTargetChoice FTargetChoice;
};

extern TMainForm* MainForm;

/*
 * Builds the installer's wizard window in code and drives it from the welcome page to the end
 * page. The constructor creates the controls and pages; FormCreate then reads the command line,
 * looks for installed IDEs and fills the package tree. WizardMode, set from the command line or
 * the task page, decides which pages NextButtonClick and PrevButtonClick go through and which
 * operation starts. On the process page the choices are gathered into a TRunRequest, Run carries
 * it out, and the result kept in FResult supplies the texts of the end page. ProcessDone separates
 * the press that starts a run from the press that leaves for the end page.
 */
#include "app/MainUnit.h"

#include "app/CommandLine.h"
#include "app/LinkHost.h"
#include "app/ProgramLog.h"
#include "app/ResultTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/OrvStringList.h"
#include "catalogue/PackageTree.h"
#include "compile/RunLog.h"
#include "controls/gradient/OrvRBButton.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "controls/layout/OrvHeaderLabel.h"
#include "controls/layout/OrvHeaderPanel.h"
#include "controls/layout/OrvIconLabel.h"
#include "controls/layout/OrvModernGroupBox.h"
#include "controls/layout/OrvPageList.h"
#include "controls/layout/OrvSimplePanel.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/ProcessLogReporter.h"
#include "install/RunEngine.h"
#include "platform/graphics/Canvas.h"
#include "platform/os/ExeDir.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/TreeView.h"

#include <stdexcept>

TMainForm* MainForm = nullptr;

namespace {

constexpr TColor clBranding = RGB(21, 21, 21);

// Texts the navigation writes.
constexpr const char* TextNext = "Suivant";
constexpr const char* TextBack = "Retour";
constexpr const char* TextInstall = "Installer";
constexpr const char* TextUninstall = "Désinstaller";
constexpr const char* TextRepair = "Réparer";
constexpr const char* TextFinish = "Terminer";
constexpr const char* TextClose = "Fermer";
// Stands on the end page from the start, and ShowRunResult puts it back when a run did not start;
// after a run that did start, EndMessage supplies the text.
constexpr const char* InstallDoneMessage = "L'installation a réussie ! Bonne utilisation...";
constexpr const char* OpenLogText = "Ouvrir le journal";
// The header starts with this text; OfferTargetsForMode exchanges it for one of the next two when
// the task is a repair or an uninstall.
constexpr const char* TargetSubCaption = "Choisissez votre version de Delphi qui accueillera la OrvalisVCL";
constexpr const char* RepairTargetSubCaption = "Choisissez votre version de Delphi où réparer la OrvalisVCL";
constexpr const char* UninstallTargetSubCaption =
    "Choisissez votre version de Delphi où est installée la OrvalisVCL";
constexpr const char* NoIdeText = "Aucune version de Delphi n'a été détectée pour cet utilisateur.";
// Shown when IDEs were detected but none of their buttons can be chosen, for instance when a
// repair finds the library registered nowhere. NoIdeText is kept for an empty detection list.
constexpr const char* NotRegisteredText = "La OrvalisVCL n'est enregistrée dans aucune version détectée.";
// The end page's lines under the message: the failure line in a dark red, the log's label in the
// colour of a link.
constexpr TColor FailureColor = RGB(160, 0, 0);
constexpr TColor LinkColor = RGB(0, 90, 180);
// Pixels left between one line of the end page and the next, counted from the bottom of the upper
// one.
constexpr int EndPageGap = 10;

// The target buttons' captions: the names IDE detection gives, in the group box's two columns.
constexpr const char* TargetNames[12] = {"Delphi 6",    "Delphi 7",    "Delphi 2005", "Delphi 2006",
                                         "Delphi 2007", "Delphi 2009", "Delphi 2010", "Delphi XE",
                                         "Delphi XE2",  "Delphi XE3",  "Delphi XE4",  "Delphi XE5"};
// Runs parallel to TargetNames and TargetWidths: index i means the same IDE in all three, so an
// entry has to be added, removed or moved in each of them together.
constexpr const char* TargetIconNames[12] = {"IDE_D6",    "IDE_D7",    "IDE_D2005", "IDE_D2006",
                                             "IDE_D2007", "IDE_D2009", "IDE_D2010", "IDE_DXE",
                                             "IDE_DXE2",  "IDE_DXE3",  "IDE_DXE4",  "IDE_DXE5"};
// Each target button is as wide as its caption needs, from 81 for one digit to 113 for four; the icon
// 112 pixels right of the button's left edge stays clear of the caption.
constexpr int TargetWidths[12] = {81, 81, 113, 113, 113, 113, 113, 89, 97, 97, 97, 97};

// Takes the size in pixels and passes it on negated, because in the Windows font convention a
// negative height is the height of the characters themselves, while a positive one includes the
// internal leading.
void SetFontLook(TFont& font, const char* name, int pixels, TColor color = clBlack, TFontStyles style = {}) {
    font.SetName(name);
    font.SetHeight(-pixels);
    font.SetColor(color);
    font.SetStyle(style);
}

// Owner and parent are separate on purpose: the owner, here the form, is responsible for the
// lifetime, and the parent is the control this one is displayed in. The pointer returned is for
// use only, not for deleting.
template <class T> T* Create(TComponent* owner, TWinControl* parent, const char* name) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

TPicture ResourcePicture(const char* name) {
    TPicture picture;
    picture.LoadFromResourceName(name);
    return picture;
}

// The size an auto-sized single-line label takes for its caption.
TSize TextSize(const TFont& font, const std::string& text) {
    // One pixel is enough, since nothing is drawn: the bitmap only lends its canvas, so text can
    // be measured before the form has a window.
    TBitmap scratch(1, 1);
    scratch.Canvas().SetFont(font);
    return scratch.Canvas().TextExtent(text);
}

// The font and the caption are set before measuring, because the bounds are worked out from both.
// A caption changed later would need new bounds.
TLabel* BrandLabel(TMainForm* form, TWinControl* parent, const char* name, int left, int top,
                   const char* caption, int pixels, TColor color, TFontStyles style) {
    auto* label = Create<TLabel>(form, parent, name);
    label->SetTransparent(true);
    SetFontLook(label->Font(), "Trebuchet MS", pixels, color, style);
    label->SetCaption(caption);
    const TSize size = TextSize(label->Font(), caption);
    label->SetBounds(left, top, size.cx, size.cy);
    return label;
}

// The width of 472 is the client width of 643 less the 169 of the left panel and one border pixel
// on either side. Captions and image are reached through references, so the settings go straight
// to the header's own parts.
TOrvHeaderPanel* PageHeader(TMainForm* form, TWinControl* page, const char* name, const char* mainCaption,
                            const char* subCaption) {
    auto* header = Create<TOrvHeaderPanel>(form, page, name);
    header->SetBounds(0, 0, 472, 57);
    header->SetAlign(alTop);
    header->SetParentColor(false);
    header->SetColor(clWhite);
    header->SetBorderColor(clGray);
    THeaderCaptions& captions = header->HeaderCaptions();
    SetFontLook(captions.MainFont(), "Segoe UI", 15);
    SetFontLook(captions.SubFont(), "Segoe UI", 12);
    captions.SetSubCaptionBorderSpace(20);
    captions.SetMainCaption(mainCaption);
    captions.SetSubCaption(subCaption);
    THeaderImage& image = header->HeaderImage();
    image.SetHeaderStyle(hsGradient);
    image.SetGradientSize(120);
    image.SetGradientColor(clBranding);
    image.SetGlyphLeftSpace(12);
    return header;
}

TOrvHeaderLabel* PageTitle(TMainForm* form, TWinControl* page, const char* name, const char* caption) {
    auto* title = Create<TOrvHeaderLabel>(form, page, name);
    title->SetBounds(16, 16, 449, 25);
    SetFontLook(title->Font(), "Segoe UI", 19);
    title->SetCaption(caption);
    TLineOptions& line = title->LineOptions();
    line.SetLinePosition(lpUnder);
    line.SetLineStyle(lsGradient);
    line.SetGradientStartColor(clBranding);
    line.SetGradientEndColor(clWhite);
    line.SetBorderSpace(2);
    line.SetTextLineSpace(5);
    return title;
}

// Does not go through Create, because a page is attached with SetPageList instead of SetParent.
// The form is the owner here as well.
TOrvStandardPage* Page(TMainForm* form, TOrvPageList* list, const char* name, TColor color) {
    auto* page = new TOrvStandardPage(form);
    page->SetName(name);
    page->SetPageList(list);
    page->SetParentColor(false);
    page->SetColor(color);
    page->SetBorderLines({});
    page->SetBorderLinesColor(clGray);
    return page;
}

// The settings every radio button of the window shares.
TOrvRBRadioButton* RadioButton(TMainForm* form, TWinControl* parent, const char* name, int left, int top,
                               int width, int height) {
    auto* button = Create<TOrvRBRadioButton>(form, parent, name);
    button->SetBounds(left, top, width, height);
    button->SetRadioType(rsLarge);
    button->SetCheckColor(RGB(57, 108, 166));
    button->SetTextShadow(false);
    button->SetBorderLines(0);
    button->SetBorderLinesColor(clGray);
    button->SetHotTrack(false);
    button->SetFadeSpeed(fsVeryFast);
    TOrvRBControlColors& colors = button->Colors();
    colors.SetDefaultFrom(clWhite);
    colors.SetDefaultTo(RGB(175, 190, 209));
    colors.SetOverFrom(clWhite);
    colors.SetOverTo(RGB(118, 148, 190));
    colors.SetClickedFrom(RGB(214, 207, 198));
    colors.SetClickedTo(RGB(247, 243, 235));
    button->SetSpacing(3);
    button->SetChecked(false);
    return button;
}

// The settings both footer buttons share; only the pressed look's first colour differs.
TOrvRBButton* FooterButton(TMainForm* form, TWinControl* parent, const char* name, int left,
                           const char* caption, TColor pressedFrom) {
    auto* button = Create<TOrvRBButton>(form, parent, name);
    button->SetBounds(left, 8, 105, 33);
    SetFontLook(button->Font(), "Segoe UI", 15);
    button->SetCaption(caption);
    button->SetGradientType(gtVertical);
    button->SetTextShadow(false);
    button->SetShowCaption(true);
    button->SetLayout(blGlyphLeft);
    button->SetSpacing(2);
    button->SetFadeSpeed(fsVeryFast);
    button->SetHotTrack(false);
    button->SetGradientBorder(false);
    button->SetGroupIndex(0);
    TOrvRBControlColors& colors = button->Colors();
    colors.SetDefaultFrom(clWhite);
    colors.SetDefaultTo(RGB(164, 164, 164));
    colors.SetOverFrom(clWhite);
    colors.SetOverTo(RGB(177, 225, 245));
    colors.SetBorderColor(clGray);
    colors.SetClickedFrom(pressedFrom);
    colors.SetClickedTo(clWhite);
    return button;
}

// The bounds come last so that they hold over any size the label took from its caption and font.
TLabel* TextLabel(TMainForm* form, TWinControl* parent, const char* name, const TRect& bounds,
                  const char* caption, bool wordWrap) {
    auto* label = Create<TLabel>(form, parent, name);
    SetFontLook(label->Font(), "Segoe UI", 13);
    label->SetWordWrap(wordWrap);
    label->SetCaption(caption);
    label->SetBoundsRect(bounds);
    return label;
}

} // namespace

// The order of the steps matters: ContentPanel has to exist before the footer and the page list
// are placed in it, and MainPageList before the pages join it. What depends on the command line or
// on the installed IDEs waits for FormCreate.
TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
    BeginLoading();
    SetName("MainForm");
    SetCaption("ORVL Installer");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(643, 411);
    SetColor(clBtnFace);
    SetFontLook(Font(), "MS Sans Serif", 11);

    // FormCreate points CatalogueList at this list, and from there on the package tree and the run
    // requests read the catalogue through that pointer.
    ComponentList = new TOrvStringList(this);
    ComponentList->SetName("ComponentList");
    ComponentList->SetLines(ComponentListLines());
    ComponentListAddins = new TOrvStringList(this);
    ComponentListAddins->SetName("ComponentListAddins");
    ComponentListAddins->SetLines(ComponentListAddinsLines());
    OriginalPackageList = new TOrvStringList(this);
    OriginalPackageList->SetName("OriginalPackageList");
    SelectedPackageList = new TOrvStringList(this);
    SelectedPackageList->SetName("SelectedPackageList");
    LoadPictures();

    CreateLeftPanel();
    ContentPanel = Create<TOrvSimplePanel>(this, this, "ContentPanel");
    ContentPanel->SetAlign(alClient);
    ContentPanel->SetBorderColor(clGray);
    CreateFooter();
    MainPageList = Create<TOrvPageList>(this, ContentPanel, "MainPageList");
    MainPageList->SetAlign(alClient);
    // Tab visits the page's controls before the footer's buttons.
    MainPageList->SetTabOrder(0);
    // NextButtonClick and PrevButtonClick tell the pages apart by index, so the pages and the pi
    // constants have to stay in the same order. A page added or moved here needs its constant
    // changed too.
    CreateWelcomePage();
    CreateTaskPage();
    CreateTargetPage();
    CreatePackagePage();
    CreateProcessPage();
    CreateEndPage();
    MainPageList->SetActivePage(WelcomePage);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    // CanClose is handed on by reference, but FormCloseQuery leaves it as it comes: closing is not
    // refused, a running operation is only asked to stop.
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    EndLoading();
}

TMainForm::~TMainForm() {
    // Clears the global pointer only if it still names this form, so that destroying one form does
    // not wipe out a pointer to another.
    if (MainForm == this)
        MainForm = nullptr;
}

// The pictures get their places in the list by the order of the Add calls, the package's before
// the component's. Exchanging the two would exchange the pictures in the tree.
void TMainForm::LoadPictures() {
    TBitmap picture;
    picture.LoadFromResourceName("TREEPACKAGE");
    TreeImageList.Add(picture);
    picture.LoadFromResourceName("TREECOMPONENT");
    TreeImageList.Add(picture);
    // One strip: blank, empty box, ticked box.
    picture.LoadFromResourceName("TREESTATES");
    StateImageList.Add(picture);
}

void TMainForm::CreateLeftPanel() {
    LeftPanel = Create<TOrvSimplePanel>(this, this, "LeftPanel");
    LeftPanel->SetBounds(0, 0, 169, 411);
    LeftPanel->SetAlign(alLeft);
    LeftPanel->SetParentColor(false);
    LeftPanel->SetColor(clBranding);
    LeftPanel->SetBorderColor(clBranding);

    OLabel = BrandLabel(this, LeftPanel, "OLabel", 8, 0, "O", 48, clWhite, {fsBold});
    OrvLabel = BrandLabel(this, LeftPanel, "OrvLabel", 40, 27, "rvalisVCL", 21, clWhite, {fsBold});
    TitleVersionLabel = BrandLabel(this, LeftPanel, "TitleVersionLabel", 37, 12, "Aurore", 16,
                                   RGB(255, 128, 0), {fsBold, fsItalic});
    VersionImage = Create<TImage>(this, LeftPanel, "VersionImage");
    VersionImage->SetBounds(120, 0, 48, 48);
    VersionImage->SetPicture(ResourcePicture("VERSIONEMBLEM"));
    VersionLabel =
        BrandLabel(this, LeftPanel, "VersionLabel", 119, 48, "0.8", 19, clWhite, {fsBold, fsItalic});
    VersionLabel->SetAlignment(taRightJustify);
    AddinsLabel =
        BrandLabel(this, LeftPanel, "AddinsLabel", 40, 83, "Addins", 21, clWhite, {fsBold, fsItalic});
    AddinsLabel->SetVisible(false);
    // Built by hand because BrandLabel fixes the typeface to Trebuchet MS. The size is measured in
    // the same way, after the font and the caption are set.
    DateLabel = Create<TLabel>(this, LeftPanel, "DateLabel");
    DateLabel->SetTransparent(true);
    SetFontLook(DateLabel->Font(), "Segoe UI", 16, clWhite, {fsItalic});
    DateLabel->SetCaption("31/10/2013");
    const TSize dateSize = TextSize(DateLabel->Font(), DateLabel->Caption());
    DateLabel->SetBounds(5, 384, dateSize.cx, dateSize.cy);
}

void TMainForm::CreateFooter() {
    FooterPanel = Create<TOrvSimplePanel>(this, ContentPanel, "FooterPanel");
    FooterPanel->SetBounds(0, 0, 472, 46);
    FooterPanel->SetAlign(alBottom);
    FooterPanel->SetParentColor(false);
    FooterPanel->SetColor(clSilver);
    FooterPanel->SetBorderColor(clSilver);
    // Aligned inside the footer's one-pixel margin: a white line under its silver top border.
    SeparatorPanel = Create<TOrvSimplePanel>(this, FooterPanel, "SeparatorPanel");
    SeparatorPanel->SetBounds(1, 1, 470, 1);
    SeparatorPanel->SetAlign(alTop);
    SeparatorPanel->SetParentColor(false);
    SeparatorPanel->SetColor(clWhite);
    SeparatorPanel->SetBorderColor(clWhite);
    // The captions given to the two buttons are only starting values: SetTaskMode hides this
    // button and renames the other, and ShowBackButton gives this one its text when it appears.
    // The buttons lie 8 pixels apart, as 247 + 105 = 352 and the next one starts at 360.
    PrevButton = FooterButton(this, FooterPanel, "PrevButton", 247, "Désinstaller", RGB(205, 236, 249));
    PrevButton->OnClick = [this](TObject* Sender) { PrevButtonClick(Sender); };
    NextButton = FooterButton(this, FooterPanel, "NextButton", 360, TextInstall, RGB(128, 206, 240));
    NextButton->OnClick = [this](TObject* Sender) { NextButtonClick(Sender); };
    // Enter goes forward from wherever the focus is, as long as Next can be pressed.
    NextButton->SetDefault(true);
}

void TMainForm::CreateWelcomePage() {
    WelcomePage = Page(this, MainPageList, "WelcomePage", clWhite);
    WelcomeLabel = PageTitle(this, WelcomePage, "WelcomeLabel", "Bienvenue !");
    CommentLabel =
        TextLabel(this, WelcomePage, "CommentLabel", Bounds(16, 56, 441, 51),
                  "Bienvenue dans l'assistant d'installation de la librairie OrvalisVCL. Suivez les "
                  "étapes d'installation pour configurer convenablement la librairie, ouvrez ensuite "
                  "votre version de Delphi, et amusez-vous avec l'ORVL !",
                  true);
}

void TMainForm::CreateTaskPage() {
    TaskPage = Page(this, MainPageList, "TaskPage", clSilver);
    TaskHeader = PageHeader(this, TaskPage, "TaskHeader", "Nouvelle Tache", "Choisissez une nouvelle tache");
    // The radio buttons carry no caption; the icon labels created below stand beside them as their
    // text. Both share a middle line: a button 17 high at 104 and a label 33 high at 96 are both
    // centred on 112.5.
    InstallTaskBox = RadioButton(this, TaskPage, "InstallTaskBox", 32, 104, 17, 17);
    RebuildTaskBox = RadioButton(this, TaskPage, "RebuildTaskBox", 32, 168, 17, 17);
    DeleteTaskBox = RadioButton(this, TaskPage, "DeleteTaskBox", 32, 232, 17, 17);

    // Label is a reference to the form's own pointer field, so the assignment in the loop fills
    // InstallIconLabel, RebuildIconLabel and DeleteIconLabel themselves. With a plain pointer the
    // fields would stay unset and the OnClick lines after the loop would fail.
    struct TTask {
        TOrvIconLabel*& Label;
        const char* Name;
        const char* Glyph;
        int Top;
        int Width;
        const char* Caption;
    } tasks[] = {
        {InstallIconLabel, "InstallIconLabel", "TASKINSTALL", 96, 206, "Installer la librairie Orvalis VCL"},
        {RebuildIconLabel, "RebuildIconLabel", "TASKREBUILD", 160, 281,
         "Réparer la librairie en recompilant les paquets"},
        {DeleteIconLabel, "DeleteIconLabel", "TASKDELETE", 224, 161, "Désinstaller la librairie"},
    };
    for (TTask& task : tasks) {
        task.Label = Create<TOrvIconLabel>(this, TaskPage, task.Name);
        SetFontLook(task.Label->Font(), "Segoe UI", 12);
        task.Label->SetCaption(task.Caption);
        task.Label->SetGlyphLayout(glCenter);
        task.Label->SetVerticalAlignment(vaCenter);
        const TPicture glyph = ResourcePicture(task.Glyph);
        task.Label->SetIcon(&glyph);
        // The icon widened the label; the layout's size is the one that holds.
        task.Label->SetBounds(56, task.Top, task.Width, 33);
    }
    // With these handlers a click on the text or its icon checks the radio button beside it.
    InstallIconLabel->OnClick = [this](TObject* Sender) { InstallIconLabelClick(Sender); };
    RebuildIconLabel->OnClick = [this](TObject* Sender) { RebuildIconLabelClick(Sender); };
    DeleteIconLabel->OnClick = [this](TObject* Sender) { DeleteIconLabelClick(Sender); };
}

void TMainForm::CreateTargetPage() {
    TargetPage = Page(this, MainPageList, "TargetPage", clSilver);
    TagetHeader = PageHeader(this, TargetPage, "TagetHeader", "Choisissez votre IDE", TargetSubCaption);
    TargetBox = Create<TOrvModernGroupBox>(this, TargetPage, "TargetBox");
    TargetBox->SetBounds(16, 72, 441, 265);
    TargetBox->SetCaption(" IDE Cible ");
    SetFontLook(TargetBox->Font(), "Segoe UI", 15);
    TargetBox->SetCornerSize(10);
    TargetBox->SetBorderColor(clGray);
    TargetBox->SetHighlight(false);
    for (int i = 0; i < 12; ++i) {
        // The first six buttons fill the left column from top to bottom, the other six the right
        // one. Index 7, for example, lands at left 272 and top 32 + 40 * 1 = 72, on the second
        // row.
        const int left = i < 6 ? 32 : 272;
        const int top = 32 + 40 * (i % 6);
        // Component names count from 1 while the arrays count from 0, so TargetButtons[0] is named
        // TargetButton1.
        const std::string name = "TargetButton" + std::to_string(i + 1);
        TargetButtons[i] = RadioButton(this, TargetBox, name.c_str(), left, top, TargetWidths[i], 17);
        SetFontLook(TargetButtons[i]->Font(), "Segoe UI", 15);
        TargetButtons[i]->SetCaption(TargetNames[i]);
        // Choices start out disabled; FormCreate enables a button when the IDE of that name is
        // detected.
        TargetButtons[i]->SetEnabled(false);
        const std::string iconName = "TargetIcon" + std::to_string(i + 1);
        TargetIcons[i] = Create<TImage>(this, TargetBox, iconName.c_str());
        TargetIcons[i]->SetBounds(left + 112, top, 16, 16);
        TargetIcons[i]->SetPicture(ResourcePicture(TargetIconNames[i]));
        TargetIcons[i]->SetEnabled(false);
    }
    // Between the box's caption and the first row, where it reads before the greyed choices; its text
    // as far from the caption's as from the first row, so that it reads as a line of its own.
    NoIdeLabel = TextLabel(this, TargetBox, "NoIdeLabel", Bounds(32, 14, 393, 17), NoIdeText, false);
    // Starts hidden; ShowTargetChoice picks between the two texts and shows the label once it
    // knows that nothing can be chosen.
    NoIdeLabel->SetTransparent(true);
    NoIdeLabel->SetVisible(false);
    // Has to follow the loop, because it is given the twelve buttons and icons. The function
    // passed along lets TargetSets make further buttons with the same look and the same height of
    // 17 as the ones above, without knowing RadioButton.
    TargetSets.Create(*this, *TargetBox, TargetButtons, TargetIcons,
                      [this](const std::string& Name, int Left, int Top, int Width) {
                          return RadioButton(this, TargetBox, Name.c_str(), Left, Top, Width, 17);
                      });
}

void TMainForm::CreatePackagePage() {
    ChoosePackagePage = Page(this, MainPageList, "ChoosePackagePage", clWindow);
    PackageHeader = PageHeader(this, ChoosePackagePage, "PackageHeader", "Paquets et Composants",
                               "Choisissez les paquets à installer (et les composants correspondants)");
    PackageView = Create<TTreeView>(this, ChoosePackagePage, "PackageView");
    PackageView->SetAlign(alClient);
    PackageView->SetIndent(19);
    PackageView->SetBorderWidth(3);
    PackageView->SetImages(&TreeImageList);
    PackageView->SetStateImages(&StateImageList);
    // The mouse and key handlers only pass the event on to the free functions that work on the
    // tree; the form keeps no record of the ticks itself and reads them from the tree when a
    // request is built.
    PackageView->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        PackageViewMouseDown(Sender, Button, Shift, X, Y);
    };
    PackageView->OnKeyDown = [this](TObject* Sender, std::uint16_t& Key, TShiftState Shift) {
        PackageViewKeyDown(Sender, Key, Shift);
    };
}

void TMainForm::CreateProcessPage() {
    ProcessPage = Page(this, MainPageList, "ProcessPage", clWindow);
    ProcessHeader = PageHeader(this, ProcessPage, "ProcessHeader", "Démarrer l'installation",
                               "Cliquez sur installer pour lancer le process.");
    LblInfo = Create<TLabel>(this, ProcessPage, "LblInfo");
    SetFontLook(LblInfo->Font(), "Segoe UI", 13, clBlack);
    // Only a starting text: SetProcessPageTexts replaces it according to the mode, and the
    // reporter of a run receives this label for the steps.
    LblInfo->SetCaption(TextInstall);
    // As wide as the bar below it, for the longer step texts the install and the uninstall show.
    LblInfo->SetBounds(8, 62, 457, TextSize(LblInfo->Font(), TextInstall).cy);
    InstallProgress = Create<TOrvVISTAProgressBar>(this, ProcessPage, "InstallProgress");
    InstallProgress->SetBounds(8, 80, 457, 17);
    InstallProgress->SetProgressStyle(psProgressBar);
    InstallProgress->SetColor(clLime);
    InstallProgress->SetPosition(0);
    InstallProgress->SetShowPosText(false);
    ProcessLog = Create<TRichEdit>(this, ProcessPage, "ProcessLog");
    ProcessLog->SetBounds(8, 104, 457, 249);
    // Keeps the user from typing into the log; the program still adds lines to it, as
    // ShowRunResult does.
    ProcessLog->SetReadOnly(true);
    SetFontLook(ProcessLog->Font(), "Arial", 12, clBlack);
    ProcessLog->OnChange = [this](TObject* Sender) { ProcessLogChange(Sender); };
}

void TMainForm::CreateEndPage() {
    EndPage = Page(this, MainPageList, "EndPage", clWhite);
    EndLabel = PageTitle(this, EndPage, "EndLabel", "Fin du process");
    MessageLabel =
        TextLabel(this, EndPage, "MessageLabel", Bounds(16, 56, 243, 17), InstallDoneMessage, true);
    // Empty and hidden until a run fails. The starting positions already follow the rule of
    // LayoutEndPage: the message ends at 56 + 17 = 73, a gap of 10 gives 83 here, and 83 + 17 + 10
    // = 110 gives the place of the log link.
    FailureLabel = TextLabel(this, EndPage, "FailureLabel", Bounds(16, 83, 441, 17), "", true);
    FailureLabel->Font().SetColor(FailureColor);
    // An ampersand in a failure text, such as one in a path, is to appear as itself and not
    // underline the next letter. LayoutEndPage measures with DT_NOPREFIX for the same reason; the
    // two settings belong together.
    FailureLabel->SetShowAccelChar(false);
    FailureLabel->SetVisible(false);
    OpenLogLabel = Create<TOrvIconLabel>(this, EndPage, "OpenLogLabel");
    SetFontLook(OpenLogLabel->Font(), "Segoe UI", 13, LinkColor, {fsUnderline});
    OpenLogLabel->SetCaption(OpenLogText);
    OpenLogLabel->SetGlyphLayout(glCenter);
    OpenLogLabel->SetVerticalAlignment(vaCenter);
    const TPicture glyph = ResourcePicture("OPENLOG");
    OpenLogLabel->SetIcon(&glyph);
    // The width adds up the icon, 5 pixels, the measured caption and 2 pixels to spare, so a
    // longer text or another icon needs no change here.
    OpenLogLabel->SetBounds(16, 110, glyph.Width() + 5 + TextSize(OpenLogLabel->Font(), OpenLogText).cx + 2,
                            22);
    OpenLogLabel->OnClick = [this](TObject* Sender) { OpenLogLabelClick(Sender); };
    // The host is given its link first and then places it, at the spot the label already has. From
    // here on the link is moved through the host, and the two are shown and hidden together.
    OpenLogHost = Create<TLinkHost>(this, EndPage, "OpenLogHost");
    OpenLogHost->SetLink(OpenLogLabel);
    OpenLogHost->PlaceLink(16, 110);
    OpenLogLabel->SetVisible(false);
    OpenLogHost->SetVisible(false);
}

// The defaults of SetTaskMode come first and the command line may then override them; any other
// first argument, or none, leaves the full wizard. Detection comes after that, so the mode methods
// have to work while Compilers is still null.
void TMainForm::FormCreate(TObject*) {
    // The leading colons call the free function; without them the name would mean the form's own
    // field, which is being assigned here.
    ExeDir = ::ExeDir();
    ProcessDone = false;
    SetTaskMode();
    const std::string mode = ParamStr(1);
    if (mode == "-uninst")
        SetUninstallMode();
    else if (mode == "-firstinst")
        SetFirstInstallMode();
    SetCaption(Application->Title());

    // OriginalPackageList has to be filled before OfferTargetsForMode or RunRequest reads it, and
    // CatalogueList has to be set before the tree is built from it.
    CatalogueList = ComponentList;
    ReadPackageList(CatalogueList->Lines(), OriginalPackageList->Lines());

    Compilers = std::make_unique<TDelphiCompilers>();
    // An IDE is matched to its button by comparing the detected name with the caption, letter for
    // letter, so a caption in TargetNames must not be reworded or translated. A name without a
    // matching caption changes nothing here. Checking each match in turn leaves the last one found
    // as the suggested choice, since radio buttons exclude one another.
    for (int i = 0; i < Compilers->Count(); ++i) {
        const std::string& name = Compilers->Items(i)->Name;
        for (int c = 0; c < TargetBox->ControlCount(); ++c) {
            auto* button = dynamic_cast<TOrvRBRadioButton*>(TargetBox->Controls(c));
            if (button == nullptr || button->Caption() != name)
                continue;
            button->SetEnabled(true);
            button->SetChecked(true);
            break;
        }
    }

    // The detected sets have to be known first, because ShowTargetChoice reads which of their
    // buttons are enabled.
    ShowDetectedTargets();
    ShowTargetChoice();

    LastPackageNode = BuildPackageTree(*PackageView, CatalogueList->Lines());
}

void TMainForm::ShowDetectedTargets() {
    TargetSets.ShowDetected(*Compilers);
}

// Brings the icons, the hint label and the Next button in line with the buttons that are enabled
// now, so it has to run after each change to them, as FormCreate and OfferTargetsForMode do. It
// reads Compilers without a check, which therefore must exist. The hint's text is set each time
// but is seen only when neither the twelve buttons nor the newer ones offer a choice.
void TMainForm::ShowTargetChoice() {
    bool canChoose = false;
    for (int i = 0; i < 12; ++i) {
        TargetIcons[i]->SetEnabled(TargetButtons[i]->Enabled());
        canChoose = canChoose || TargetButtons[i]->Enabled();
    }
    TargetSets.FollowButtons();
    for (int i = 0; i < TTargetSets::NewerCount; ++i)
        canChoose = canChoose || TargetSets.NewerButton(i)->Enabled();
    // Disabled buttons alone would leave the user guessing why nothing can be chosen.
    NoIdeLabel->SetCaption(Compilers->Count() == 0 ? NoIdeText : NotRegisteredText);
    NoIdeLabel->SetVisible(!canChoose);
    TargetSets.SetNothingToChoose(!canChoose);
    UpdateNextButton();
}

// Compilers is still null when SetUninstallMode opens the target page from within FormCreate. The
// button is then simply enabled, and the call that ShowTargetChoice makes later in FormCreate
// settles its real state.
void TMainForm::UpdateNextButton() {
    // Next on the target page would only lead to a run that refuses to start without an IDE.
    if (Compilers && MainPageList->ActivePage() == TargetPage)
        NextButton->SetEnabled(SelectedCompiler() != nullptr);
    else
        NextButton->SetEnabled(true);
}

void TMainForm::FormDestroy(TObject*) {
    // Once the list is gone, UpdateNextButton skips its question about the selected IDE instead of
    // using a null pointer.
    Compilers.reset();
}

// The state the wizard starts in and the base the other two modes build on: the first page has
// nothing behind it, so the back button is hidden.
void TMainForm::SetTaskMode() {
    WizardMode = wmTaskChoice;
    NextButton->SetCaption(TextNext);
    PrevButton->SetVisible(false);
}

// Skips the welcome and task pages and starts at the choice of the IDE. The sub caption is set
// directly, because OfferTargetsForMode, which otherwise does it, is called only when moving on
// from or back from the task page. The back button stays hidden until the process page shows it.
void TMainForm::SetUninstallMode() {
    WizardMode = wmUninstall;
    ShowPage(TargetPage);
    TagetHeader->HeaderCaptions().SetSubCaption(UninstallTargetSubCaption);
    NextButton->SetCaption(TextNext);
    PrevButton->SetVisible(false);
}

// Relies on SetTaskMode having run just before, which gave the Next button its caption. This mode
// stays on the welcome page and later leaves out the task page.
void TMainForm::SetFirstInstallMode() {
    WizardMode = wmFirstInstall;
    PrevButton->SetVisible(false);
}

// The order counts: UpdateNextButton and FocusPage both look at the active page, and FocusPage may
// fall back on the Next button, which can take the focus only if it has been enabled by then.
void TMainForm::ShowPage(TOrvStandardPage* Page) {
    MainPageList->SetActivePage(Page);
    UpdateNextButton();
    FocusPage();
}

void TMainForm::FocusPage() {
    // Otherwise the focus stays where the page was left from, often the footer, and the first Tab
    // goes to "Retour" instead of the new page.
    // On the end page "Terminer" keeps it, so that Enter ends the program rather than open the log.
    TWinControl* first = MainPageList->ActivePage() == EndPage
                             ? nullptr
                             : MainPageList->ActivePage()->FindNextControl(nullptr, true, true);
    if (first && first->CanFocus()) {
        first->SetFocus();
        // Without a selected node the arrow keys would have no visible starting point. A selection
        // that already exists is left alone, so coming back to the page keeps the user's place.
        if (first == PackageView && !PackageView->Selected() && PackageView->Items().RootCount() > 0)
            PackageView->SetSelected(PackageView->Items().Root(0));
    } else if (NextButton->CanFocus()) {
        NextButton->SetFocus();
    }
}

// Changes only visibility and caption. Whether the button can be pressed is decided by Run and
// ShowRunResult.
void TMainForm::ShowBackButton() {
    PrevButton->SetVisible(true);
    PrevButton->SetCaption(TextBack);
}

void TMainForm::FormCloseQuery(TObject*, bool&) {
    // The program ends once the run returns; stopped, it returns within the tools' grace time instead of
    // building on behind a closed window.
    if (OperationRunning())
        FRunCancel.Request();
}

// The way forward is welcome, task, target, packages, process, end. A first installation leaves
// out the task page, and an uninstall or a repair leaves out the packages. The captions are set
// after ShowPage, which changes the enabled state and the focus but not the text.
void TMainForm::NextButtonClick(TObject*) {
    switch (MainPageList->GetActivePageIndex()) {
    case piWelcome:
        if (WizardMode == wmFirstInstall) {
            ShowPage(TargetPage);
        } else if (WizardMode == wmTaskChoice) {
            // Checked first, so that the focus the page gives lands on the checked choice.
            InstallTaskBox->SetChecked(true);
            ShowPage(TaskPage);
        }
        NextButton->SetCaption(TextNext);
        ShowBackButton();
        break;
    case piTask:
        // Choosing to install keeps wmTaskChoice, as there is no separate mode for it:
        // ModeOperation treats whatever is neither uninstall nor repair as an installation.
        if (InstallTaskBox->Checked())
            WizardMode = wmTaskChoice;
        else if (RebuildTaskBox->Checked())
            WizardMode = wmRepair;
        else if (DeleteTaskBox->Checked())
            WizardMode = wmUninstall;
        // Runs before the page is shown, so that the focus goes to a button that is enabled for
        // this task. ShowPage then judges the Next button again, now with the target page active.
        OfferTargetsForMode();
        ShowPage(TargetPage);
        NextButton->SetCaption(TextNext);
        ShowBackButton();
        break;
    case piTarget:
        // An uninstall or a repair does not ask for packages, and RunRequest reads the ticks of
        // the tree only for an installation.
        if (WizardMode == wmUninstall) {
            ShowPage(ProcessPage);
            SetProcessPageTexts();
            ShowBackButton();
        } else if (WizardMode == wmRepair) {
            ShowPage(ProcessPage);
            SetProcessPageTexts();
            ShowBackButton();
        } else {
            ShowPage(ChoosePackagePage);
        }
        break;
    case piPackages:
        ShowPage(ProcessPage);
        SetProcessPageTexts();
        break;
    case piProcess:
        // The same button serves twice on this page: the first press starts the run, and once
        // ProcessDone is set the next one moves on. If the run did not start, the flag stays false
        // and another press tries again.
        if (!ProcessDone) {
            RunProcess();
        } else {
            ShowPage(EndPage);
            // The message must have its final height before LayoutEndPage places the lines below
            // it.
            FitMessageLabel();
            LayoutEndPage();
            NextButton->SetCaption(TextClose);
            PrevButton->SetVisible(false);
        }
        break;
    case piEnd:
        Close();
        break;
    default:
        break;
    }
}

// Called after ShowPage wherever the process page is opened, because the mode may have changed
// since the last visit. The default branch covers both modes that install, wmTaskChoice and
// wmFirstInstall.
void TMainForm::SetProcessPageTexts() {
    THeaderCaptions& captions = ProcessHeader->HeaderCaptions();
    switch (WizardMode) {
    case wmUninstall:
        captions.SetMainCaption("Démarrer la désinstallation");
        captions.SetSubCaption("Cliquer sur désinstaller pour lancer le process.");
        LblInfo->SetCaption(TextUninstall);
        NextButton->SetCaption(TextUninstall);
        break;
    case wmRepair:
        captions.SetMainCaption("Réparer la librairie");
        captions.SetSubCaption("Cliquez sur réparer pour recompiler les paquets.");
        LblInfo->SetCaption(TextRepair);
        NextButton->SetCaption(TextRepair);
        break;
    default:
        captions.SetMainCaption("Démarrer l'installation");
        captions.SetSubCaption("Cliquez sur installer pour lancer le process.");
        LblInfo->SetCaption(TextInstall);
        NextButton->SetCaption(TextInstall);
        break;
    }
}

void TMainForm::RunProcess() {
    Run(RunRequest(ModeOperation()));
}

// Both wmTaskChoice and wmFirstInstall fall through to opInstall; a new mode would do the same
// unless it gets a line of its own here.
TRunOperation TMainForm::ModeOperation() const {
    return WizardMode == wmUninstall ? TRunOperation::opUninstall
           : WizardMode == wmRepair  ? TRunOperation::opRepair
                                     : TRunOperation::opInstall;
}

bool TMainForm::ProcessRunning() const {
    return OperationRunning();
}

// Gathers all that the run needs from the window without changing anything. With no IDE chosen,
// Ide is null and the platforms are left unset; ShowRunResult deals with a run that did not start
// for that reason.
TRunRequest TMainForm::RunRequest(TRunOperation Operation) const {
    TRunRequest Request;
    Request.Operation = Operation;
    Request.Ide = SelectedCompiler();
    Request.ExeDir = ExeDir;
    Request.Catalogue = CatalogueList->Lines().Lines();
    Request.CataloguePackages = OriginalPackageList->Lines().Lines();
    // The library is built for every platform the IDE has, as its own set-up installed it.
    if (Request.Ide)
        Request.Platforms = InstalledPlatforms(*Request.Ide);
    // Only an installation passes on the packages ticked in the tree. For the other operations
    // Packages is left as the request was created, whatever the tree shows.
    if (Request.Operation == TRunOperation::opInstall) {
        TStringList Selection;
        FillInstallSelection(*PackageView, OriginalPackageList->Lines(), Selection);
        Request.Packages = Selection.Lines();
    }
    return Request;
}

// Takes a request through to its result: the buttons are locked, RunOperation works until it is
// done or stopped, and ShowRunResult writes the outcome into the window. The call returns only
// after all of that.
void TMainForm::Run(const TRunRequest& Request) {
    // The run pumps the message queue, so a second press of Next would arrive while it works.
    if (OperationRunning())
        return;
    PrevButton->SetEnabled(false);
    NextButton->SetEnabled(false);
    // Lets the window paint the disabled buttons before the work begins.
    Application->ProcessMessages();
    // The reporter writes progress through this adapter, so the adapter is declared first and, as
    // a local, destroyed after it.
    TProgressBarTarget<TOrvVISTAProgressBar> Bar(*InstallProgress);
    TProcessLogReporter Reporter(
        *ProcessLog, Bar, [] { Application->ProcessMessages(); }, LblInfo);
    Reporter.SetDialogOwner(this);
    // Has to be in place before RunOperation, which does not return until the run is over:
    // FormCloseQuery reaches the running operation through this member while messages are being
    // pumped.
    FRunCancel = Request.Cancel;
    FResult = RunOperation(Request, Reporter);
    LastLoggedLine = Reporter.LastLoggedLine;
    // Only Next is released here. The back button stays locked after a run that took place, and
    // ShowRunResult unlocks it when the run did not start.
    NextButton->SetEnabled(true);
    ShowRunResult();
}

// Separates three outcomes: not started, which leaves the page ready for another try; failed,
// which also changes the step text and the bar; and succeeded. The labels of the end page are
// filled here although that page comes later. The error is raised as the last step, when the texts
// behind its box are already in place.
void TMainForm::ShowRunResult() {
    if (!FResult.Started) {
        // Without a chosen IDE nothing was touched: that is no run, and the user may go back and
        // choose one.
        MessageLabel->SetCaption(InstallDoneMessage);
        PrevButton->SetEnabled(true);
        return;
    }
    NextButton->SetCaption(TextFinish);
    ProcessDone = true;
    // Cleared first, so that the list holds just the selection of this run.
    SelectedPackageList->Lines().Clear();
    for (const std::string& Package : FResult.Selection)
        SelectedPackageList->Lines().Add(Package);
    if (!FResult.Succeeded()) {
        // The run is over: neither the step it stopped at nor a half-full bar may say it goes on.
        LblInfo->SetCaption(RunEndStepText(FResult));
        InstallProgress->SetPosition(InstallProgress->Max());
    }
    // Without a recorded failure the reason becomes an empty string, which also replaces one left
    // from before.
    ErrorReason = FResult.Failure ? FResult.Failure->Line : std::string();
    MessageLabel->SetCaption(EndMessage(FResult));
    FailureLabel->SetCaption(FailureLineText(FResult));
    // The file's line is added only if there is one, so that no blank line ends the log.
    if (const std::string Line = LogFileLine(); !Line.empty())
        ProcessLog->Lines().Add(Line);
    // The reason stays on the end page once the error box is gone.
    if (!FResult.ErrorText.empty())
        Application->HandleException(std::runtime_error(FResult.ErrorText));
}

// Works out how high the message becomes when wrapped at the label's width and makes the label
// high enough. DT_CALCRECT draws nothing and only extends the rectangle downwards. The label can
// grow but not shrink: a text needing 34 pixels raises the height from 17 to 34, one needing 15
// leaves it at 17.
void TMainForm::FitMessageLabel() {
    TBitmap scratch(1, 1);
    TCanvas& canvas = scratch.Canvas();
    canvas.SetFont(MessageLabel->Font());
    TRect r{0, 0, MessageLabel->Width(), 0};
    canvas.DrawText(MessageLabel->Caption(), r, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
    if (r.Height() > MessageLabel->Height())
        MessageLabel->SetHeight(r.Height());
}

// Stacks the lines under the message from top to bottom, with top as the running position. A
// message 17 high puts the next line at 56 + 17 + 10 = 83; a failure text 34 high there moves the
// log link to 83 + 34 + 10 = 127. Without a failure text the link itself takes 83, so no hole is
// left.
void TMainForm::LayoutEndPage() {
    int top = MessageLabel->Top() + MessageLabel->Height() + EndPageGap;
    FailureLabel->SetVisible(!FResult.Succeeded() && !FailureLabel->Caption().empty());
    if (FailureLabel->Visible()) {
        TBitmap scratch(1, 1);
        TCanvas& canvas = scratch.Canvas();
        canvas.SetFont(FailureLabel->Font());
        TRect r{0, 0, FailureLabel->Width(), 0};
        // Measures with the wrapping the label uses, and with DT_NOPREFIX because the label shows
        // ampersands as they are.
        canvas.DrawText(FailureLabel->Caption(), r, DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
        FailureLabel->SetBounds(FailureLabel->Left(), top, FailureLabel->Width(), r.Height());
        top += r.Height() + EndPageGap;
    }
    // PlaceLink expects the position of the link, while Left is that of the host around it. Adding
    // the margin back keeps the link in its column instead of moving it to the left.
    OpenLogHost->PlaceLink(OpenLogHost->Left() + TLinkHost::LinkMargin, top);
    // The link is offered only while there is a run log and it is open; the null check has to come
    // first. The host follows the label, so that no empty host remains on the page.
    OpenLogLabel->SetVisible(CurrentRunLog() && CurrentRunLog()->IsOpen());
    OpenLogHost->SetVisible(OpenLogLabel->Visible());
}

// Mirrors NextButtonClick and has to leave out the same pages in each mode. The Next button's
// caption is reset when leaving the process page, where it named the operation.
void TMainForm::PrevButtonClick(TObject*) {
    switch (MainPageList->GetActivePageIndex()) {
    case piTask:
        ShowPage(WelcomePage);
        if (WizardMode != wmFirstInstall) {
            NextButton->SetCaption(TextNext);
            PrevButton->SetVisible(false);
            // Back at the start, the task is open again. The mode is reset before
            // OfferTargetsForMode is called, so that IDEs disabled for a repair are given back.
            WizardMode = wmTaskChoice;
            OfferTargetsForMode();
        }
        break;
    case piTarget:
        if (WizardMode == wmFirstInstall) {
            ShowPage(WelcomePage);
            PrevButton->SetVisible(false);
            NextButton->SetCaption(TextNext);
        } else {
            ShowPage(TaskPage);
        }
        break;
    case piPackages:
        ShowPage(TargetPage);
        NextButton->SetCaption(TextNext);
        break;
    case piProcess:
        // An uninstall or a repair came straight from the target page, so they return there; an
        // installation returns to its packages.
        ShowPage(WizardMode == wmUninstall || WizardMode == wmRepair ? TargetPage : ChoosePackagePage);
        NextButton->SetCaption(TextNext);
        break;
    default: // the welcome and end pages have nothing to go back to
        break;
    }
}

// Like the two handlers below, this only moves the check mark. The mode itself changes when Next
// is pressed on the task page.
void TMainForm::InstallIconLabelClick(TObject*) {
    InstallTaskBox->SetChecked(true);
}

void TMainForm::RebuildIconLabelClick(TObject*) {
    RebuildTaskBox->SetChecked(true);
}

void TMainForm::DeleteIconLabelClick(TObject*) {
    DeleteTaskBox->SetChecked(true);
}

void TMainForm::OpenLogLabelClick(TObject*) {
    OpenRunLogFile();
}

void TMainForm::ProcessLogChange(TObject*) {
    // The message scrolls by a number of lines counted from the current position. The total count
    // is enough to reach the end from anywhere, and the control stops at the last line, so the
    // newest entry stays in view.
    ProcessLog->Perform(EM_LINESCROLL, 0, ProcessLog->Lines().Count());
}

void TMainForm::PackageViewMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    ::PackageViewMouseDown(*PackageView);
}

void TMainForm::PackageViewKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
    ::PackageViewKeyDown(*PackageView, Key, Shift);
}

// Returns null when no IDE is chosen, which UpdateNextButton and RunRequest both test for.
// Compilers is used without a check, so callers need it to exist.
TDelphiCompiler* TMainForm::SelectedCompiler() const {
    return ::SelectedCompiler(*TargetBox, *Compilers);
}

// This method and the two after it fix the operation themselves, whatever WizardMode says, while
// RunProcess takes it from the mode. They share Run, and with it the guard against a second run.
void TMainForm::InstallPackages() {
    Run(RunRequest(TRunOperation::opInstall));
}

void TMainForm::UninstallPackages() {
    Run(RunRequest(TRunOperation::opUninstall));
}

void TMainForm::RepairPackages() {
    Run(RunRequest(TRunOperation::opRepair));
}

// Adapts the target page to the task. A repair makes sense only where the library is registered,
// so the choice is narrowed to those IDEs; an installation or an uninstall gets the full choice
// back. Restore is therefore also called when no Limit came before it, as on a first pass with the
// installation chosen.
void TMainForm::OfferTargetsForMode() {
    // The sub caption tells the task the page chooses the IDE for, also after the user has changed it.
    if (WizardMode != wmRepair) {
        FTargetChoice.Restore(*TargetBox, *Compilers);
        TagetHeader->HeaderCaptions().SetSubCaption(WizardMode == wmUninstall ? UninstallTargetSubCaption
                                                                              : TargetSubCaption);
    } else {
        // The test looks for the catalogue's packages in the IDE's registration and takes ExeDir
        // into account, so both have to be set by then; FormCreate does that.
        FTargetChoice.Limit(*TargetBox, *Compilers, [this](const TDelphiCompiler& Ide) {
            return IsLibraryRegistered(Ide, ExeDir, OriginalPackageList->Lines().Lines());
        });
        TagetHeader->HeaderCaptions().SetSubCaption(RepairTargetSubCaption);
    }
    // Needed after either branch, since the enabled buttons may have changed and the icons, the
    // hint and the Next button depend on them.
    ShowTargetChoice();
}

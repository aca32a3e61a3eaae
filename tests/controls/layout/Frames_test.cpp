// Composes forms with every layout control in its looks and saves the frames as PNG files in the build
// folder (layout-frames/), for a person to look at. The checks here only guard that the files appear.

#include "FormFixture.h"
#include "controls/layout/OrvHeaderLabel.h"
#include "controls/layout/OrvHeaderPanel.h"
#include "controls/layout/OrvIconLabel.h"
#include "controls/layout/OrvModernGroupBox.h"
#include "controls/layout/OrvPageList.h"
#include "controls/layout/OrvSimplePanel.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScriptRunner.h"

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kOutDir = std::filesystem::path(ORVL_BINARY_DIR) / "layout-frames";

// Saves the topmost form's frame with the automation script's own `shot` command.
void Save(TForm*, const std::string& name) {
    std::filesystem::create_directories(kOutDir);
    const std::filesystem::path file = kOutDir / name;
    std::filesystem::remove(file);
    TScriptRunner::Execute("shot " + file.string(), 1);
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

void SetFont(TFont& font, const char* name, int height, TColor color = clBlack) {
    font.SetName(name);
    font.SetHeight(-height);
    font.SetColor(color);
}

// A 32 x 32 icon: a blue disc with a white mark on a key-colour background.
TPicture MakeIcon(TColor disc) {
    TPicture picture;
    TBitmap& b = picture.Bitmap();
    b.SetSize(32, 32);
    b.Fill(clFuchsia);
    TCanvas& canvas = b.Canvas();
    canvas.Brush().SetColor(disc);
    canvas.Pen().SetColor(clNavy);
    canvas.Ellipse(2, 2, 30, 30);
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetColor(clWhite);
    canvas.Rectangle(14, 8, 18, 24);
    picture.Changed();
    return picture;
}

TOrvHeaderPanel* AddHeader(TForm* form, TWinControl* parent, const char* main, const char* sub) {
    auto* header = new TOrvHeaderPanel(form);
    header->SetParent(parent);
    header->SetHeight(57);
    header->SetAlign(alTop);
    SetFont(header->HeaderCaptions().MainFont(), "Segoe UI", 15);
    SetFont(header->HeaderCaptions().SubFont(), "Segoe UI", 12);
    header->HeaderCaptions().SetMainCaption(main);
    header->HeaderCaptions().SetSubCaption(sub);
    header->HeaderImage().SetGradientColor(RGB(21, 21, 21));
    return header;
}

// The installer's window: dark left panel, content panel with the page list over the silver footer.
class FramesTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        FForm->SetClientSize(643, 411);
        auto* left = new TOrvSimplePanel(FForm);
        left->SetParent(FForm);
        left->SetWidth(169);
        left->SetAlign(alLeft);
        left->SetColor(RGB(21, 21, 21));
        left->SetBorderColor(RGB(21, 21, 21));
        auto* brand = new TLabel(FForm);
        brand->SetParent(left);
        brand->SetBounds(8, 20, 150, 30);
        brand->SetTransparent(true);
        SetFont(brand->Font(), "Trebuchet MS", 21, clWhite);
        brand->Font().SetStyle({fsBold});
        brand->SetCaption("OrvalisVCL");

        auto* content = new TOrvSimplePanel(FForm);
        content->SetParent(FForm);
        content->SetAlign(alClient);
        auto* footer = new TOrvSimplePanel(FForm);
        footer->SetParent(content);
        footer->SetHeight(46);
        footer->SetAlign(alBottom);
        footer->SetColor(clSilver);
        footer->SetBorderColor(clSilver);
        auto* separator = new TOrvSimplePanel(FForm);
        separator->SetParent(footer);
        separator->SetHeight(1);
        separator->SetAlign(alTop);
        separator->SetColor(clWhite);
        separator->SetBorderColor(clWhite);

        List = new TOrvPageList(FForm);
        List->SetName("MainPageList");
        List->SetParent(content);
        List->SetAlign(alClient);
    }

    TOrvStandardPage* AddPage(const char* name, TColor color) {
        auto* page = new TOrvStandardPage(FForm);
        page->SetName(name);
        page->SetPageList(List);
        page->SetColor(color);
        return page;
    }

    TOrvPageList* List = nullptr;
};

TEST_F(FramesTest, WelcomeAndTaskPages) {
    TOrvStandardPage* welcome = AddPage("WelcomePage", clWhite);
    auto* title = new TOrvHeaderLabel(FForm);
    title->SetParent(welcome);
    title->SetBounds(16, 16, 449, 25);
    SetFont(title->Font(), "Segoe UI", 19);
    title->SetCaption("Bienvenue !");
    title->LineOptions().SetLinePosition(lpUnder);
    title->LineOptions().SetLineStyle(lsGradient);
    title->LineOptions().SetGradientStartColor(RGB(21, 21, 21));
    title->LineOptions().SetGradientEndColor(clWhite);
    const char* styles[] = {"Standard", "Beveled", "Gradient"};
    const TAlignment alignments[] = {taLeftJustify, taCenter, taRightJustify};
    for (int s = 0; s < 3; ++s)
        for (int a = 0; a < 3; ++a) {
            auto* label = new TOrvHeaderLabel(FForm);
            label->SetParent(welcome);
            label->SetBounds(16 + a * 150, 70 + s * 40, 140, 25);
            SetFont(label->Font(), "Segoe UI", 13);
            label->SetCaption(styles[s]);
            label->SetAlignment(alignments[a]);
            label->LineOptions().SetLineStyle(TLineStyle(s));
            if (s == 2 && a == 2)
                label->SetEnabled(false);
        }
    List->SetActivePage(welcome);
    Save(FForm, "welcome.png");

    TOrvStandardPage* task = AddPage("TaskPage", clSilver);
    AddHeader(FForm, task, "Nouvelle Tache", "Choisissez une nouvelle tache");
    const char* texts[] = {"Installer la librairie Orvalis VCL",
                           "Réparer la librairie en recompilant les paquets", "Désinstaller la librairie"};
    const TPicture icons[] = {MakeIcon(clBlue), MakeIcon(clGreen), MakeIcon(clRed)};
    const int widths[] = {206, 281, 161};
    for (int i = 0; i < 3; ++i) {
        auto* label = new TOrvIconLabel(FForm);
        label->SetParent(task);
        label->SetBounds(56, 96 + 64 * i, widths[i], 33);
        SetFont(label->Font(), "Segoe UI", 12);
        label->SetCaption(texts[i]);
        label->SetIcon(&icons[i]);
        if (i == 1)
            label->SetEnabled(false);
    }
    List->SetActivePage(task);
    Save(FForm, "task.png");
}

TEST_F(FramesTest, TargetAndProcessPages) {
    TOrvStandardPage* target = AddPage("TargetPage", clSilver);
    AddHeader(FForm, target, "Choisissez votre IDE",
              "Choisissez votre version de Delphi qui accueillera la OrvalisVCL");
    auto* box = new TOrvModernGroupBox(FForm);
    box->SetParent(target);
    box->SetBounds(16, 72, 441, 130);
    box->SetColor(clSilver);
    SetFont(box->Font(), "Segoe UI", 15);
    box->SetCaption(" IDE Cible ");
    const TAlignment alignments[] = {taRightJustify, taCenter};
    for (int i = 0; i < 2; ++i) {
        auto* small = new TOrvModernGroupBox(FForm);
        small->SetParent(target);
        small->SetBounds(16 + 225 * i, 215, 216, 130);
        small->SetColor(clSilver);
        SetFont(small->Font(), "Segoe UI", 15);
        small->SetCaption(i == 0 ? "Droite" : "Centre (inactif)");
        small->SetAlignment(alignments[i]);
        small->SetHighlight(true);
        small->SetHighlightColor(clBlue);
        if (i == 1)
            small->SetEnabled(false);
    }
    List->SetActivePage(target);
    // The right-hand box shows its highlight: the pointer is inside it.
    Application->InputMouseMove(FForm, {169 + 1 + 16 + 100, 1 + 215 + 60}, 0);
    Save(FForm, "target.png");

    TOrvStandardPage* process = AddPage("ProcessPage", clWhite);
    AddHeader(FForm, process, "Démarrer l'installation", "Cliquez sur installer pour lancer le process.");
    const struct {
        int position;
        bool text;
        bool alt;
        TProgressStyle style;
        int ticks;
    } bars[] = {{50, false, false, psProgressBar, 0}, {1, true, false, psProgressBar, 0},
                {2, true, true, psProgressBar, 0},    {0, false, false, psMarquee, 20},
                {0, false, false, psMarquee, 75},     {0, false, false, psMarquee, 139}};
    for (int i = 0; i < 6; ++i) {
        auto* bar = new TOrvVISTAProgressBar(FForm);
        bar->SetParent(process);
        bar->SetBounds(8, 80 + 30 * i, 457, 17);
        bar->SetMax(bars[i].text ? 3 : 100);
        bar->SetPosition(bars[i].position);
        bar->SetShowPosText(bars[i].text);
        bar->SetPercentage(true);
        bar->SetPosTextPrefix(bars[i].text ? "Paquet " : "");
        bar->SetAltMode(bars[i].alt);
        if (bars[i].style == psMarquee) {
            bar->SetProgressStyle(psMarquee);
            bar->SetProgressStyle(psProgressBar); // keep the timer off, the frame still
            for (int t = 0; t < bars[i].ticks; ++t)
                bar->MarqueeTick();
            bar->SetProgressStyle(psMarquee);
        }
    }
    auto* thin = new TOrvVISTAProgressBar(FForm);
    thin->SetParent(process);
    thin->SetBounds(8, 270, 457, 3);
    thin->SetPosition(60);
    // One more bar whose marquee runs on its timer: 20 ticks of 25 ms, then 60 more.
    auto* running = new TOrvVISTAProgressBar(FForm);
    running->SetName("RunningMarquee");
    running->SetParent(process);
    running->SetBounds(8, 290, 457, 17);
    running->SetProgressStyle(psMarquee);
    List->SetActivePage(process);
    TScriptRunner::Execute("wait 500", 1);
    EXPECT_EQ(running->MarqueeStep(), 20);
    Save(FForm, "process.png");
    TScriptRunner::Execute("wait 1500", 2);
    Save(FForm, "process-later.png");
}

TEST_F(FramesTest, DesignTimeLook) {
    TOrvStandardPage* page = AddPage("DesignPage", clWhite);
    page->SetBorderLines(OrvLayout::TBorderLines::All());
    page->SetBorderLinesColor(clRed);
    auto* inner = new TOrvPageList(FForm);
    inner->SetParent(page);
    inner->SetBounds(20, 20, 200, 120);
    auto* nested = new TOrvPageList(FForm);
    nested->SetParent(page);
    nested->SetBounds(240, 20, 200, 120);
    auto* disabled = new TOrvStandardPage(FForm);
    disabled->SetName("DisabledPage");
    disabled->SetPageList(nested);
    disabled->SetEnabled(false);
    nested->SetActivePage(disabled);
    List->SetActivePage(page);
    FForm->SetDesigning(true);
    Save(FForm, "design.png");
}

} // namespace

// Composes forms with every layout control in its looks and saves the frames as PNG files in the build
// folder (layout-frames/), for a person to look at. Each test checks the few pixels that prove its
// picture shows what it sets up.

#include "FormFixture.h"
#include "PixelText.h"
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

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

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

int CountPixels(const TBitmap& image, const std::function<bool(TColor)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            count += wanted(image.Pixel(x, y));
    return count;
}

// The first and last column of a row that the marquee tinted toward lime: the glass track and the
// outline are grey (red = green) everywhere else. {-1, -1} when nothing is tinted.
std::pair<int, int> TintedSpan(const TBitmap& bar, int row) {
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < bar.Width(); ++x)
        if (GetRValue(bar.Pixel(x, row)) != GetGValue(bar.Pixel(x, row))) {
            if (span.first < 0)
                span.first = x;
            span.second = x;
        }
    return span;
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
    TOrvHeaderLabel* labels[3][3] = {};
    for (int s = 0; s < 3; ++s)
        for (int a = 0; a < 3; ++a) {
            auto* label = labels[s][a] = new TOrvHeaderLabel(FForm);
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
    // The title's underline fades in 256 bands, the first one step past the dark start colour, to white;
    // the disabled label is grey where its enabled neighbour is black.
    const TBitmap underline = Shot(*title);
    EXPECT_EQ(Rgb(underline.Pixel(0, 24)), Rgb(Grey(22)));
    EXPECT_EQ(Rgb(underline.Pixel(448, 24)), Rgb(clWhite));
    EXPECT_GT(CountPixels(Shot(*labels[2][1]), [](TColor c) { return c == clBlack; }), 0);
    const TBitmap disabled = Shot(*labels[2][2]);
    EXPECT_GT(CountPixels(disabled, [](TColor c) { return c == Grey(128); }), 0);
    EXPECT_EQ(CountPixels(disabled, [](TColor c) { return GetRValue(c) < 128; }), 0);

    TOrvStandardPage* task = AddPage("TaskPage", clSilver);
    AddHeader(FForm, task, "Nouvelle Tache", "Choisissez une nouvelle tache");
    const char* texts[] = {"Installer la librairie Orvalis VCL",
                           "Réparer la librairie en recompilant les paquets", "Désinstaller la librairie"};
    const TPicture icons[] = {MakeIcon(clBlue), MakeIcon(clGreen), MakeIcon(clRed)};
    const int widths[] = {206, 281, 161};
    TOrvIconLabel* iconLabels[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* label = iconLabels[i] = new TOrvIconLabel(FForm);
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
    // The task page has replaced the welcome page; each icon shows its disc without its key colour.
    EXPECT_EQ(Rgb(Shot(*task).Pixel(8, 300)), Rgb(clSilver));
    const TColor discs[] = {clBlue, clGreen, clRed};
    for (int i = 0; i < 3; ++i) {
        const TBitmap shot = Shot(*iconLabels[i]);
        EXPECT_EQ(CountPixels(shot, [](TColor c) { return c == clFuchsia; }), 0) << i;
        EXPECT_GT(CountPixels(shot, [&](TColor c) { return c == discs[i]; }), 300) << i;
    }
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
    TOrvModernGroupBox* smallBoxes[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* small = smallBoxes[i] = new TOrvModernGroupBox(FForm);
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
    // Only the box under the pointer wears its highlight colour.
    EXPECT_EQ(Rgb(Shot(*smallBoxes[0]).Pixel(0, 65)), Rgb(clBlue));
    EXPECT_NE(Rgb(Shot(*smallBoxes[1]).Pixel(0, 65)), Rgb(clBlue));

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
    TOrvVISTAProgressBar* held[6] = {};
    for (int i = 0; i < 6; ++i) {
        auto* bar = held[i] = new TOrvVISTAProgressBar(FForm);
        bar->SetParent(process);
        bar->SetBounds(8, 80 + 30 * i, 457, 17);
        bar->SetMax(bars[i].text ? 3 : 100);
        bar->SetPosition(bars[i].position);
        bar->SetShowPosText(bars[i].text);
        bar->SetPercentage(true);
        bar->SetPosTextPrefix(bars[i].text ? "Paquet " : "");
        bar->SetAltMode(bars[i].alt);
        if (bars[i].style == psMarquee) {
            // Held where the ticks leave it: a zero interval never ticks, while the running bar below does.
            bar->SetMarqueeSpeed(0);
            bar->SetProgressStyle(psMarquee);
            for (int t = 0; t < bars[i].ticks; ++t)
                bar->MarqueeTick();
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
    // Where the lime shows on the middle row of each bar: the fill of the 50 % bar ends at x = 226; a
    // marquee block after n steps ends at round(457 n / 100) - 2, 182 columns wide, cut at the bar's ends.
    const auto expectSpan = [&](const TOrvVISTAProgressBar& bar, std::pair<int, int> span, const char* what) {
        EXPECT_EQ(TintedSpan(Shot(bar), 8), span) << what;
    };
    const auto expectHeld = [&] {
        expectSpan(*held[0], {1, 226}, "the 50 % fill");
        expectSpan(*held[3], {0, 89}, "held after 20 steps");
        expectSpan(*held[4], {160, 341}, "held after 75 steps");
        expectSpan(*held[5], {452, 456}, "held after 139 steps, almost gone");
    };
    TScriptRunner::Execute("wait 500", 1);
    EXPECT_EQ(running->MarqueeStep(), 20);
    Save(FForm, "process.png");
    expectHeld();
    expectSpan(*running, {0, 89}, "running, 20 steps of 25 ms");
    TScriptRunner::Execute("wait 1500", 2);
    Save(FForm, "process-later.png");
    expectHeld();
    EXPECT_EQ(running->MarqueeStep(), 80);
    expectSpan(*running, {183, 364}, "running, 80 steps");
}

TEST_F(FramesTest, DesignTimeLook) {
    // A designer loads a form in design mode before anything of it is painted.
    FForm->SetDesigning(true);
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
    Save(FForm, "design.png");
    // Dotted black outlines, three pixels on and three off: over the page's red border lines, and round
    // the empty list on white; the page's name in the middle, the disabled page's name in grey.
    const TBitmap shot = Shot(*page);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(Rgb(shot.Pixel(x, 0)), Rgb(x % 6 < 3 ? clBlack : clRed)) << "page outline at x = " << x;
    const TBitmap list = Shot(*inner);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(Rgb(list.Pixel(x, 0)), Rgb(x % 6 < 3 ? clBlack : clWhite)) << "list outline at x = " << x;
    EXPECT_GT(CountPixels(Shot(*page), [](TColor c) { return c == clBlack; }), 400) << "outlines and caption";
    // Inside its outline the disabled page's name is embossed grey, nowhere near black.
    const TBitmap embossed = Shot(*disabled);
    int greys = 0, darkest = 255;
    for (int y = 1; y < embossed.Height() - 1; ++y)
        for (int x = 1; x < embossed.Width() - 1; ++x) {
            const int level = GetRValue(embossed.Pixel(x, y));
            darkest = std::min(darkest, level);
            greys += level < 200;
        }
    EXPECT_GT(greys, 20) << "the disabled page's name";
    EXPECT_GE(darkest, 100) << "the disabled page's name";
}

} // namespace

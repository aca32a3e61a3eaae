// The main window in the test process: what FormCreate makes of the registry and the command line,
// where the aligned parts of the layout end up, the fixed colours of every page, the texts the
// navigation writes that the automation dump does not show, and the run that happens once.

#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/TargetSetSwitch.h"
#include "catalogue/OrvStringList.h"
#include "controls/gradient/OrvRBButton.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "controls/layout/OrvHeaderPanel.h"
#include "controls/layout/OrvIconLabel.h"
#include "controls/layout/OrvModernGroupBox.h"
#include "controls/layout/OrvPageList.h"
#include "controls/layout/OrvSimplePanel.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "ide/DelphiCompilersUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/os/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TreeView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const D6Key = "SOFTWARE\\Borland\\Delphi\\6.0";
const char* const D7Key = "SOFTWARE\\Borland\\Delphi\\7.0";
const char* const D2007Key = "SOFTWARE\\Borland\\BDS\\5.0";

// The product keys of the releases after XE5, oldest first, as the second set's places hold them, and
// of the twelve before, as the first set's places hold them.
const char* const LatestKeys[TTargetSets::NewerCount] = {
    "Software\\Embarcadero\\BDS\\14.0", "Software\\Embarcadero\\BDS\\15.0",
    "Software\\Embarcadero\\BDS\\16.0", "Software\\Embarcadero\\BDS\\17.0",
    "Software\\Embarcadero\\BDS\\18.0", "Software\\Embarcadero\\BDS\\19.0",
    "Software\\Embarcadero\\BDS\\20.0", "Software\\Embarcadero\\BDS\\21.0",
    "Software\\Embarcadero\\BDS\\22.0", "Software\\Embarcadero\\BDS\\23.0",
    "Software\\Embarcadero\\BDS\\37.0"};
const char* const OlderKeys[12] = {D6Key,
                                   D7Key,
                                   "SOFTWARE\\Borland\\BDS\\3.0",
                                   "SOFTWARE\\Borland\\BDS\\4.0",
                                   D2007Key,
                                   "Software\\CodeGear\\BDS\\6.0",
                                   "Software\\CodeGear\\BDS\\7.0",
                                   "Software\\Embarcadero\\BDS\\8.0",
                                   "Software\\Embarcadero\\BDS\\9.0",
                                   "Software\\Embarcadero\\BDS\\10.0",
                                   "Software\\Embarcadero\\BDS\\11.0",
                                   "Software\\Embarcadero\\BDS\\12.0"};

std::string Text(const TRect& r) {
    return std::to_string(r.Left) + ", " + std::to_string(r.Top) + " - " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom);
}

// A registry file of its own and the main window built from it, freed after the test.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvl-app-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FRoot = pattern;
        const char* old = std::getenv("ORVL_REGISTRY");
        FOldRegistry = old ? old : "";
        setenv("ORVL_REGISTRY", (FRoot / "HKCU.reg").c_str(), 1);
    }
    void TearDown() override {
        if (Form)
            Form->Free();
        Application->SetScript(nullptr);
        if (FOldRegistry.empty())
            unsetenv("ORVL_REGISTRY");
        else
            setenv("ORVL_REGISTRY", FOldRegistry.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
    }

    // Installed IDEs by their product keys; each gets a root folder.
    void Installed(const std::vector<const char*>& keys) {
        std::ofstream out(FRoot / "HKCU.reg", std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n";
        for (const char* key : keys)
            out << "\n[HKEY_CURRENT_USER\\" << key << "]\n\"RootDir\"=\"" << (FRoot / "ide").string()
                << "\"\n";
    }

    // The window as the program makes it: built, FormCreate run with the arguments, shown.
    TMainForm* Open(const std::vector<std::string>& arguments = {}) {
        std::vector<const char*> argv{"ORVLInstaller"};
        for (const std::string& a : arguments)
            argv.push_back(a.c_str());
        SetProgramArguments(int(argv.size()), argv.data());
        Application->SetTitle("Orvalis Installer");
        Form = new TMainForm(nullptr);
        Form->AfterConstruction();
        Form->Show();
        Application->ProcessMessages();
        return Form;
    }

    TColor At(int x, int y) { return Form->Frame().Pixel(x, y); }

    // A key pressed and released on the window, with the character it types.
    void Key(std::uint16_t key, TShiftState shift = 0) {
        Application->InputKey(Form, key, true, shift);
        if (key == VK_SPACE)
            Application->InputChar(Form, ' ');
        Application->InputKey(Form, key, false, shift);
        Application->ProcessMessages();
    }

    // The control's pixels in the current frame, row by row.
    std::vector<TColor> PixelsOf(TControl& control) {
        const TBitmap& frame = Form->Frame();
        const TPoint origin = control.FormOrigin();
        std::vector<TColor> pixels;
        for (int y = 0; y < control.Height(); ++y)
            for (int x = 0; x < control.Width(); ++x)
                pixels.push_back(frame.Pixel(origin.X + x, origin.Y + y));
        return pixels;
    }

    TMainForm* Form = nullptr;
    fs::path FRoot;
    std::string FOldRegistry;
};

TEST_F(MainFormTest, StartModeFromTheFirstArgumentOnly) {
    const char* const taskSub = "Choisissez votre version de Delphi qui accueillera la OrvalisVCL";
    const char* const uninstallSub = "Choisissez votre version de Delphi où est installée la OrvalisVCL";
    const struct {
        std::vector<std::string> Arguments;
        int Mode;
        const char* Page;
        const char* TargetSubCaption;
    } cases[] = {
        {{}, wmTaskChoice, "WelcomePage", taskSub},
        {{"-firstinst"}, wmFirstInstall, "WelcomePage", taskSub},
        {{"-uninst"}, wmUninstall, "TargetPage", uninstallSub},
        {{"-UNINST"}, wmTaskChoice, "WelcomePage", taskSub},
        {{"-uninst", "-firstinst"}, wmUninstall, "TargetPage", uninstallSub},
        {{"", "-uninst"}, wmTaskChoice, "WelcomePage", taskSub}, // an empty first argument is still the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        Open(c.Arguments);
        EXPECT_EQ(Form->WizardMode, c.Mode);
        EXPECT_EQ(Form->MainPageList->ActivePage()->Name(), c.Page);
        EXPECT_EQ(Form->TagetHeader->HeaderCaptions().SubCaption(), c.TargetSubCaption);
        EXPECT_EQ(Form->NextButton->Caption(), "Suivant");
        EXPECT_FALSE(Form->PrevButton->Visible());
        EXPECT_EQ(Form->Caption(), "Orvalis Installer");
        EXPECT_FALSE(Form->ProcessDone);
        Form->Free();
        Form = nullptr;
    }
}

// The target page's sub caption tells the task chosen on the task page, whichever was chosen before.
TEST_F(MainFormTest, TargetSubCaptionFollowsTheChosenTask) {
    Open();
    Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TaskPage);
    const auto Uninstall = [](TMainForm& F) { F.DeleteIconLabelClick(nullptr); };
    const auto Install = [](TMainForm& F) { F.InstallIconLabelClick(nullptr); };
    const auto Repair = [](TMainForm& F) { F.RebuildIconLabelClick(nullptr); };
    const struct {
        void (*Choose)(TMainForm&);
        int Mode;
        const char* SubCaption;
    } cases[] = {
        {Uninstall, wmUninstall, "Choisissez votre version de Delphi où est installée la OrvalisVCL"},
        {Install, wmTaskChoice, "Choisissez votre version de Delphi qui accueillera la OrvalisVCL"},
        {Repair, wmRepair, "Choisissez votre version de Delphi où réparer la OrvalisVCL"},
        {Uninstall, wmUninstall, // after the repair's limited choice too
         "Choisissez votre version de Delphi où est installée la OrvalisVCL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SubCaption);
        c.Choose(*Form);
        Form->NextButtonClick(nullptr);
        ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
        EXPECT_EQ(Form->WizardMode, c.Mode);
        EXPECT_EQ(Form->TagetHeader->HeaderCaptions().SubCaption(), c.SubCaption);
        Form->PrevButtonClick(nullptr);
        ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TaskPage);
    }
}

TEST_F(MainFormTest, TargetButtonsOfTheDetectedIdes) {
    const struct {
        std::vector<const char*> Keys;
        std::vector<int> Enabled; // button indexes, 0 = "Delphi 6"
        int Checked;              // -1: none
    } cases[] = {
        {{}, {}, -1},
        {{D7Key}, {1}, 1},
        // Detection runs newest first, so the oldest IDE's button is checked last and stays checked.
        {{D6Key, D2007Key}, {0, 4}, 0},
        {{D2007Key, D7Key}, {1, 4}, 1},
    };
    for (const auto& c : cases) {
        Installed(c.Keys);
        Open();
        for (int i = 0; i < 12; ++i) {
            const bool enabled = std::find(c.Enabled.begin(), c.Enabled.end(), i) != c.Enabled.end();
            EXPECT_EQ(Form->TargetButtons[i]->Enabled(), enabled) << Form->TargetButtons[i]->Caption();
            EXPECT_EQ(Form->TargetButtons[i]->Checked(), i == c.Checked) << Form->TargetButtons[i]->Caption();
        }
        EXPECT_EQ(Form->SelectedCompiler() != nullptr, c.Checked >= 0);
        Form->Free();
        Form = nullptr;
    }
}

// Each target button is 17 high and 81 to 113 wide, as wide as its caption needs: the caption ends
// inside the button, and the button ends before the icon beside it begins.
TEST_F(MainFormTest, TargetButtonsFitTheirCaptions) {
    Open();
    int narrowest = 1000;
    int widest = 0;
    for (int i = 0; i < 12; ++i) {
        TOrvRBRadioButton& button = *Form->TargetButtons[i];
        SCOPED_TRACE(button.Caption());
        EXPECT_EQ(button.Height(), 17);
        narrowest = std::min(narrowest, button.Width());
        widest = std::max(widest, button.Width());
        TBitmap scratch(1, 1);
        scratch.Canvas().SetFont(button.Font());
        const int captionEnd =
            button.CircleSize() + button.Spacing() + 2 + scratch.Canvas().TextWidth(button.Caption());
        EXPECT_LE(captionEnd, button.Width());
        EXPECT_LE(button.Left() + button.Width(), Form->TargetIcons[i]->Left() + 1);
    }
    EXPECT_EQ(narrowest, 81);
    EXPECT_EQ(widest, 113);
}

// No IDE detected: the group box says so above the greyed choices, and every IDE icon is greyed like
// its button; a detected IDE's icon keeps its colours and the word stays hidden.
TEST_F(MainFormTest, UndetectedIdesShowGreyedIconsAndNoIdeAWord) {
    auto greyOnly = [&](TControl& icon) {
        for (TColor c : PixelsOf(icon))
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c))
                return false;
        return true;
    };
    Open();
    Form->MainPageList->SetActivePage(Form->TargetPage);
    ASSERT_TRUE(Form->NoIdeLabel->Visible());
    EXPECT_EQ(Form->NoIdeLabel->Caption(), "Aucune version de Delphi n'a été détectée pour cet utilisateur.");
    EXPECT_EQ(Form->NoIdeLabel->Parent(), Form->TargetBox);
    // Inside the box, above the first row of buttons, and its text drawn in black.
    EXPECT_LE(Form->NoIdeLabel->Top() + Form->NoIdeLabel->Height(), Form->TargetButtons[0]->Top());
    EXPECT_LE(Form->NoIdeLabel->Left() + Form->NoIdeLabel->Width(), Form->TargetBox->Width() - 8);
    const std::vector<TColor> label = PixelsOf(*Form->NoIdeLabel);
    EXPECT_NE(std::find(label.begin(), label.end(), clBlack), label.end());
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(Form->TargetIcons[i]->Enabled());
        EXPECT_TRUE(greyOnly(*Form->TargetIcons[i])) << Form->TargetButtons[i]->Caption();
    }
    // Down the box's inside, rows with ink come in runs: the caption (with the frame's line), the
    // note, the first row. The clear rows around the note are as many above as below.
    {
        const TBitmap& frame = Form->Frame();
        const TPoint box = Form->TargetBox->FormOrigin();
        const TColor back = frame.Pixel(box.X + 20, box.Y + Form->TargetButtons[0]->Top() - 1);
        std::vector<int> runs; // alternating ink and clear run lengths, starting with ink
        bool ink = true;
        int length = 0;
        for (int y = box.Y; y < box.Y + Form->TargetButtons[0]->Top() + 4; ++y) {
            bool rowInk = false;
            for (int x = box.X + 12; x < box.X + Form->TargetBox->Width() - 12 && !rowInk; ++x)
                rowInk = frame.Pixel(x, y) != back;
            if (runs.empty() && length == 0 && !rowInk)
                continue; // above the caption
            if (rowInk != ink) {
                runs.push_back(length);
                ink = rowInk;
                length = 0;
            }
            ++length;
        }
        runs.push_back(length);
        ASSERT_GE(runs.size(), 5u) << "caption, gap, note, gap, first row";
        EXPECT_GE(runs[1], 3) << "clear rows between the caption and the note";
        EXPECT_EQ(runs[1], runs[3]) << "as many clear rows under the note as above it";
    }
    Form->Free();
    Form = nullptr;

    Installed({D7Key});
    Open();
    Form->MainPageList->SetActivePage(Form->TargetPage);
    EXPECT_FALSE(Form->NoIdeLabel->Visible());
    EXPECT_FALSE(greyOnly(*Form->TargetIcons[1])) << "Delphi 7 is detected";
    EXPECT_TRUE(greyOnly(*Form->TargetIcons[0])) << "Delphi 6 is not";
}

// The whole wizard from the keyboard: Tab and Shift+Tab walk the page's controls and the footer
// buttons, the focused control shows a mark, the arrows move a group's check past disabled buttons,
// Space checks and ticks, Enter goes forward.
TEST_F(MainFormTest, KeyboardWalksThePagesAndTheFooter) {
    Installed({D6Key, D7Key});
    Open();
    // Welcome: the only control to focus is Next; Enter presses it.
    Form->SetFocusedControl(nullptr);
    const std::vector<TColor> unfocused = PixelsOf(*Form->NextButton);
    Key(VK_TAB);
    ASSERT_EQ(Form->ActiveControl(), Form->NextButton);
    EXPECT_NE(PixelsOf(*Form->NextButton), unfocused) << "a focused button shows its mark";
    Key(VK_RETURN);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TaskPage);
    ASSERT_TRUE(Form->InstallTaskBox->Checked());

    // Task page: the focus is on the checked choice; the three choices are one Tab stop, then the
    // footer's two buttons, then round again.
    EXPECT_EQ(Form->ActiveControl(), Form->InstallTaskBox);
    Key(VK_DOWN);
    EXPECT_EQ(Form->ActiveControl(), Form->RebuildTaskBox);
    EXPECT_TRUE(Form->RebuildTaskBox->Checked());
    Key(VK_DOWN);
    EXPECT_EQ(Form->ActiveControl(), Form->DeleteTaskBox);
    EXPECT_TRUE(Form->DeleteTaskBox->Checked());
    Key(VK_UP);
    EXPECT_EQ(Form->ActiveControl(), Form->RebuildTaskBox);
    // From a choice in the middle, Tab leaves the three for the footer and Shift+Tab comes back to the
    // checked one: the others are no stops of their own.
    Key(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), Form->PrevButton);
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Form->ActiveControl(), Form->RebuildTaskBox);
    Key(VK_UP);
    EXPECT_TRUE(Form->InstallTaskBox->Checked());
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Form->ActiveControl(), Form->NextButton);
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Form->ActiveControl(), Form->PrevButton);
    Key(VK_TAB);
    Key(VK_RETURN);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
    EXPECT_EQ(Form->WizardMode, wmTaskChoice);

    // Target page: the focus is on the checked button; the arrows skip the undetected IDEs.
    ASSERT_EQ(Form->ActiveControl(), Form->TargetButtons[0]);
    const std::vector<TColor> delphi6Focused = PixelsOf(*Form->TargetButtons[0]);
    Key(VK_DOWN);
    EXPECT_EQ(Form->ActiveControl(), Form->TargetButtons[1]);
    EXPECT_TRUE(Form->TargetButtons[1]->Checked());
    EXPECT_NE(PixelsOf(*Form->TargetButtons[0]), delphi6Focused) << "the mark left Delphi 6";
    Key(VK_DOWN);
    EXPECT_EQ(Form->ActiveControl(), Form->TargetButtons[0]) << "round to the first detected IDE";
    EXPECT_TRUE(Form->TargetButtons[0]->Checked());
    Key(VK_RETURN);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->ChoosePackagePage);

    // Package tree: the focus left the target page for the new page's first control, the tree. The
    // arrows move and open, Space flips a package's tick.
    ASSERT_EQ(Form->ActiveControl(), Form->PackageView);
    Key(VK_HOME);
    TTreeNode* first = Form->PackageView->Items().Root(0);
    ASSERT_EQ(Form->PackageView->Selected(), first);
    Key(VK_DOWN);
    EXPECT_EQ(Form->PackageView->Selected(), Form->PackageView->Items().Root(1));
    Key(VK_UP);
    Key(VK_RIGHT);
    EXPECT_TRUE(first->Expanded());
    Key(VK_LEFT);
    EXPECT_FALSE(first->Expanded());
    ASSERT_EQ(first->StateIndex(), 2);
    Key(VK_SPACE);
    EXPECT_EQ(first->StateIndex(), 1);
    Key(VK_SPACE);
    EXPECT_EQ(first->StateIndex(), 2);
    Key(VK_RETURN);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);
}

// Enter alone walks every mode's pages; each page gives the focus to its first Tab stop (the checked
// choice, the tree with its first node selected and marked, the log), or to Next when it has none.
TEST_F(MainFormTest, EnterWalksEveryModeWithTheFocusOnTheNewPage) {
    const std::string D2007Library = std::string(D2007Key) + "\\Library";
    const struct {
        std::vector<std::string> Arguments;
        int Task; // the task page's choice, by Down presses from the install
    } cases[] = {{{}, 0}, {{}, 1}, {{}, 2}, {{"-firstinst"}, -1}, {{"-uninst"}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments) + " task " + std::to_string(c.Task));
        Installed({D7Key, D2007Key});
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(D2007Library, TRegOpen::roCreate));
            registry.WriteString("Search Path", "$(BDS)\\lib;c:\\orvl\\LIBS\\d2007\\");
        }
        Open(c.Arguments);
        Form->ExeDir = "C:\\ORVL\\";
        auto expectFocus = [&](TOrvStandardPage* page, TWinControl* focused) {
            ASSERT_EQ(Form->MainPageList->ActivePage(), page) << "on " << page->Name();
            EXPECT_EQ(Form->ActiveControl(), focused) << "on " << page->Name();
        };
        if (Form->WizardMode != wmUninstall) {
            expectFocus(Form->WelcomePage, Form->ActiveControl());
            Key(VK_RETURN);
        }
        if (c.Task >= 0) {
            expectFocus(Form->TaskPage, Form->InstallTaskBox);
            for (int i = 0; i < c.Task; ++i)
                Key(VK_DOWN);
            Key(VK_RETURN);
        }
        // Start-up checks the oldest detected IDE, the repair the one where the library is. The window
        // that opens on this page keeps its first frame: the first Tab brings the focus there.
        const int checked = Form->WizardMode == wmRepair ? 4 : 1;
        if (c.Arguments == std::vector<std::string>{"-uninst"})
            Key(VK_TAB);
        expectFocus(Form->TargetPage, Form->TargetButtons[checked]);
        EXPECT_TRUE(Form->TargetButtons[checked]->Checked());
        Key(VK_RETURN);
        if (Form->WizardMode == wmTaskChoice || Form->WizardMode == wmFirstInstall) {
            expectFocus(Form->ChoosePackagePage, Form->PackageView);
            TTreeNode* first = Form->PackageView->Items().Root(0);
            EXPECT_EQ(Form->PackageView->Selected(), first);
            Application->ProcessMessages();
            const std::vector<TColor> tree = PixelsOf(*Form->PackageView);
            EXPECT_NE(std::find(tree.begin(), tree.end(), ColorToRGB(clHighlight)), tree.end())
                << "the selected node is marked as focused";
            Key(VK_RETURN);
        }
        expectFocus(Form->ProcessPage, Form->ProcessLog);
        Key(VK_TAB);
        EXPECT_EQ(Form->ActiveControl(), Form->PrevButton) << "Tab goes on from the page to the footer";
        Key(VK_TAB);
        EXPECT_EQ(Form->ActiveControl(), Form->NextButton);
        Form->Free();
        Form = nullptr;
    }
}

// The automation dump shows every page's header: a header panel's two captions, a header label's one.
TEST_F(MainFormTest, DumpCarriesTheHeaderCaptions) {
    Open({"-uninst"});
    const std::string dump = TScriptRunner::DumpText();
    for (const char* line :
         {"MainForm.TagetHeader TOrvHeaderPanel caption=\"Choisissez votre IDE\" subcaption=\"Choisissez "
          "votre "
          "version de Delphi où est installée la OrvalisVCL\" visible=true enabled=true\n",
          "MainForm.TaskHeader TOrvHeaderPanel caption=\"Nouvelle Tache\" subcaption=\"Choisissez une "
          "nouvelle "
          "tache\" visible=true enabled=true\n",
          "MainForm.WelcomeLabel TOrvHeaderLabel caption=\"Bienvenue !\" visible=true enabled=true\n",
          "MainForm.EndLabel TOrvHeaderLabel caption=\"Fin du process\" visible=true enabled=true\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
}

// The branding on the left panel: drawn one at a time, no two of its labels and picture ink a common
// pixel (the release name stays clear of the big initial it sits beside). A pixel is inked when some
// channel stands more than a fifth of the way off the dark background, which leaves out the faintest
// anti-aliased fringe of a glyph.
TEST_F(MainFormTest, LeftPanelLabelsDoNotOverlap) {
    Open();
    const TColor branding = RGB(21, 21, 21);
    auto inked = [&](TColor c) {
        return std::abs(int(GetRValue(c)) - 21) > 48 || std::abs(int(GetGValue(c)) - 21) > 48 ||
               std::abs(int(GetBValue(c)) - 21) > 48;
    };
    std::vector<TControl*> parts;
    for (int i = 0; i < Form->LeftPanel->ControlCount(); ++i)
        if (Form->LeftPanel->Controls(i)->Visible())
            parts.push_back(Form->LeftPanel->Controls(i));
    ASSERT_EQ(parts.size(), 6u) << "O, rvalisVCL, release name, emblem, version, date";
    std::vector<std::vector<bool>> ink;
    for (TControl* shown : parts) {
        for (TControl* part : parts)
            part->SetVisible(part == shown);
        const TBitmap& frame = Form->ComposeAll();
        std::vector<bool> covered(169 * 411);
        int count = 0;
        for (int y = 0; y < 411; ++y)
            for (int x = 0; x < 169; ++x)
                if (frame.Pixel(x, y) != branding && inked(frame.Pixel(x, y))) {
                    covered[std::size_t(y * 169 + x)] = true;
                    ++count;
                }
        EXPECT_GT(count, 0) << shown->Name() << " draws nothing";
        ink.push_back(std::move(covered));
    }
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b) {
            int shared = 0;
            for (std::size_t i = 0; i < ink[a].size(); ++i)
                shared += ink[a][i] && ink[b][i];
            EXPECT_EQ(shared, 0) << parts[a]->Name() << " and " << parts[b]->Name() << " share pixels";
        }
}

// Each header's sub caption, as drawn: where its last dark pixel lies against the header's fade. With
// Segoe UI's widths the longer French sub captions reach into the fade, but none reaches its darker half.
TEST_F(MainFormTest, SubCaptionsStayOnTheLightPartOfTheFade) {
    Open({"-uninst"});
    TOrvHeaderPanel* const headers[] = {Form->TaskHeader, Form->TagetHeader, Form->PackageHeader,
                                        Form->ProcessHeader};
    for (TOrvHeaderPanel* header : headers) {
        SCOPED_TRACE(header->Name());
        Form->MainPageList->SetActivePage(static_cast<TOrvStandardPage*>(header->Parent()));
        const TBitmap& frame = Form->ComposeAll();
        const TPoint origin = header->FormOrigin();
        // The sub caption's rows: the lower third of the 57-pixel strip, clear of the border.
        int lastInk = -1;
        for (int y = 30; y < 55; ++y)
            for (int x = 1; x < header->Width() - 1; ++x) {
                const TColor c = frame.Pixel(origin.X + x, origin.Y + y);
                const TColor fade = frame.Pixel(origin.X + x, origin.Y + 2); // the fade's own colour there
                if (c != fade && GetRValue(c) < 100)
                    lastInk = std::max(lastInk, x);
            }
        ASSERT_GT(lastInk, 30) << "no sub caption drawn";
        const int fade = header->Width() - header->HeaderImage().GradientSize();
        EXPECT_LT(lastInk, fade + header->HeaderImage().GradientSize() / 2) << "the fade starts at " << fade;
    }
}

// Each of the twelve buttons is enabled exactly when its IDE is detected; the oldest one found stays
// checked, also when the newer releases are among them.
TEST_F(MainFormTest, TargetButtonsOfTheNewerIdes) {
    const struct {
        std::vector<int> Installed; // button indexes, 0 = "Delphi 6", 11 = "Delphi XE5"
        int Checked;
    } cases[] = {
        {{11}, 11}, {{8, 5}, 5}, {{4, 8}, 4}, {{6, 7, 9, 10}, 6}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> keys;
        for (int i : c.Installed)
            keys.push_back(OlderKeys[i]);
        Installed(keys);
        Open();
        for (int i = 0; i < 12; ++i) {
            const bool enabled = std::find(c.Installed.begin(), c.Installed.end(), i) != c.Installed.end();
            EXPECT_EQ(Form->TargetButtons[i]->Enabled(), enabled) << Form->TargetButtons[i]->Caption();
            EXPECT_EQ(Form->TargetButtons[i]->Checked(), i == c.Checked) << Form->TargetButtons[i]->Caption();
        }
        ASSERT_NE(Form->SelectedCompiler(), nullptr);
        EXPECT_EQ(Form->SelectedCompiler()->Name, Form->TargetButtons[c.Checked]->Caption());
        Form->Free();
        Form = nullptr;
    }
}

TEST_F(MainFormTest, CatalogueListsAndTree) {
    Open();
    ASSERT_EQ(Form->CatalogueList, Form->ComponentList);
    const TStringList& sections = Form->OriginalPackageList->Lines();
    ASSERT_EQ(sections.Count(), 20);
    EXPECT_EQ(sections[0], "OrvCore");
    EXPECT_EQ(sections[19], "OrvVISTA");
    EXPECT_EQ(Form->PackageView->Items().RootCount(), 19);
    EXPECT_EQ(Form->LastPackageNode, Form->PackageView->Items().Root(18));
    EXPECT_EQ(Form->SelectedPackageList->Lines().Count(), 0);
}

// The parts placed by alignment: the left panel, the content panel's one-pixel margin around the page
// list and the footer, the header strips and the tree below them.
TEST_F(MainFormTest, AlignedPartsOfTheLayout) {
    Open();
    const struct {
        const char* Name;
        TOrvStandardPage* Page;
        TRect InForm;
    } cases[] = {
        {"LeftPanel", nullptr, Bounds(0, 0, 169, 411)},
        {"ContentPanel", nullptr, Bounds(169, 0, 474, 411)},
        {"MainPageList", nullptr, Bounds(170, 1, 472, 363)},
        {"FooterPanel", nullptr, Bounds(170, 364, 472, 46)},
        {"SeparatorPanel", nullptr, Bounds(171, 365, 470, 1)},
        {"PrevButton", nullptr, Bounds(417, 372, 105, 33)},
        {"NextButton", nullptr, Bounds(530, 372, 105, 33)},
        {"WelcomePage", Form->WelcomePage, Bounds(170, 1, 472, 363)},
        {"TaskHeader", Form->TaskPage, Bounds(170, 1, 472, 57)},
        {"TagetHeader", Form->TargetPage, Bounds(170, 1, 472, 57)},
        {"PackageHeader", Form->ChoosePackagePage, Bounds(170, 1, 472, 57)},
        {"PackageView", Form->ChoosePackagePage, Bounds(170, 58, 472, 306)},
        {"ProcessHeader", Form->ProcessPage, Bounds(170, 1, 472, 57)},
        {"ProcessLog", Form->ProcessPage, Bounds(178, 105, 457, 249)},
    };
    for (const auto& c : cases) {
        if (c.Page)
            Form->MainPageList->SetActivePage(c.Page);
        auto* control = dynamic_cast<TControl*>(Form->FindComponent(c.Name));
        ASSERT_NE(control, nullptr) << c.Name;
        const TPoint parent = control->Parent()->FormOrigin();
        const TRect seen = Bounds(parent.X + control->Left(), parent.Y + control->Top(), control->Width(),
                                  control->Height());
        EXPECT_EQ(Text(seen), Text(c.InForm)) << c.Name;
    }
}

TEST_F(MainFormTest, FixedColoursOfEveryPage) {
    Installed({D7Key});
    Open();
    const struct {
        TOrvStandardPage* Page;
        TPoint Background; // a point of the page's own colour, clear of its controls
        TColor Colour;
    } pages[] = {
        {Form->WelcomePage, {400, 300}, clWhite}, {Form->TaskPage, {400, 300}, clSilver},
        {Form->TargetPage, {175, 65}, clSilver},  {Form->ChoosePackagePage, {600, 300}, clWhite},
        {Form->ProcessPage, {172, 300}, clWhite}, {Form->EndPage, {400, 300}, clWhite},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Page->Name());
        Form->MainPageList->SetActivePage(p.Page);
        EXPECT_EQ(At(p.Background.X, p.Background.Y), p.Colour);
        // What every page shares: the branding panel, the footer's silver top border with the white
        // separator line under it, inside the border's left and right columns.
        EXPECT_EQ(At(100, 250), RGB(21, 21, 21));
        EXPECT_EQ(At(1, 410), RGB(21, 21, 21));
        for (int x = 170; x <= 641; ++x)
            ASSERT_EQ(At(x, 364), clSilver) << "row 364, x " << x;
        for (int x = 171; x <= 640; ++x)
            ASSERT_EQ(At(x, 365), clWhite) << "row 365, x " << x;
        EXPECT_EQ(At(170, 365), clSilver);
        EXPECT_EQ(At(641, 365), clSilver);
        EXPECT_EQ(At(200, 366), clSilver);
        EXPECT_EQ(At(200, 400), clSilver);
        // The content panel's gray border.
        EXPECT_EQ(At(169, 200), clGray);
        EXPECT_EQ(At(642, 200), clGray);
    }
}

// The dot of the checked target button: the dot picture's darkest pixels take the check colour itself.
TEST_F(MainFormTest, CheckedTargetButtonShowsItsDotInTheCheckColour) {
    Installed({D7Key});
    Open();
    Form->MainPageList->SetActivePage(Form->TargetPage);
    TOrvRBRadioButton* delphi7 = Form->TargetButtons[1];
    ASSERT_TRUE(delphi7->Checked());
    const TRect disc = delphi7->CircleRect();
    const TPoint origin = delphi7->FormOrigin();
    const int dotLeft = origin.X + disc.Left + delphi7->DotOffset();
    const int dotTop = origin.Y + disc.Top + delphi7->DotOffset();
    // Row 4 of the dot picture is dark from column 1 to 5.
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(At(dotLeft + x, dotTop + 4), RGB(57, 108, 166)) << "column " << x;
    // An unchecked button shows no dot there.
    const TPoint other = Form->TargetButtons[0]->FormOrigin();
    EXPECT_NE(
        At(other.X + disc.Left + delphi7->DotOffset() + 3, other.Y + disc.Top + delphi7->DotOffset() + 4),
        RGB(57, 108, 166));
}

// Entering the process page writes the texts of the task the button starts: after a visit as an
// uninstall, the install's page no longer speaks of uninstalling.
TEST_F(MainFormTest, ProcessPageTextsFollowTheTaskOnEveryEntry) {
    Installed({D7Key});
    Open();
    Form->NextButtonClick(nullptr); // task page
    Form->DeleteIconLabelClick(nullptr);
    Form->NextButtonClick(nullptr); // target page, uninstall mode
    Form->NextButtonClick(nullptr); // process page
    EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().MainCaption(), "Démarrer la désinstallation");
    EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().SubCaption(),
              "Cliquer sur désinstaller pour lancer le process.");
    EXPECT_EQ(Form->LblInfo->Caption(), "Désinstaller");
    Form->PrevButtonClick(nullptr);
    Form->PrevButtonClick(nullptr);
    Form->InstallIconLabelClick(nullptr);
    for (int i = 0; i < 3; ++i)
        Form->NextButtonClick(nullptr);
    EXPECT_EQ(Form->WizardMode, wmTaskChoice);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);
    EXPECT_EQ(Form->NextButton->Caption(), "Installer");
    EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().MainCaption(), "Démarrer l'installation");
    EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().SubCaption(),
              "Cliquez sur installer pour lancer le process.");
    EXPECT_EQ(Form->LblInfo->Caption(), "Installer");
    // And back again to the uninstall.
    for (int i = 0; i < 3; ++i)
        Form->PrevButtonClick(nullptr);
    Form->DeleteIconLabelClick(nullptr);
    Form->NextButtonClick(nullptr);
    Form->NextButtonClick(nullptr);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);
    EXPECT_EQ(Form->NextButton->Caption(), "Désinstaller");
    EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().MainCaption(), "Démarrer la désinstallation");
    EXPECT_EQ(Form->LblInfo->Caption(), "Désinstaller");
}

TEST_F(MainFormTest, LogScrollsToItsLastLineOnEveryChange) {
    Open();
    Form->MainPageList->SetActivePage(Form->ProcessPage);
    TRichEdit& log = *Form->ProcessLog;
    for (int i = 0; i < 60; ++i)
        log.Lines().Add("line " + std::to_string(i));
    EXPECT_GT(log.TopLine(), 0);
    EXPECT_EQ(log.TopLine() + log.VisibleLineCount(), log.RowCount());
}

// The end page's message grows to show every line it wraps into, as an auto-sized label does; at its
// design height only the first line would show.
TEST_F(MainFormTest, EndPageMessageShowsEveryLine) {
    Installed({D7Key});
    Open();
    Form->MainPageList->SetActivePage(Form->ProcessPage);
    Form->ProcessDone = true;
    Form->MessageLabel->SetCaption("Erreur lors de l'installation. Veuillez renouveler l'opération.");
    Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->EndPage);
    TBitmap scratch(1, 1);
    scratch.Canvas().SetFont(Form->MessageLabel->Font());
    const int lineHeight = scratch.Canvas().TextHeight("Ag");
    EXPECT_GE(Form->MessageLabel->Height(), 2 * lineHeight);
    EXPECT_EQ(Form->MessageLabel->Width(), 243);
    EXPECT_EQ(Form->NextButton->Caption(), "Fermer");
}

// Whether any pixel of the control's rectangle in the frame is black: an enabled footer button draws
// its caption in black, a disabled one embossed in grey and white.
bool HasBlackPixel(TMainForm& form, TControl& control) {
    const TBitmap& frame = form.Frame();
    const TPoint origin = control.FormOrigin();
    for (int y = 0; y < control.Height(); ++y)
        for (int x = 0; x < control.Width(); ++x)
            if (frame.Pixel(origin.X + x, origin.Y + y) == clBlack)
                return true;
    return false;
}

// A press of Next that arrives while the install runs (the run lets the window handle its messages)
// starts nothing: the button is disabled for the run (its caption drawn embossed), every package is
// built once, and the page stays until the run is over, when "Terminer" is enabled again.
TEST_F(MainFormTest, NextPressedDuringTheRunStartsNothing) {
    const fs::path demo = FRoot / "demo";
    const std::string command =
        std::string("\"") + MAKE_DEMO_PROGRAM + "\" \"" + demo.string() + "\" --ides 70 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    setenv("ORVL_REGISTRY", (demo / "HKCU.reg").c_str(), 1);
    Open();
    Form->ExeDir = (demo / "ORVL").string() + "/";
    for (int i = 0; i < 4; ++i)
        Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);

    ASSERT_TRUE(HasBlackPixel(*Form, *Form->NextButton));
    int pressesDuringRun = 0;
    bool disabledLook = false;
    TNotifyEvent scroll = Form->ProcessLog->OnChange;
    Form->ProcessLog->OnChange = [&](TObject* Sender) {
        scroll(Sender);
        if (Form->ProcessRunning() && pressesDuringRun < 3) {
            ++pressesDuringRun;
            EXPECT_FALSE(Form->NextButton->Enabled());
            disabledLook = !HasBlackPixel(*Form, *Form->NextButton);
            Form->NextButtonClick(nullptr);
        }
    };
    Form->NextButtonClick(nullptr);
    EXPECT_EQ(pressesDuringRun, 3);
    EXPECT_TRUE(disabledLook) << "the disabled button shows no black caption";
    EXPECT_TRUE(Form->NextButton->Enabled());
    EXPECT_TRUE(HasBlackPixel(*Form, *Form->NextButton));
    EXPECT_TRUE(Form->ProcessDone);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);
    EXPECT_EQ(Form->NextButton->Caption(), "Terminer");
    EXPECT_FALSE(Form->PrevButton->Enabled());
    EXPECT_EQ(Form->SelectedPackageList->Lines().Count(), 20);
    int coreScripts = 0;
    for (int i = 0; i < Form->ProcessLog->Lines().Count(); ++i)
        coreScripts += Form->ProcessLog->Lines()[i] == "BRCC32> Compiling OrvCoreD7R.RC...";
    EXPECT_EQ(coreScripts, 1);

    Form->NextButtonClick(nullptr);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->EndPage);
    EXPECT_EQ(Form->MessageLabel->Caption(), "L'installation a réussie ! Bonne utilisation...");
}

// A platform error that ends the run half-way (here the registry file is damaged while the uninstall
// works) goes to the error box; the run counts as done, and the end page does not claim success.
TEST_F(MainFormTest, RunEndedByAPlatformErrorEndsOnAFailureText) {
    Installed({D7Key});
    Open({"-uninst"});
    Form->ExeDir = FRoot.string() + "/";
    Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage);
    {
        std::ofstream damaged(FRoot / "HKCU.reg", std::ios::binary | std::ios::trunc);
        damaged << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n\"broken";
    }
    testing::internal::CaptureStdout();
    Form->NextButtonClick(nullptr);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("message box: Registry file \"" + (FRoot / "HKCU.reg").string()), std::string::npos)
        << shown;
    EXPECT_TRUE(Form->ProcessDone);
    EXPECT_EQ(Form->NextButton->Caption(), "Terminer");
    EXPECT_EQ(Form->LblInfo->Caption(), "Échec : voir le journal ci-dessous.");
    EXPECT_EQ(Form->InstallProgress->Position(), Form->InstallProgress->Max());
    Form->NextButtonClick(nullptr);
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->EndPage);
    EXPECT_EQ(Form->MessageLabel->Caption(),
              "Erreur lors de la désinstallation. Veuillez renouveler l'opération.");
}

// The repair offers the IDEs where the library is registered, by a design-time package among the Known
// Packages in any folder or by its unit folder in "Search Path"; Back to the welcome page gives every
// IDE back with the check where it was. Delphi 6, 7 and 2007 are installed; start-up checks Delphi 6.
TEST_F(MainFormTest, RepairOffersOnlyTheIdesWhereTheLibraryIsRegistered) {
    const std::string D6Known = std::string(D6Key) + "\\Known Packages";
    const std::string D2007Library = std::string(D2007Key) + "\\Library";
    const struct {
        const char* Why;
        std::vector<std::pair<std::string, std::string>> Values; // key, value name (or "Search Path")
        std::vector<int> Enabled; // 0 = "Delphi 6", 1 = "Delphi 7", 4 = "Delphi 2007"
        int Checked;
    } cases[] = {
        {"nowhere", {}, {}, -1},
        {"Delphi 2007 by its unit folder", {{D2007Library, "Search Path"}}, {4}, 4},
        {"Delphi 6 by a package in an old folder, and Delphi 2007",
         {{D6Known, "Z:\\Old\\Bpl\\OrvAppD6Dsgn.bpl"}, {D2007Library, "Search Path"}},
         {0, 4},
         0},
        {"another IDE's package name does not count", {{D6Known, "Z:\\Bpl\\OrvAppD7Dsgn.bpl"}}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Installed({D6Key, D7Key, D2007Key});
        for (const auto& [key, name] : c.Values) {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(key, TRegOpen::roCreate));
            registry.WriteString(name, name == "Search Path" ? "$(BDS)\\lib;c:\\orvl\\LIBS\\d2007\\" : "Orv");
        }
        Open();
        Form->ExeDir = "C:\\ORVL\\";
        Form->NextButtonClick(nullptr);
        Form->RebuildIconLabelClick(nullptr);
        EXPECT_TRUE(Form->RebuildTaskBox->Checked());
        Form->NextButtonClick(nullptr);
        EXPECT_EQ(Form->WizardMode, wmRepair);
        ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
        for (int i : {0, 1, 4}) {
            const bool enabled = std::find(c.Enabled.begin(), c.Enabled.end(), i) != c.Enabled.end();
            EXPECT_EQ(Form->TargetButtons[i]->Enabled(), enabled) << Form->TargetButtons[i]->Caption();
            EXPECT_EQ(Form->TargetButtons[i]->Checked(), i == c.Checked) << Form->TargetButtons[i]->Caption();
        }
        EXPECT_EQ(Form->SelectedCompiler() != nullptr, c.Checked >= 0);
        // Icons follow their buttons; with nothing to choose, the box says why and Next waits.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Form->TargetIcons[i]->Enabled(), Form->TargetButtons[i]->Enabled()) << i;
        EXPECT_EQ(Form->NextButton->Enabled(), c.Checked >= 0);
        EXPECT_EQ(Form->NoIdeLabel->Visible(), c.Enabled.empty());
        if (c.Enabled.empty()) {
            EXPECT_EQ(Form->NoIdeLabel->Caption(),
                      "La OrvalisVCL n'est enregistrée dans aucune version détectée.");
        }
        EXPECT_EQ(Form->TagetHeader->HeaderCaptions().SubCaption(),
                  "Choisissez votre version de Delphi où réparer la OrvalisVCL");
        Form->NextButtonClick(nullptr);
        ASSERT_EQ(Form->MainPageList->ActivePage(), Form->ProcessPage) << "no package page";
        EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().MainCaption(), "Réparer la librairie");
        EXPECT_EQ(Form->ProcessHeader->HeaderCaptions().SubCaption(),
                  "Cliquez sur réparer pour recompiler les paquets.");
        EXPECT_EQ(Form->LblInfo->Caption(), "Réparer");
        EXPECT_EQ(Form->NextButton->Caption(), "Réparer");

        Form->PrevButtonClick(nullptr);
        Form->PrevButtonClick(nullptr);
        Form->PrevButtonClick(nullptr);
        EXPECT_EQ(Form->WizardMode, wmTaskChoice);
        for (int i : {0, 1, 4}) {
            EXPECT_TRUE(Form->TargetButtons[i]->Enabled()) << Form->TargetButtons[i]->Caption();
            EXPECT_EQ(Form->TargetButtons[i]->Checked(), i == 0) << Form->TargetButtons[i]->Caption();
            EXPECT_TRUE(Form->TargetIcons[i]->Enabled()) << Form->TargetButtons[i]->Caption();
        }
        EXPECT_FALSE(Form->NoIdeLabel->Visible());
        EXPECT_EQ(Form->TagetHeader->HeaderCaptions().SubCaption(),
                  "Choisissez votre version de Delphi qui accueillera la OrvalisVCL");
        Form->Free();
        Form = nullptr;
    }
}

// With no IDE to choose, Next is disabled on the target page in every mode (drawn without the black of
// its caption) and comes back on the page before it; Enter does not pass it.
TEST_F(MainFormTest, NextWaitsForAChoiceOnTheTargetPage) {
    // The enabled Next of the welcome page, with the same caption.
    std::vector<TColor> enabledNext;
    const struct {
        std::vector<std::string> Arguments;
        int Task; // -1: none (the -uninst start), else the task page's button pressed
    } cases[] = {{{}, 0}, {{}, 2}, {{"-firstinst"}, -1}, {{"-uninst"}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments) + " task " + std::to_string(c.Task));
        Open(c.Arguments);
        if (Form->WizardMode != wmUninstall) {
            enabledNext = PixelsOf(*Form->NextButton);
            Key(VK_RETURN);
            if (c.Task >= 0) {
                TOrvRBRadioButton* tasks[] = {Form->InstallTaskBox, Form->RebuildTaskBox,
                                              Form->DeleteTaskBox};
                tasks[c.Task]->SetChecked(true);
                Key(VK_RETURN);
            }
        }
        ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
        EXPECT_TRUE(Form->NoIdeLabel->Visible());
        EXPECT_EQ(Form->NoIdeLabel->Caption(),
                  "Aucune version de Delphi n'a été détectée pour cet utilisateur.");
        EXPECT_FALSE(Form->NextButton->Enabled());
        Application->ProcessMessages();
        EXPECT_NE(PixelsOf(*Form->NextButton), enabledNext) << "a disabled Next looks disabled";
        Key(VK_RETURN);
        EXPECT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
        if (Form->PrevButton->Visible()) {
            Form->PrevButtonClick(nullptr);
            EXPECT_TRUE(Form->NextButton->Enabled());
        }
        Form->Free();
        Form = nullptr;
    }
}

// The repair's choice is offered: its text is drawn in the label's black, not in the grey of a disabled
// label (whose darkest pixel is that grey), and a press on the text ticks its box.
TEST_F(MainFormTest, TheRepairTaskIsOffered) {
    Open();
    Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->MainPageList->ActivePage(), Form->TaskPage);
    Application->ProcessMessages();
    auto darkest = [&](TControl* label) {
        const TPoint origin = label->ClientOrigin();
        const TPoint form = Form->ClientOrigin();
        int result = 3 * 255;
        // The text lies right of the 24-pixel glyph.
        for (int y = 0; y < label->Height(); ++y)
            for (int x = 30; x < label->Width(); ++x) {
                const TColor c = At(origin.X - form.X + x, origin.Y - form.Y + y);
                result = std::min(result, int(GetRValue(c)) + GetGValue(c) + GetBValue(c));
            }
        return result;
    };
    EXPECT_TRUE(Form->RebuildTaskBox->Enabled());
    EXPECT_TRUE(Form->RebuildIconLabel->Enabled());
    EXPECT_LT(darkest(Form->RebuildIconLabel), 3 * 0x40);
    Form->RebuildIconLabel->SetEnabled(false);
    Application->ProcessMessages();
    EXPECT_GE(darkest(Form->RebuildIconLabel), 3 * 0x80) << "the check tells the two looks apart";
    Form->RebuildIconLabel->SetEnabled(true);

    Form->RebuildIconLabelClick(nullptr);
    EXPECT_TRUE(Form->RebuildTaskBox->Checked());
    EXPECT_FALSE(Form->InstallTaskBox->Checked());
}

constexpr TColor SwitchInk = RGB(0, 90, 180);
constexpr TColor CheckInk = RGB(57, 108, 166);

bool GreyOnly(const std::vector<TColor>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(),
                       [](TColor c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); });
}

// Where a radio button's check dot shows its darkest row: row 4 of the dot, columns 1 to 5.
std::vector<TPoint> DotRow(const TOrvRBRadioButton& button) {
    const TRect disc = button.CircleRect();
    const TPoint origin = button.FormOrigin();
    std::vector<TPoint> points;
    for (int x = 1; x <= 5; ++x)
        points.push_back(
            {origin.X + disc.Left + button.DotOffset() + x, origin.Y + disc.Top + button.DotOffset() + 4});
    return points;
}

// Every control in view in the target box keeps clear of the others and of the box's frame and caption,
// and every caption fits its button, which ends before its icon.
void ExpectATidyBox(TMainForm& form) {
    const TOrvModernGroupBox& box = *form.TargetBox;
    TBitmap scratch(1, 1);
    scratch.Canvas().SetFont(box.Font());
    const TSize caption = scratch.Canvas().TextExtent(box.Caption());
    std::vector<std::pair<std::string, TRect>> placed = {
        {"caption", Rect(15, 0, caption.cx + 16, caption.cy)}};
    for (int i = 0; i < box.ControlCount(); ++i) {
        TControl* control = box.Controls(i);
        if (!control->Visible())
            continue;
        TRect r = control->BoundsRect();
        // The older set's widest buttons reach one column into their icons' place, as the form
        // description has them; nothing of theirs is drawn there.
        if (dynamic_cast<TOrvRBRadioButton*>(control))
            r.Right -= 1;
        EXPECT_GE(r.Left, 8) << control->Name();
        EXPECT_LE(r.Right, box.Width() - 8) << control->Name();
        EXPECT_GT(r.Top, caption.cy / 2) << control->Name() << " below the frame's top edge";
        EXPECT_LE(r.Bottom, box.Height() - 8) << control->Name();
        for (const auto& [name, other] : placed) {
            TRect shared;
            EXPECT_FALSE(IntersectRect(shared, r, other)) << control->Name() << " and " << name;
        }
        placed.emplace_back(control->Name(), r);
        if (auto* button = dynamic_cast<TOrvRBRadioButton*>(control)) {
            scratch.Canvas().SetFont(button->Font());
            EXPECT_LE(button->CircleSize() + button->Spacing() + 2 +
                          scratch.Canvas().TextWidth(button->Caption()),
                      button->Width())
                << button->Caption();
        }
    }
    for (int i = 0; i < TTargetSets::NewerCount; ++i)
        EXPECT_LE(form.TargetSets.NewerButton(i)->BoundsRect().Right,
                  form.TargetSets.NewerIcon(i)->Left() + 1);
}

// Only releases up to XE5: nothing of the second set is in view, whatever the detection found.
TEST_F(MainFormTest, WithoutANewerReleaseTheBoxHoldsTheTwelveOfOld) {
    for (const std::vector<const char*>& keys : {std::vector<const char*>{}, std::vector<const char*>{D7Key},
                                                 std::vector<const char*>(OlderKeys, OlderKeys + 12)}) {
        Installed(keys);
        Open();
        SCOPED_TRACE(keys.size());
        EXPECT_FALSE(Form->TargetSets.Offered());
        EXPECT_FALSE(Form->TargetSets.Switch()->Visible());
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(Form->TargetButtons[i]->Visible() && Form->TargetIcons[i]->Visible());
        for (int i = 0; i < TTargetSets::NewerCount; ++i) {
            EXPECT_FALSE(Form->TargetSets.NewerButton(i)->Visible());
            EXPECT_FALSE(Form->TargetSets.NewerButton(i)->Enabled());
            EXPECT_FALSE(Form->TargetSets.NewerIcon(i)->Visible());
        }
        Form->Free();
        Form = nullptr;
    }
}

// Delphi 7 and Delphi 12: the newer set comes first with Delphi 12 checked in it, its icon in colour and
// the undetected releases' icons grey; the switch names the older set. Checked pixel by pixel.
TEST_F(MainFormTest, OneNewerReleaseShowsTheNewerSetFirst) {
    Installed({D7Key, LatestKeys[9]});
    Open();
    Form->MainPageList->SetActivePage(Form->TargetPage);
    TTargetSets& sets = Form->TargetSets;
    TOrvRBRadioButton* athens = sets.NewerButton(9);
    ASSERT_TRUE(sets.Offered());
    EXPECT_TRUE(sets.NewerShown());
    EXPECT_EQ(athens->Caption(), "Delphi 12 Athens");
    EXPECT_EQ(athens->Name(), "TargetButton22");
    EXPECT_TRUE(athens->Visible() && athens->Enabled() && athens->Checked());
    EXPECT_TRUE(Form->TargetButtons[1]->Enabled());
    EXPECT_FALSE(Form->TargetButtons[1]->Checked()) << "the check passed to the set in view";
    EXPECT_FALSE(Form->TargetButtons[1]->Visible());
    ASSERT_NE(Form->SelectedCompiler(), nullptr);
    EXPECT_EQ(Form->SelectedCompiler()->Name, "Delphi 12 Athens");
    EXPECT_EQ(sets.Switch()->Caption(), "Versions antérieures");
    ExpectATidyBox(*Form);

    for (const TPoint& p : DotRow(*athens))
        EXPECT_EQ(At(p.X, p.Y), CheckInk);
    for (const TPoint& p : DotRow(*sets.NewerButton(0)))
        EXPECT_NE(At(p.X, p.Y), CheckInk) << "XE6 is not checked";
    EXPECT_FALSE(GreyOnly(PixelsOf(*sets.NewerIcon(9))));
    EXPECT_TRUE(GreyOnly(PixelsOf(*sets.NewerIcon(0))));
    // The switch: its caption in the link colour, its arrow pointing back, at its first columns.
    const std::vector<TColor> link = PixelsOf(*sets.Switch());
    EXPECT_NE(std::find(link.begin(), link.end(), SwitchInk), link.end());
    const TPoint s = sets.Switch()->FormOrigin();
    EXPECT_EQ(At(s.X + 2, s.Y + 8), SwitchInk) << "the point";
    EXPECT_EQ(At(s.X + 2, s.Y + 7), clSilver);
    for (int y = 5; y <= 11; ++y)
        EXPECT_EQ(At(s.X + 5, s.Y + y), SwitchInk) << "the arrow's base, row " << y;
    EXPECT_EQ(At(s.X + 5, s.Y + 4), clSilver);
    EXPECT_EQ(At(s.X + 5, s.Y + 12), clSilver);
    // Where the older set shows Delphi 2010's icon, the newer set has nothing.
    const TPoint box = Form->TargetBox->FormOrigin();
    EXPECT_EQ(At(box.X + 272 + 112 + 8, box.Y + 32 + 8), clSilver);

    // To the older set: Delphi 7 and its icon in view, the checked Delphi 12 out of view, the switch forward.
    Form->TargetSets.Switch()->Click();
    Application->ProcessMessages();
    EXPECT_FALSE(sets.NewerShown());
    EXPECT_TRUE(Form->TargetButtons[1]->Visible());
    EXPECT_FALSE(athens->Visible());
    EXPECT_TRUE(athens->Checked());
    EXPECT_EQ(sets.Switch()->Caption(), "Versions plus récentes");
    ExpectATidyBox(*Form);
    EXPECT_NE(At(box.X + 272 + 112 + 8, box.Y + 32 + 8), clSilver) << "Delphi 2010's icon";
    const TPoint t = sets.Switch()->FormOrigin();
    const int w = sets.Switch()->Width();
    EXPECT_EQ(At(t.X + w - 3, t.Y + 8), SwitchInk) << "the point, at the right";
    EXPECT_EQ(At(t.X + w - 3, t.Y + 7), clSilver);
    EXPECT_EQ(At(t.X + w - 6, t.Y + 5), SwitchInk);
    EXPECT_EQ(t.X + w, box.X + Form->TargetBox->Width() - 16) << "right-aligned in the box";
    Form->TargetButtons[1]->SetChecked(true);
    EXPECT_FALSE(athens->Checked()) << "both sets are one group";
    EXPECT_EQ(Form->SelectedCompiler()->Name, "Delphi 7");
}

// All twenty-three releases: every button enabled in its set, the last newer one in detection order
// (XE6) checked; the keyboard reaches both sets through the switch.
TEST_F(MainFormTest, AllTwentyThreeReleasesAreReachableFromTheKeyboard) {
    std::vector<const char*> keys(OlderKeys, OlderKeys + 12);
    keys.insert(keys.end(), LatestKeys, LatestKeys + TTargetSets::NewerCount);
    Installed(keys);
    Open();
    TTargetSets& sets = Form->TargetSets;
    ASSERT_EQ(Form->Compilers->Count(), 23);
    Form->MainPageList->SetActivePage(Form->TargetPage);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Form->TargetButtons[i]->Enabled() && !Form->TargetButtons[i]->Checked());
    for (int i = 0; i < TTargetSets::NewerCount; ++i) {
        EXPECT_TRUE(sets.NewerButton(i)->Enabled() && sets.NewerButton(i)->Visible());
        EXPECT_EQ(sets.NewerButton(i)->Checked(), i == 0) << sets.NewerButton(i)->Caption();
        EXPECT_FALSE(GreyOnly(PixelsOf(*sets.NewerIcon(i)))) << sets.NewerButton(i)->Caption();
    }
    ExpectATidyBox(*Form);
    for (const TPoint& p : DotRow(*sets.NewerButton(0)))
        EXPECT_EQ(At(p.X, p.Y), CheckInk);

    // Tab to the first button in view, Up round to the last, Tab on to the switch.
    Form->SetFocusedControl(nullptr);
    Key(VK_TAB);
    ASSERT_EQ(Form->ActiveControl(), sets.NewerButton(0));
    Key(VK_UP);
    EXPECT_EQ(Form->ActiveControl(), sets.NewerButton(10));
    EXPECT_TRUE(sets.NewerButton(10)->Checked());
    Key(VK_TAB);
    ASSERT_EQ(Form->ActiveControl(), sets.Switch());
    const std::vector<TColor> unfocused = [&] {
        Form->SetFocusedControl(nullptr);
        Application->ProcessMessages();
        return PixelsOf(*sets.Switch());
    }();
    sets.Switch()->SetFocus();
    Application->ProcessMessages();
    EXPECT_NE(PixelsOf(*sets.Switch()), unfocused) << "a focused switch shows its mark";

    // Space turns to the older set; the arrows walk its buttons, the checked Florence stays out of view.
    Key(VK_SPACE);
    EXPECT_FALSE(sets.NewerShown());
    EXPECT_EQ(Form->ActiveControl(), sets.Switch());
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Form->ActiveControl(), Form->TargetButtons[11]);
    Key(VK_DOWN);
    EXPECT_EQ(Form->ActiveControl(), Form->TargetButtons[0]);
    EXPECT_TRUE(Form->TargetButtons[0]->Checked());
    EXPECT_FALSE(sets.NewerButton(10)->Checked());

    // Enter on the switch turns back instead of leaving the page.
    Key(VK_TAB, ssShift);
    Key(VK_TAB, ssShift);
    ASSERT_EQ(Form->ActiveControl(), sets.Switch());
    Key(VK_RETURN);
    EXPECT_TRUE(sets.NewerShown());
    EXPECT_EQ(Form->MainPageList->ActivePage(), Form->TargetPage);
}

// The repair offers only Delphi 7, where the library is registered: its check brings the older set into
// view; another task gives the check back to Delphi 12 and brings the newer set back.
TEST_F(MainFormTest, TheCheckTheProgramGivesComesIntoView) {
    Installed({D7Key, LatestKeys[9]});
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(std::string(D7Key) + "\\Library", TRegOpen::roCreate));
        registry.WriteString("Search Path", "$(DELPHI)\\Lib;C:\\ORVL\\Libs\\D7");
    }
    Open();
    Form->ExeDir = "C:\\ORVL\\";
    ASSERT_TRUE(Form->TargetSets.NewerShown());
    Form->NextButtonClick(nullptr);
    Form->RebuildIconLabelClick(nullptr);
    Form->NextButtonClick(nullptr);
    ASSERT_EQ(Form->WizardMode, wmRepair);
    EXPECT_TRUE(Form->TargetButtons[1]->Checked());
    EXPECT_FALSE(Form->TargetSets.NewerShown());
    EXPECT_FALSE(Form->TargetSets.NewerButton(9)->Enabled());

    Form->PrevButtonClick(nullptr);
    Form->InstallIconLabelClick(nullptr);
    Form->NextButtonClick(nullptr);
    EXPECT_TRUE(Form->TargetSets.NewerButton(9)->Checked());
    EXPECT_TRUE(Form->TargetSets.NewerShown());
}

} // namespace

// Presenting at the screen's pace: many changes within one frame interval reach the window system
// once, and the latest state is presented as soon as the loop goes idle.
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <chrono>
#include <thread>

namespace {

// A headless backend that counts presents and keeps the colour of the last presented frame's corner,
// the parts the last present said had changed, and the window titles it was given.
class TCountingBackend : public THeadlessBackend {
public:
    void Present(TForm*, const TBitmap& Frame, const std::vector<TRect>& Changed) override {
        ++(*Presents);
        *Corner = Frame.Pixel(0, 0);
        *LastChanged = Changed;
    }
    void SetWindowCaption(TForm*, const std::string& Caption) override { Captions->push_back(Caption); }
    int* Presents;
    TColor* Corner;
    std::vector<TRect>* LastChanged;
    std::vector<std::string>* Captions;
};

class PresentPaceTest : public UiTest {
protected:
    void SetUp() override {
        auto Backend = std::make_unique<TCountingBackend>();
        Backend->Presents = &Presents;
        Backend->Corner = &Corner;
        Backend->LastChanged = &LastChanged;
        Backend->Captions = &Captions;
        Application->SetBackend(std::move(Backend));
    }
    int Presents = 0;
    TColor Corner = 0;
    std::vector<TRect> LastChanged;
    std::vector<std::string> Captions;
};

std::string Text(const std::vector<TRect>& Rects) {
    std::string Out;
    for (const TRect& R : Rects)
        Out += "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) +
               "," + std::to_string(R.Bottom) + ")";
    return Out;
}

// What a present hands on: everything the first time, then only the rectangles of what changed, also
// when something composed the frame in between (a `shot`); the title only when the caption changes.
TEST_F(PresentPaceTest, APresentHandsOnOnlyTheChangedRectanglesAndTheTitleOnlyWhenItChanges) {
    TForm* Form = NewForm(200, 150);
    TFreeGuard Guard{Form};
    auto* Left = new TLabel(Form);
    Left->SetParent(Form);
    Left->SetBounds(10, 20, 50, 13);
    auto* Right = new TLabel(Form);
    Right->SetParent(Form);
    Right->SetBounds(120, 100, 60, 13);
    Form->Show();
    Application->PresentForm(Form);
    EXPECT_EQ(Text(LastChanged), "") << "the first present is the whole frame";

    Left->SetCaption("one");
    Right->SetCaption("two");
    Form->Frame(); // composed without a present, as a `shot` does
    Presents = 0;
    Application->PresentForm(Form);
    EXPECT_EQ(Presents, 1);
    EXPECT_EQ(Text(LastChanged), "(10,20,60,33)(120,100,180,113)");

    Left->SetCaption("three");
    Left->SetCaption("four");
    Application->PresentForm(Form);
    EXPECT_EQ(Text(LastChanged), "(10,20,60,33)") << "a rectangle already listed is not listed again";

    Presents = 0;
    Application->PresentForm(Form);
    EXPECT_EQ(Presents, 0) << "nothing changed, nothing presented";

    Captions.clear();
    Form->SetCaption("Title");
    Left->SetCaption("five");
    Application->PresentForm(Form);
    Application->PresentForm(Form);
    EXPECT_EQ(Captions, std::vector<std::string>{"Title"});
}

TEST_F(PresentPaceTest, ChangesWithinAFrameIntervalArePresentedOnceAndTheLastOneWhenIdle) {
    TForm* Form = NewForm();
    TFreeGuard Guard{Form};
    Form->Show();
    Application->ProcessMessages();
    Presents = 0;
    const auto Started = std::chrono::steady_clock::now();
    const TColor Colors[] = {clRed, clGreen, clBlue, clYellow, clAqua, clWhite};
    for (int Round = 0; Round < 200; ++Round) {
        Form->SetColor(Colors[Round % 6]);
        Application->ProcessMessages();
    }
    const auto Elapsed = std::chrono::steady_clock::now() - Started;
    const long Intervals = long(std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count() /
                                TApplication::FrameIntervalMs);
    EXPECT_LE(Presents, Intervals + 1) << "200 changes, presented at most once per frame interval";
    // The loop goes idle: the last change is on screen without waiting for the next interval.
    Application->SetScript(std::make_unique<TScriptRunner>(std::vector<std::string>{"wait 0"}));
    Application->HandleMessage();
    EXPECT_EQ(Corner, ColorToRGB(Colors[199 % 6]));
}

TEST_F(PresentPaceTest, AChangeAfterTheIntervalIsPresentedByTheNextPump) {
    TForm* Form = NewForm();
    TFreeGuard Guard{Form};
    Form->Show();
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * TApplication::FrameIntervalMs));
    Presents = 0;
    Form->SetColor(clRed);
    Application->ProcessMessages();
    EXPECT_EQ(Presents, 1);
    EXPECT_EQ(Corner, ColorToRGB(clRed));
}

} // namespace

// Presenting at the screen's pace: many changes within one frame interval reach the window system
// once, and the latest state is presented as soon as the loop goes idle.
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <chrono>
#include <thread>

namespace {

// A headless backend that counts presents and keeps the colour of the last presented frame's corner.
class TCountingBackend : public THeadlessBackend {
public:
    void Present(TForm*, const TBitmap& Frame) override {
        ++(*Presents);
        *Corner = Frame.Pixel(0, 0);
    }
    int* Presents;
    TColor* Corner;
};

class PresentPaceTest : public UiTest {
protected:
    void SetUp() override {
        auto Backend = std::make_unique<TCountingBackend>();
        Backend->Presents = &Presents;
        Backend->Corner = &Corner;
        Application->SetBackend(std::move(Backend));
    }
    int Presents = 0;
    TColor Corner = 0;
};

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

/*
 * Tests the fade logic, the colour sets and the style manager that gradient controls share,
 * without painting anything. TProbeControl stands in for a real control: it exposes the fade state
 * and counts image rebuilds and timer messages. A fade test puts the probe into a state with Start
 * and then sends ticks by hand or lets the application run for a set time. The colour tests watch
 * the rebuild counter to see which changes reach the control, and the manager tests check that
 * links between controls and managers stay correct on both sides when either one is destroyed.
 */
#include "controls/gradient/OrvRBColors.h"
#include "controls/gradient/OrvRBCustomControl.h"
#include "controls/gradient/OrvRBStyleManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A gradient control whose look is nothing but its levels, so the fade steps can be driven directly.
class TProbeControl : public TOrvRBCustomControl {
public:
    using TOrvRBCustomControl::TOrvRBCustomControl;

    // Counts the request and builds nothing, so a test can tell exactly how often a colour change
    // asked for new images.
    void UpdateImages() override { ++Rebuilds; }
    void BuildImages() override {}

    // Sets the levels and the mouse state directly, which lets a test begin in the middle of a
    // fade without replaying the pointer messages that lead there.
    void Start(int hover, int press, TOrvRBMouseState state, bool fadeIn) {
        FHoverLevel = hover;
        FPressLevel = press;
        FMouseState = state;
        // FadeInStep is overridden here, so its address is a pointer to a member of the probe and
        // needs the cast to the base type. FadeOutStep is inherited and converts by itself. The
        // call through the pointer is still virtual and reaches the override.
        FFadeStep = fadeIn ? static_cast<TFadeStep>(&TProbeControl::FadeInStep) : &TProbeControl::FadeOutStep;
        StartFade();
    }
    // Perform delivers the message at once, so a test counts ticks without any time passing.
    void Tick(unsigned id = FADE_TIMER_ID) { Perform(WM_TIMER, id); }
    std::pair<int, int> Levels() const { return {HoverLevel(), PressLevel()}; }

    int Rebuilds = 0;
    int TimerMessagesSeen = 0;
    // Makes one fade-in step throw, then resets itself.
    bool FailNextStep = false;

protected:
    void FadeInStep() override {
        // The exchange clears the flag before the throw, so the following tick runs normally.
        if (std::exchange(FailNextStep, false))
            throw std::runtime_error("step failed");
        TOrvRBCustomControl::FadeInStep();
    }
    // Counts before passing the message on, which shows whether the control's timer handling gets
    // this far even when the step has failed.
    void TimerFired(unsigned timerId) override {
        ++TimerMessagesSeen;
        TOrvRBCustomControl::TimerFired(timerId);
    }
};

class FadeTest : public ::testing::Test {
protected:
    TProbeControl control{nullptr};
};

TEST_F(FadeTest, ANewControlIsOpaqueTabStopAndAtRest) {
    EXPECT_TRUE(control.ControlStyle() & csOpaque);
    EXPECT_TRUE(control.ControlStyle() & csReplicatable);
    EXPECT_FALSE(control.ControlStyle() & csDoubleClicks);
    EXPECT_TRUE(control.DoubleBuffered());
    EXPECT_TRUE(control.TabStop());
    EXPECT_TRUE(control.TextShadow());
    EXPECT_TRUE(control.ShowCaption());
    EXPECT_EQ(control.Levels(), std::make_pair(0, 0));
    EXPECT_EQ(control.MouseState(), 0);
    EXPECT_FALSE(control.Fading());
    EXPECT_EQ(control.StyleManager(), nullptr);
}

TEST_F(FadeTest, HoverFadeInReachesHundredOnTheTenthTickAndStops) {
    control.Start(0, 0, msHot, true);
    // Ten steps of 10. The fade ends on the very tick that reaches 100, so Fading() is still true
    // before the tenth tick and false after it.
    for (int tick = 1; tick <= 10; ++tick) {
        EXPECT_TRUE(control.Fading()) << "before tick " << tick;
        control.Tick();
        EXPECT_EQ(control.Levels(), std::make_pair(tick * 10, 0)) << "tick " << tick;
    }
    EXPECT_FALSE(control.Fading());
}

TEST_F(FadeTest, PressFadeInStepsByTwentyFiveAndStopsOnTheTickAfterHundred) {
    control.Start(100, 0, msHot | msPressed, true);
    for (int expected : {25, 50, 75, 100}) {
        control.Tick();
        EXPECT_EQ(control.PressLevel(), expected);
        EXPECT_TRUE(control.Fading());
    }
    // Unlike hover, a press fade does not notice its end on the tick that reaches 100. It takes a
    // fifth tick, which leaves the level alone and stops the timer.
    control.Tick();
    EXPECT_EQ(control.PressLevel(), 100);
    EXPECT_FALSE(control.Fading());
}

TEST_F(FadeTest, FadeOutOfAPressDrivesHoverBelowZero) {
    control.Start(0, 100, 0, false);
    // The fade-out takes 10 off hover even when it is already at 0, and goes on until the press
    // level is gone too.
    const std::pair<int, int> expected[] = {{-10, 75}, {-20, 50}, {-30, 25}};
    for (const auto& levels : expected) {
        control.Tick();
        EXPECT_EQ(control.Levels(), levels);
    }
    EXPECT_TRUE(control.Fading());
    control.Tick();
    // The fourth tick would give -40 and 0. Both levels are set to 0 instead, so a finished fade
    // leaves no negative rest behind.
    EXPECT_EQ(control.Levels(), std::make_pair(0, 0));
    EXPECT_FALSE(control.Fading());
}

TEST_F(FadeTest, FadeInAfterAnInterruptedFadeOutClimbsFromBelowZero) {
    control.Start(0, 100, 0, false);
    for (int i = 0; i < 3; ++i)
        control.Tick();
    // Takes over the levels -30 and 25 as they are. The first tick then raises hover to -20 and
    // removes the last 25 of the press.
    control.Start(control.HoverLevel(), control.PressLevel(), msHot, true);
    control.Tick();
    EXPECT_EQ(control.Levels(), std::make_pair(-20, 0));
    // Counts the tick already made above. The limit of 100 in the loop keeps a fade that never
    // ends from hanging the test run.
    int ticks = 1;
    while (control.Fading() && ticks < 100) {
        control.Tick();
        ++ticks;
    }
    EXPECT_EQ(control.Levels(), std::make_pair(100, 0));
    EXPECT_EQ(ticks, 13); // -30 to 100 in steps of 10
}

TEST_F(FadeTest, HotWithoutPressFadesAPressOutWhileHoverRises) {
    // Ticks move both levels at once: hover from 40 by 10 up, press from 50 by 25 down.
    control.Start(40, 50, msHot, true);
    control.Tick();
    EXPECT_EQ(control.Levels(), std::make_pair(50, 25));
    control.Tick();
    EXPECT_EQ(control.Levels(), std::make_pair(60, 0));
}

TEST_F(FadeTest, EveryTimerMessageRunsTheStepAndReachesThePlatform) {
    control.Start(0, 0, msHot, true);
    // The step is not tied to the timer id: 7 raises hover by 10 just as the default id does.
    control.Tick(7);
    EXPECT_EQ(control.HoverLevel(), 10);
    EXPECT_EQ(control.TimerMessagesSeen, 1);
}

TEST_F(FadeTest, AFailingStepIsDroppedAndTheTimerKeepsRunning) {
    control.Start(0, 0, msHot, true);
    control.FailNextStep = true;
    // The exception must not leave the message handler. The level keeps its value, the timer stays
    // on and the message still reaches TimerFired, so the fade resumes with the next tick.
    EXPECT_NO_THROW(control.Tick());
    EXPECT_EQ(control.HoverLevel(), 0);
    EXPECT_TRUE(control.Fading());
    EXPECT_EQ(control.TimerMessagesSeen, 1);
    control.Tick();
    EXPECT_EQ(control.HoverLevel(), 10);
}

// Start has not been called, so no step function is set. A timer message has to be harmless in
// that state.
TEST_F(FadeTest, NoStepChosenMeansTimerMessagesChangeNothing) {
    control.Tick();
    EXPECT_EQ(control.Levels(), std::make_pair(0, 0));
}

// The loop's clock in headless runs moves only while it waits, so tick counts over a span are exact.
TEST_F(FadeTest, TheTimerRunsAtTheIntervalOfTheFadeSpeed) {
    const struct {
        TFadeSpeed speed;
        unsigned interval;
    } cases[] = {{fsSlow, 40}, {fsMedium, 20}, {fsFast, 12}, {fsVeryFast, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(FadeIntervals[c.speed], c.interval);
        control.SetFadeSpeed(c.speed);
        // Comes after SetFadeSpeed so that the timer starts with the new interval, and puts hover
        // back to 0 after the previous round.
        control.Start(0, 0, msHot, true);
        // Three and a half intervals allow exactly three ticks, with half an interval to spare on
        // either side. At 12 ms the wait is 42 ms, with ticks at 12, 24 and 36.
        Application->RunFor(c.interval * 3 + c.interval / 2);
        EXPECT_EQ(control.HoverLevel(), 30) << "speed " << int(c.speed);
        // Now 13.5 intervals have passed in total, more than the ten ticks needed, so the level
        // also has to stop at 100 and not run past it.
        Application->RunFor(c.interval * 10);
        EXPECT_EQ(control.HoverLevel(), 100) << "speed " << int(c.speed);
        EXPECT_FALSE(control.Fading());
    }
}

TEST_F(FadeTest, EnterAndLeaveRaiseTheirEvents) {
    std::vector<std::string> events;
    // A wrong sender is logged as a question mark, so the comparison at the end checks the sender
    // as well as the order.
    control.OnMouseEnter = [&](TObject* sender) { events.push_back(sender == &control ? "enter" : "?"); };
    control.OnMouseLeave = [&](TObject* sender) { events.push_back(sender == &control ? "leave" : "?"); };
    control.Perform(CM_MOUSEENTER);
    control.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

TEST(ColorSetTest, Defaults) {
    TOrvRBControlColors colors(nullptr);
    EXPECT_EQ(colors.DefaultFrom(), clWhite);
    EXPECT_EQ(colors.DefaultTo(), 13745839u);
    EXPECT_EQ(colors.OverFrom(), clWhite);
    EXPECT_EQ(colors.OverTo(), 12489846u);
    EXPECT_EQ(colors.ClickedFrom(), 13029334u);
    EXPECT_EQ(colors.ClickedTo(), 15463415u);
    EXPECT_EQ(colors.HotTrack(), clBlue);
    EXPECT_EQ(colors.BorderColor(), clGray);
    EXPECT_EQ(colors.TextShadow(), clWhite);

    TOrvRBSplitterColors splitter(nullptr);
    EXPECT_EQ(splitter.DefaultFrom(), clBtnFace);
    EXPECT_EQ(splitter.DefaultTo(), clBtnFace);
    EXPECT_EQ(splitter.OverFrom(), 0xFFFFFFu);
    // The same colour as 12489846 above, so both kinds of set share their hover gradient.
    EXPECT_EQ(splitter.OverTo(), 0xBE9476u);
}

TEST(ColorSetTest, OnlyBakedInColoursRebuildTheImagesAndOnlyWhenChanged) {
    TProbeControl control(nullptr);
    TOrvRBControlColors colors(&control);
    using TSetter = void (TOrvRBControlColors::*)(TColor);
    const struct {
        const char* name;
        TSetter setter;
        bool rebuilds;
    } cases[] = {
        {"DefaultFrom", &TOrvRBControlColors::SetDefaultFrom, true},
        {"DefaultTo", &TOrvRBControlColors::SetDefaultTo, true},
        {"OverFrom", &TOrvRBControlColors::SetOverFrom, true},
        {"OverTo", &TOrvRBControlColors::SetOverTo, true},
        {"ClickedFrom", &TOrvRBControlColors::SetClickedFrom, true},
        {"ClickedTo", &TOrvRBControlColors::SetClickedTo, true},
        {"BorderColor", &TOrvRBControlColors::SetBorderColor, true},
        {"HotTrack", &TOrvRBControlColors::SetHotTrack, false},
        {"TextShadow", &TOrvRBControlColors::SetTextShadow, false},
    };
    for (const auto& c : cases) {
        // Each case starts from zero. The first call changes the colour and may rebuild once; the
        // second sets the same value and must leave the count as it is.
        control.Rebuilds = 0;
        (colors.*c.setter)(0x010203);
        EXPECT_EQ(control.Rebuilds, c.rebuilds ? 1 : 0) << c.name;
        (colors.*c.setter)(0x010203);
        EXPECT_EQ(control.Rebuilds, c.rebuilds ? 1 : 0) << c.name << " set again";
    }
}

TEST(ColorSetTest, AssignCopiesWithoutRebuilding) {
    TProbeControl source(nullptr), dest(nullptr);
    TOrvRBControlColors from(&source), to(&dest);
    // Nine different values, so a colour copied into the wrong field shows up. These setters do
    // rebuild, but on the source control, whose counter is not checked.
    from.SetDefaultFrom(1);
    from.SetDefaultTo(2);
    from.SetOverFrom(3);
    from.SetOverTo(4);
    from.SetClickedFrom(5);
    from.SetClickedTo(6);
    from.SetHotTrack(7);
    from.SetBorderColor(8);
    from.SetTextShadow(9);
    to.Assign(&from);
    // Assign does not ask the owner for new images, unlike the single setters.
    EXPECT_EQ(dest.Rebuilds, 0);
    const TColor copied[] = {to.DefaultFrom(), to.DefaultTo(),   to.OverFrom(),
                             to.OverTo(),      to.ClickedFrom(), to.ClickedTo(),
                             to.HotTrack(),    to.BorderColor(), to.TextShadow()};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copied[i], TColor(i + 1)) << "colour " << i;

    // Between a button set and a splitter set only the four common colours travel.
    TOrvRBSplitterColors splitter(nullptr);
    splitter.Assign(&from);
    EXPECT_EQ(splitter.DefaultFrom(), 1u);
    EXPECT_EQ(splitter.OverTo(), 4u);
    TOrvRBControlColors fresh(nullptr);
    fresh.Assign(&splitter);
    EXPECT_EQ(fresh.OverTo(), 4u);
    // Still the default and not 5: the splitter set in between has no clicked colours to hand on.
    EXPECT_EQ(fresh.ClickedFrom(), 13029334u);
}

TEST(ColorSetTest, AssigningToAnUnrelatedClassRaisesTheAssignmentError) {
    TOrvRBControlColors colors(nullptr);
    TOrvRBStyleManager manager(nullptr);
    // Refused in both directions, so neither class silently accepts the other's properties.
    EXPECT_THROW(manager.Assign(&colors), EConvertError);
    EXPECT_THROW(colors.Assign(&manager), EConvertError);
}

// Two managers and two probes under one form. The form owns them, so freeing it in TearDown also
// frees whatever a test has left alive.
class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        manager = new TOrvRBStyleManager(form);
        other = new TOrvRBStyleManager(form);
        // A reference to the pointer, so that the new control is stored in the array and not in a
        // loop copy.
        for (auto*& control : controls) {
            control = new TProbeControl(form);
            control->SetParent(form);
        }
    }
    void TearDown() override { form->Free(); }

    TForm* form = nullptr;
    TOrvRBStyleManager* manager = nullptr;
    TOrvRBStyleManager* other = nullptr;
    TProbeControl* controls[2] = {};
};

TEST_F(StyleManagerTest, Defaults) {
    EXPECT_FALSE(manager->HotTrack());
    EXPECT_TRUE(manager->GradientBorder());
    EXPECT_TRUE(manager->TextShadow());
    EXPECT_EQ(manager->CheckColor(), clGreen);
    EXPECT_EQ(manager->FadeSpeed(), fsMedium);
    EXPECT_EQ(manager->PanelColor(), 14933983u);
    EXPECT_EQ(manager->BorderColor(), clGray);
    // The manager's colour set has no control behind it, so there is nothing to rebuild when one
    // of its colours changes.
    EXPECT_EQ(manager->Colors().Owner(), nullptr);
    EXPECT_EQ(manager->SplitterColors().DefaultFrom(), clBtnFace);
    EXPECT_TRUE(manager->Font().SameAs(TFont()));
}

TEST_F(StyleManagerTest, LinkingRegistersOnceAndUnlinkingUnregisters) {
    controls[0]->SetStyleManager(manager);
    controls[0]->SetStyleManager(manager);
    // The list holds a control once, even after linking it twice and registering it directly on
    // top of that.
    manager->RegisterControl(controls[0]);
    EXPECT_EQ(manager->RegisteredControls(), std::vector<TOrvRBCustomControl*>{controls[0]});
    controls[0]->SetStyleManager(other);
    EXPECT_TRUE(manager->RegisteredControls().empty());
    EXPECT_EQ(other->RegisteredControls().size(), 1u);
    controls[0]->SetStyleManager(nullptr);
    EXPECT_TRUE(other->RegisteredControls().empty());
}

TEST_F(StyleManagerTest, RemovingAnyManagerUnlinksEveryControlOfTheForm) {
    controls[0]->SetStyleManager(manager);
    controls[1]->SetStyleManager(manager);
    // No control is linked to this manager, yet its removal from the form clears the links to the
    // other one as well. Both controls have to be linked again afterwards.
    other->Free();
    EXPECT_EQ(controls[0]->StyleManager(), nullptr);
    EXPECT_EQ(controls[1]->StyleManager(), nullptr);
    EXPECT_TRUE(manager->RegisteredControls().empty())
        << "an unlinked control leaves the living manager's list";

    controls[0]->SetStyleManager(manager);
    manager->Free();
    EXPECT_EQ(controls[0]->StyleManager(), nullptr);
}

TEST_F(StyleManagerTest, ADestroyedControlLeavesTheList) {
    controls[0]->SetStyleManager(manager);
    controls[1]->SetStyleManager(manager);
    // An entry left behind would be a dangling pointer in the manager's list.
    controls[0]->Free();
    EXPECT_EQ(manager->RegisteredControls(), std::vector<TOrvRBCustomControl*>{controls[1]});
}

// Links across owners are kept valid in both directions.
TEST_F(StyleManagerTest, AManagerOfAnotherOwnerUnlinksOnDestruction) {
    // Has no owner, so the test must free it itself. The first half destroys the manager before
    // the control, the second half the control before the manager.
    auto* foreign = new TOrvRBStyleManager(nullptr);
    controls[0]->SetStyleManager(foreign);
    foreign->Free();
    EXPECT_EQ(controls[0]->StyleManager(), nullptr);

    foreign = new TOrvRBStyleManager(nullptr);
    controls[1]->SetStyleManager(foreign);
    controls[1]->Free();
    EXPECT_TRUE(foreign->RegisteredControls().empty());
    foreign->Free();
}

// Opens up Destroying, which marks the manager as being destroyed while the object remains usable,
// so its list can still be read.
class TDyingManager : public TOrvRBStyleManager {
public:
    using TOrvRBStyleManager::TOrvRBStyleManager;
    void StartDying() { Destroying(); }
};

TEST(StyleManagerUnlinkTest, UnregisteringWhileTheManagerIsDestroyedLeavesTheList) {
    TDyingManager manager(nullptr);
    TProbeControl control(nullptr);
    // Registers directly and not through SetStyleManager, so the control holds no link back to
    // this manager.
    manager.RegisterControl(&control);
    manager.StartDying();
    manager.UnregisterControl(&control);
    // Unregistering is ignored in this state. Erasing entries now would upset a loop that walks
    // the list during destruction.
    EXPECT_EQ(manager.RegisteredControls().size(), 1u);
}

TEST_F(StyleManagerTest, AssignCopiesTheWholeStyle) {
    // Each value set from here on differs from its default, so a property that Assign left out
    // would still show the default in the other manager.
    manager->Colors().SetOverTo(0x112233);
    manager->SplitterColors().SetDefaultFrom(0x445566);
    manager->SetHotTrack(true);
    manager->SetGradientBorder(false);
    manager->SetTextShadow(false);
    manager->SetCheckColor(clRed);
    manager->SetFadeSpeed(fsVeryFast);
    manager->SetPanelColor(clSilver);
    manager->SetBorderColor(clBlack);
    TFont font;
    font.SetName("Segoe UI");
    font.SetHeight(-15);
    manager->SetFont(font);
    other->Assign(manager);
    EXPECT_EQ(other->Colors().OverTo(), 0x112233u);
    EXPECT_EQ(other->SplitterColors().DefaultFrom(), 0x445566u);
    EXPECT_TRUE(other->HotTrack());
    EXPECT_FALSE(other->GradientBorder());
    EXPECT_FALSE(other->TextShadow());
    EXPECT_EQ(other->CheckColor(), clRed);
    EXPECT_EQ(other->FadeSpeed(), fsVeryFast);
    EXPECT_EQ(other->PanelColor(), clSilver);
    EXPECT_EQ(other->BorderColor(), clBlack);
    EXPECT_TRUE(other->Font().SameAs(font));
}

} // namespace

/*
 * Drives a page list and its pages through loading, switching, vetoes, moving, removal, hiding and
 * destruction, and checks both the resulting state and the exact sequence of events. Most tests
 * share a fixture that builds four pages on a form and connects handlers writing to one log; a
 * test performs an action and then compares the log, the active page and the set of visible pages.
 * The teardown and loading tests build their own objects, since they depend on creation order or
 * on handlers being connected before loading begins. The painting tests render a single small page
 * and read individual pixels, some at its edges and some inside.
 */
#include "controls/layout/OrvPageList.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Panel.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A focusable stand-in for an edit box.
class TFocusBox : public TCustomControl {
public:
    explicit TFocusBox(TComponent* AOwner) : TCustomControl(AOwner) {
        SetTabStop(true);
        // Lies inside the 300 x 200 list when parented to a page; the test that needs a box
        // outside the list moves it to 350.
        SetBounds(10, 10, 40, 20);
    }
};

// A list of four pages P0..P3 on a form, loaded the way a form description loads it, so P0 is active.
// Every OnChanging, OnChange, OnShow and OnHide is logged.
class PageListTest : public FormFixture {
protected:
    // Also called by hand between the rounds of the removal test, so it must reset whatever
    // outlives a round: the page pointers, the refused index and the log.
    void SetUp() override {
        FormFixture::SetUp();
        P.clear();
        // No page has index -1, and out-of-range targets never reach OnChanging, so nothing is
        // refused until a test sets another value.
        Refused = -1;
        FForm->BeginLoading();
        List = new TOrvPageList(FForm);
        List->SetName("List");
        List->SetParent(FForm);
        List->SetBounds(0, 0, 300, 200);
        for (int i = 0; i < 4; ++i) {
            auto* page = new TOrvStandardPage(FForm);
            page->SetName("P" + std::to_string(i));
            page->SetParent(List); // as a description is read: the page joins the list
            page->OnShow = [this](TObject* s) { Log.push_back("show " + Name(s)); };
            page->OnHide = [this](TObject* s) { Log.push_back("hide " + Name(s)); };
            P.push_back(page);
        }
        // P0 becomes active here. The list's own handlers are connected only afterwards and the
        // log is cleared last, so a test's log starts without anything that loading raised through
        // OnShow or OnHide.
        FForm->EndLoading();
        List->OnChanging = [this](TObject*, int index, bool& allow) {
            // Logged before the decision, so a refused switch still leaves its entry and shows
            // which index was asked for.
            Log.push_back("changing " + std::to_string(index));
            if (index == Refused)
                allow = false;
        };
        List->OnChange = [this](TObject*) { Log.push_back("change"); };
        Log.clear();
    }

    // The cast holds because the senders passed here are pages, which are components.
    static std::string Name(TObject* o) { return static_cast<TComponent*>(o)->Name(); }
    // Collects the names of all visible pages rather than checking one, so comparing the result
    // also catches an old page that was left visible beside the new one.
    std::vector<std::string> VisiblePages() const {
        std::vector<std::string> names;
        for (TOrvCustomPage* p : List->Pages())
            if (p->Visible())
                names.push_back(p->Name());
        return names;
    }
    // Gives the pages in list order by name, so a failed comparison prints a readable sequence
    // instead of pointers.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (TOrvCustomPage* p : List->Pages())
            names.push_back(p->Name());
        return names;
    }

    TOrvPageList* List = nullptr;
    // Kept in creation order: P[2] is the page named P2 wherever it has moved in the list, so an
    // index into P is not a page index. A freed page leaves its stale pointer here, and a test
    // must not use it again.
    std::vector<TOrvCustomPage*> P;
    std::vector<std::string> Log;
    // The page index for which OnChanging answers no. It is compared with the index at the time of
    // the switch, which differs from the number in the page's name once pages were moved or
    // removed.
    int Refused = -1;
};

using Strings = std::vector<std::string>;

TEST_F(PageListTest, LoadingActivatesTheFirstPage) {
    EXPECT_EQ(List->ActivePage(), P[0]);
    EXPECT_EQ(List->GetActivePageIndex(), 0);
    EXPECT_EQ(VisiblePages(), Strings{"P0"});
    EXPECT_EQ(Order(), (Strings{"P0", "P1", "P2", "P3"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(P[i]->PageList(), List);
        EXPECT_EQ(P[i]->Parent(), List);
        EXPECT_EQ(P[i]->PageIndex(), i);
    }
    EXPECT_EQ(P[0]->BoundsRect(), TRect(0, 0, 300, 200)) << "the shown page fills the list";
    // P3 was not shown during loading, so this proves that a page gets the list's size when it is
    // shown later, too.
    List->SetActivePage(P[3]);
    EXPECT_EQ(P[3]->BoundsRect(), TRect(0, 0, 300, 200));
}

TEST_F(PageListTest, SwitchingShowsTheNewPageAndReportsIt) {
    List->SetActivePage(P[2]);
    EXPECT_EQ(List->GetActivePageIndex(), 2);
    EXPECT_EQ(VisiblePages(), Strings{"P2"});
    // The order is part of the contract: the question comes first, the old page hides before the
    // new one shows, and OnChange comes last, when both pages are done.
    EXPECT_EQ(Log, (Strings{"changing 2", "hide P0", "show P2", "change"}));

    Log.clear();
    List->SetActivePage(P[2]);
    EXPECT_EQ(Log, Strings{"changing 2"}) << "the active page again asks, but reports nothing";
}

TEST_F(PageListTest, AVetoKeepsThePageAndRaisesNoChange) {
    List->SetActivePage(P[2]);
    Log.clear();
    Refused = 3;
    List->SetActivePage(P[3]);
    EXPECT_EQ(List->ActivePage(), P[2]);
    EXPECT_EQ(VisiblePages(), Strings{"P2"});
    // The missing hide and show entries matter as well: the old page was not hidden and then
    // brought back.
    EXPECT_EQ(Log, Strings{"changing 3"}) << "OnChanging gets the index of the page to be shown";
}

TEST_F(PageListTest, RefusedTargetsChangeNothing) {
    TOrvPageList other(nullptr);
    TOrvStandardPage stranger(nullptr);
    // The page belongs to another list, so it is a real page but no valid target for this one.
    stranger.SetPageList(&other);
    List->SetActivePage(&stranger);
    List->SetActivePage(nullptr);
    List->SetActivePageIndex(-1);
    // Four pages have the indexes 0 to 3, so 4 is the first one past the end.
    List->SetActivePageIndex(4);
    EXPECT_EQ(List->ActivePage(), P[0]);
    EXPECT_EQ(VisiblePages(), Strings{"P0"});
    EXPECT_EQ(Log, Strings{}) << "out-of-range indexes are refused before OnChanging";
    // A list destroys the pages it still parents, which must not happen to an object on the stack,
    // so the page is taken out before the scope ends.
    stranger.SetPageList(nullptr);
}

TEST_F(PageListTest, OutOfRangeLookUps) {
    // Both ends are tried: one below the first index and one past the last. A failed look-up gives
    // null, and a caption asked for at such an index is empty.
    EXPECT_EQ(List->GetPage(-1), nullptr);
    EXPECT_EQ(List->GetPage(4), nullptr);
    EXPECT_EQ(List->GetPageCaption(9), "");
    List->SetPageCaption(9, "x"); // nothing to do
    List->SetPageCaption(1, "Second");
    EXPECT_EQ(List->GetPageCaption(1), "Second");
    List->DeletePage(7);
    EXPECT_EQ(List->GetPageCount(), 4);
}

TEST_F(PageListTest, SetPageIndexMovesWithinRangeOnly) {
    // An index past the end is ignored, not clamped. P3 is already last, so the order would look
    // the same after clamping here; the point is that neither call disturbs it.
    P[3]->SetPageIndex(4);
    P[3]->SetPageIndex(17);
    EXPECT_EQ(Order(), (Strings{"P0", "P1", "P2", "P3"}));
    // The index is the final position. P3 is taken out, leaving P0 P1 P2, and goes in at 1, which
    // gives P0 P3 P1 P2.
    P[3]->SetPageIndex(1);
    EXPECT_EQ(Order(), (Strings{"P0", "P3", "P1", "P2"}));
    P[0]->SetPageIndex(3);
    EXPECT_EQ(Order(), (Strings{"P3", "P1", "P2", "P0"}));
    // Same rule by index: taking out P3 leaves P1 P2 P0, and position 2 of that is just before P0.
    List->MovePage(0, 2);
    EXPECT_EQ(Order(), (Strings{"P1", "P2", "P3", "P0"}));
}

// Removal activates the page that followed the removed one, wrapping to the first.
TEST_F(PageListTest, RemovingPagesActivatesTheFollowingOne) {
    // The third row separates the rule from mere replacement of a lost page: P0 is active and
    // stays in the list, yet removing P2 makes P3 active.
    const struct {
        int active;
        int removed;
        const char* nowActive;
        const char* why;
    } cases[] = {
        {1, 1, "P2", "the active page at position 1 of four"},
        {3, 3, "P0", "the last page wraps to page 0"},
        {0, 2, "P3", "a page that is not active still moves the list to its follower"},
    };
    for (const auto& c : cases) {
        // Each row needs an untouched list of four, so the fixture is rebuilt by hand. The
        // framework's own TearDown then ends the last round.
        TearDown();
        SetUp();
        List->SetActivePageIndex(c.active);
        TOrvCustomPage* removed = P[c.removed];
        // Removal closes the gap, so the follower takes over the removed page's index: without P2
        // the list is P0 P1 P3 and index 2 is P3. Removing P3 leaves no index 3, hence the wrap to
        // 0.
        removed->SetPageList(nullptr);
        EXPECT_EQ(List->ActivePage()->Name(), c.nowActive) << c.why;
        EXPECT_EQ(List->GetPageCount(), 3) << c.why;
        EXPECT_EQ(removed->Parent(), nullptr) << c.why;
        EXPECT_FALSE(removed->Visible()) << c.why;
        EXPECT_EQ(VisiblePages(), Strings{c.nowActive}) << c.why;
        // Detached pages no longer go with the list, so the test frees this one itself.
        removed->Free();
    }
}

TEST_F(PageListTest, RemovalWithAVetoFallsBackToPageZeroSilently) {
    List->SetActivePageIndex(1);
    Refused = 1; // P2, the follower of P1, asked for at its new index
    Log.clear();
    // P2 slides from index 2 to 1 as P1 goes, which is why the veto at 1 hits it. The list must
    // still end with an active page, so it takes P0 without asking a second time.
    P[1]->Free();
    EXPECT_EQ(List->ActivePage(), P[0]);
    EXPECT_EQ(Log, Strings{"changing 1"}) << "the fallback raises nothing";
}

TEST_F(PageListTest, DestroyingTheOnlyPageLeavesNoActivePage) {
    // Freed from the end, so each page is the last one when it goes and the follower wraps to P0,
    // which therefore stays active throughout.
    for (int i = 3; i >= 1; --i)
        P[i]->Free();
    EXPECT_EQ(List->ActivePage(), P[0]);
    P[0]->Free();
    EXPECT_EQ(List->ActivePage(), nullptr);
    // With no pages left the index is -1, matching the null active page.
    EXPECT_EQ(List->GetActivePageIndex(), -1);
    EXPECT_EQ(List->GetPageCount(), 0);
}

TEST_F(PageListTest, SelectNextPageWraps) {
    // Starts at 2 to cover both an ordinary step, 2 to 3, and the wrap from 3 to 0.
    List->SetActivePageIndex(2);
    List->SelectNextPage();
    EXPECT_EQ(List->GetActivePageIndex(), 3);
    List->SelectNextPage();
    EXPECT_EQ(List->GetActivePageIndex(), 0);
}

TEST_F(PageListTest, HiddenPagesComeBackAtTheirIndex) {
    List->SetActivePageIndex(1);
    // HidePage returns the page on success and null when the page is not in this list. Hiding the
    // active page hands over to its follower just as removal does.
    EXPECT_EQ(List->HidePage(P[1]), P[1]);
    EXPECT_EQ(List->ActivePage(), P[2]);
    EXPECT_EQ(P[1]->PageList(), nullptr);
    EXPECT_EQ(P[1]->PageIndex(), 1) << "remembered";
    EXPECT_EQ(List->HiddenPages(), std::vector<TOrvCustomPage*>{P[1]});
    EXPECT_EQ(List->HidePage(P[1]), nullptr) << "no longer in the list";

    // An index of -1 means the remembered place, so P1 returns to index 1 between P0 and P2.
    EXPECT_EQ(List->ShowPage(P[1], -1), P[1]);
    EXPECT_EQ(Order(), (Strings{"P0", "P1", "P2", "P3"}));
    EXPECT_TRUE(List->HiddenPages().empty());
    EXPECT_EQ(List->ActivePage(), P[2]) << "shown again, but neither visible nor active";
    EXPECT_FALSE(P[1]->Visible());
    EXPECT_EQ(List->ShowPage(P[1], 0), nullptr) << "already in a list";

    List->HidePage(P[3]);
    // An explicit index wins over the remembered one: P3 was hidden at 3 and comes back at 0.
    List->ShowPage(P[3], 0);
    EXPECT_EQ(Order(), (Strings{"P3", "P0", "P1", "P2"}));
}

TEST_F(PageListTest, AHiddenPageDestroyedElsewhereIsForgotten) {
    List->HidePage(P[2]);
    // A hidden page has no list of its own any more, yet the list still holds a pointer to it.
    // That pointer must be dropped when the page dies, or HiddenPages would hand out a dangling
    // one.
    P[2]->Free();
    EXPECT_TRUE(List->HiddenPages().empty());
}

TEST_F(PageListTest, AddPageNamesAfterTheOwnersComponents) {
    List->AddPage("First");
    TOrvCustomPage* added = List->GetPage(4);
    ASSERT_NE(added, nullptr);
    // The name is the class name without its T plus the first free number. P0 to P3 do not use
    // that stem, so counting starts at 1.
    EXPECT_EQ(added->Name(), "OrvStandardPage1");
    EXPECT_EQ(added->Caption(), "First");
    EXPECT_EQ(added->Owner(), FForm);
    EXPECT_EQ(added->ClassName(), "TOrvStandardPage");

    // OrvStandardPage2 taken by some other component of the form.
    auto* squatter = new TPanel(FForm);
    // The panel is owned by the form but has no parent. Owning alone blocks the name, because
    // names must be unique among the owner's components and not just among the pages.
    squatter->SetName("OrvStandardPage2");
    List->AddPage("Third");
    EXPECT_EQ(List->GetPage(5)->Name(), "OrvStandardPage3");
}

TEST_F(PageListTest, ACustomListMakesCustomPages) {
    TOrvCustomPageList list(nullptr);
    list.AddPage("x");
    ASSERT_EQ(list.GetPageCount(), 1);
    // The list class decides which page class AddPage creates, and the generated name follows from
    // that class.
    EXPECT_EQ(list.GetPage(0)->ClassName(), "TOrvCustomPage");
    EXPECT_EQ(list.GetPage(0)->Name(), "OrvCustomPage1");
    list.DeletePage(0);
    EXPECT_EQ(list.GetPageCount(), 0);
}

TEST_F(PageListTest, PersistenceOrderPutsPagesFirst) {
    auto* extra = new TPanel(FForm);
    extra->SetName("Extra");
    extra->SetParent(List);
    extra->SendToBack();
    P[2]->SetPageIndex(0);
    // Parented to the list but not owned by the form, which is the root given to GetChildren, so
    // it must be missing from the result.
    auto* notOurs = new TPanel(nullptr);
    notOurs->SetParent(List);

    Strings written;
    List->GetChildren([&](TComponent* c) { written.push_back(c->Name()); }, FForm);
    // Pages are written in page order, not creation order, so P2 leads after its move. Pages join
    // a list in the order they are read, so this order is what restores their indexes.
    EXPECT_EQ(written, (Strings{"P2", "P0", "P1", "P3", "Extra"}));
    notOurs->Free();
}

TEST_F(PageListTest, PropagateEnableCopiesTheListsStateOnce) {
    auto* box = new TFocusBox(FForm);
    box->SetParent(P[1]);
    auto* inner = new TPanel(FForm);
    inner->SetParent(P[1]);
    auto* deep = new TFocusBox(FForm);
    deep->SetParent(inner);
    List->SetEnabled(false);
    EXPECT_TRUE(deep->Enabled()) << "nothing propagates before the switch";
    List->SetPropagateEnable(true);
    // P1 is not the active page and deep sits two levels below it, so the copy has to reach pages
    // that are not shown and children of children.
    for (TControl* c : std::initializer_list<TControl*>{P[0], P[1], box, inner, deep})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    List->SetEnabled(true);
    EXPECT_FALSE(deep->Enabled()) << "later changes of the list are not passed on";
}

TEST_F(PageListTest, FocusFollowsThePageSwitch) {
    auto* first = new TFocusBox(FForm);
    first->SetParent(P[0]);
    auto* second = new TFocusBox(FForm);
    second->SetParent(P[1]);
    Frame();
    first->SetFocus();
    ASSERT_EQ(FForm->ActiveControl(), first);
    // The focused box is on the page about to be hidden, so focus has to move to a control on the
    // new page.
    List->SetActivePage(P[1]);
    EXPECT_EQ(FForm->ActiveControl(), second);
}

TEST_F(PageListTest, FocusOutsideThePagesStaysWhereItIs) {
    auto* outside = new TFocusBox(FForm);
    outside->SetParent(FForm);
    outside->SetLeft(350);
    // Gives the new page a control that could take the focus; without it the test would pass even
    // if the switch always moved focus.
    auto* second = new TFocusBox(FForm);
    second->SetParent(P[1]);
    Frame();
    outside->SetFocus();
    List->SetActivePage(P[1]);
    EXPECT_EQ(FForm->ActiveControl(), outside);
}

// A design-time page editor works through the interface alone.
TEST_F(PageListTest, EditorInterface) {
    IPageListEditor& editor = *List;
    EXPECT_EQ(editor.GetPageCount(), 4);
    editor.AddPage("Extra");
    // The added page sits at index 4, behind the four originals, and is moved to the front so the
    // later calls at index 0 all refer to it.
    editor.MovePage(4, 0);
    EXPECT_EQ(editor.GetPageCaption(0), "Extra");
    editor.SetPageCaption(0, "Renamed");
    EXPECT_EQ(List->GetPage(0)->Caption(), "Renamed");
    // There are five pages by now, so 5 is one past the last index.
    EXPECT_FALSE(editor.CanChange(5));
    editor.SetActivePageIndex(0);
    EXPECT_EQ(List->ActivePage()->Name(), "OrvStandardPage1");
    editor.DeletePage(0);
    EXPECT_EQ(editor.GetPageCount(), 4);
    EXPECT_EQ(List->ActivePage(), P[0]) << "the follower of the deleted first page";
}

// Bringing a control into view activates its page, and the page holding a nested list too.
TEST_F(PageListTest, ShowControlActivatesThePageOnTheWay) {
    auto* inner = new TOrvPageList(FForm);
    inner->SetParent(P[2]);
    auto* a = new TOrvStandardPage(FForm);
    auto* b = new TOrvStandardPage(FForm);
    a->SetPageList(inner);
    b->SetPageList(inner);
    inner->SetActivePage(a);
    // The outer list still has P0 active, so one call must switch both lists: the inner to b, then
    // the outer to the page that holds the inner one.
    inner->ShowControl(b);
    EXPECT_EQ(inner->ActivePage(), b);
    EXPECT_EQ(List->ActivePage(), P[2]);
}

TEST_F(PageListTest, DumpReportsTheActivePage) {
    TDumpKeys keys;
    List->SetActivePage(P[3]);
    List->DumpKeys(keys);
    // Looks only for this fragment, so the dump may contain other keys in any order.
    EXPECT_NE(keys.Joined().find("page=P3"), std::string::npos) << keys.Joined();
}

// Freeing a form runs no page-switch handler, whichever was made first, the pages or their list: by then
// the form's OnDestroy has run and the handlers' controls are half gone.
TEST(PageListTeardown, FreeingTheFormOrTheListRaisesNoPageEvents) {
    // Names the object whose freeing starts the teardown.
    enum class TFreed { Form, List, ListsPanel };
    const struct {
        bool pagesFirst;
        TFreed freed;
        const char* why;
    } cases[] = {
        {true, TFreed::Form, "pages made before the list, as a form reader makes them"},
        {false, TFreed::Form, "list made first"},
        {true, TFreed::List, "only the list goes"},
        {true, TFreed::ListsPanel, "the list goes with the panel it sits on"},
    };
    for (const auto& c : cases) {
        Strings log;
        auto* form = new TForm(nullptr);
        form->OnDestroy = [&](TObject*) { log.push_back("destroy"); };
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        std::vector<TOrvStandardPage*> pages;
        auto makePages = [&] {
            for (int i = 0; i < 3; ++i)
                pages.push_back(new TOrvStandardPage(form));
        };
        // Only the moment of creation differs. The form owns the pages either way, and they join
        // the list in the loop below.
        if (c.pagesFirst)
            makePages();
        auto* list = new TOrvPageList(form);
        list->SetParent(panel);
        if (!c.pagesFirst)
            makePages();
        for (TOrvStandardPage* page : pages) {
            page->SetPageList(list);
            page->OnShow = [&](TObject*) { log.push_back("show"); };
            page->OnHide = [&](TObject*) { log.push_back("hide"); };
        }
        // The middle page is active, so it has neighbours on both sides to which a removal during
        // teardown could switch and so raise events.
        list->SetActivePage(pages[1]);
        list->OnChanging = [&](TObject*, int, bool&) { log.push_back("changing"); };
        list->OnChange = [&](TObject*) { log.push_back("change"); };
        // OnShow and OnHide were connected before the switch above, so its entries have to go
        // before the teardown is observed.
        log.clear();

        switch (c.freed) {
        case TFreed::Form:
            form->Free();
            EXPECT_EQ(log, Strings{"destroy"}) << c.why;
            // Continues the loop over the cases, not the switch: the form is gone and the checks
            // below would touch it.
            continue;
        case TFreed::List:
            list->Free();
            break;
        case TFreed::ListsPanel:
            panel->Free();
            break;
        }
        // The pages went with the list, their parent.
        EXPECT_TRUE(log.empty()) << c.why;
        // The form owns the panel, the list and three pages. Freeing the list leaves only the
        // panel; freeing the panel takes the list and its pages along and leaves nothing.
        EXPECT_EQ(form->ComponentCount(), c.freed == TFreed::List ? 1 : 0) << c.why;
        // OnDestroy writes to the log once more here, after the last check on it.
        form->Free();
    }
}

TEST(PageListLoading, SwitchesWhileLoadingAreSilent) {
    TOrvPageList list(nullptr);
    TOrvStandardPage a(nullptr), b(nullptr);
    a.SetName("A");
    b.SetName("B");
    Strings log;
    list.OnChanging = [&](TObject*, int i, bool&) { log.push_back("changing " + std::to_string(i)); };
    list.OnChange = [&](TObject*) { log.push_back("change"); };
    // Unlike in the fixture, the handlers are connected before loading starts, so an event raised
    // during loading would be seen.
    list.BeginLoading();
    a.SetPageList(&list);
    b.SetPageList(&list);
    list.SetActivePage(&b);
    EXPECT_EQ(list.ActivePage(), &b);
    EXPECT_TRUE(log.empty());
    list.EndLoading();
    EXPECT_EQ(list.ActivePage(), &b) << "an active page set while loading stays";
    EXPECT_TRUE(log.empty());
    // The log was declared last and is destroyed first. Taking the pages out now means that events
    // raised by their removal still find it alive.
    b.SetPageList(nullptr);
    a.SetPageList(nullptr);
}

TEST(PageListLoading, EndOfLoadingActivatesPageZeroWithEvents) {
    TOrvPageList list(nullptr);
    TOrvStandardPage a(nullptr);
    Strings log;
    list.OnChanging = [&](TObject*, int i, bool&) { log.push_back("changing " + std::to_string(i)); };
    list.OnChange = [&](TObject*) { log.push_back("change"); };
    list.BeginLoading();
    a.SetPageList(&list);
    // No page was activated while loading, so the list picks page 0 itself, and by then it is no
    // longer silent.
    list.EndLoading();
    EXPECT_EQ(list.ActivePage(), &a);
    EXPECT_EQ(log, (Strings{"changing 0", "change"}));
    a.SetPageList(nullptr);
}

// Painting a page: border lines and the paint hooks.
class PagePaintTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        List = new TOrvPageList(FForm);
        List->SetParent(FForm);
        // The active page fills the list, so page pixels run from 0 to 39 across and 0 to 29 down.
        List->SetBounds(10, 10, 40, 30);
        Page = new TOrvStandardPage(FForm);
        Page->SetPageList(List);
        Page->SetColor(clWhite);
        Page->SetBorderLinesColor(clRed);
        List->SetActivePage(Page);
    }
    TOrvPageList* List = nullptr;
    TOrvStandardPage* Page = nullptr;
};

TEST_F(PagePaintTest, BorderLinesRunAlongTheEdges) {
    const struct {
        OrvLayout::TBorderLines lines;
        // Both ends of the edge are sampled, to show that the line reaches the corners; the dark
        // point is a corner the line does not touch.
        TPoint lit[2];
        TPoint dark;
    } cases[] = {
        {{OrvLayout::blTop}, {{0, 0}, {39, 0}}, {0, 29}},
        {{OrvLayout::blBottom}, {{0, 29}, {39, 29}}, {0, 0}},
        {{OrvLayout::blLeft}, {{0, 0}, {0, 29}}, {39, 0}},
        {{OrvLayout::blRight}, {{39, 0}, {39, 29}}, {0, 0}},
    };
    for (const auto& c : cases) {
        Page->SetBorderLines(c.lines);
        const TBitmap shot = Shot(*Page);
        for (TPoint p : c.lit)
            EXPECT_EQ(Rgb(shot.Pixel(p.X, p.Y)), Rgb(clRed))
                << "lines " << int(c.lines.Bits()) << " at " << p.X << "," << p.Y;
        EXPECT_EQ(Rgb(shot.Pixel(c.dark.X, c.dark.Y)), Rgb(clWhite)) << "lines " << int(c.lines.Bits());
        EXPECT_EQ(Rgb(shot.Pixel(20, 15)), Rgb(clWhite));
    }
}

TEST_F(PagePaintTest, AlignedChildrenStayInsideTheLines) {
    auto* child = new TPanel(FForm);
    child->SetParent(Page);
    child->SetAlign(alClient);
    Page->SetBorderLines(OrvLayout::TBorderLines::All());
    EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 39, 29));
    // Changing the lines realigns the child without a resize. The right and bottom edges go back
    // to 40 and 30 because only sides with a line take a pixel.
    Page->SetBorderLines({OrvLayout::blTop, OrvLayout::blLeft});
    EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 40, 30));
}

TEST_F(PagePaintTest, BeforePaintCanSkipTheDefaultDrawing) {
    Strings log;
    Page->SetBorderLines(OrvLayout::TBorderLines::All());
    Page->OnBeforePaint = [&](TObject*, TCanvas&, const TRect& r, bool& defaultDraw) {
        log.push_back("before " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()));
        defaultDraw = false;
    };
    Page->OnPaint = [&](TObject*, TCanvas&, const TRect&) { log.push_back("paint"); };
    Page->OnAfterPaint = [&](TObject*, TCanvas& canvas, const TRect&) {
        log.push_back("after");
        canvas.SetPixels(5, 5, clBlue);
    };
    Page->Invalidate();
    const TBitmap shot = Shot(*Page);
    // Refusing the default drawing skips OnPaint along with the border lines, but OnAfterPaint
    // still runs. The rectangle is the whole page, lines included.
    EXPECT_EQ(log, (Strings{"before 40x30", "after"}));
    EXPECT_EQ(Rgb(shot.Pixel(0, 0)), Rgb(clWhite)) << "no border line";
    EXPECT_EQ(Rgb(shot.Pixel(5, 5)), Rgb(clBlue)) << "drawn by OnAfterPaint";

    log.clear();
    Page->OnBeforePaint = nullptr;
    Page->Invalidate();
    EXPECT_EQ(Rgb(Shot(*Page).Pixel(0, 0)), Rgb(clRed));
    EXPECT_EQ(log, (Strings{"paint", "after"}));
}

TEST_F(PagePaintTest, DesignModeOutlinesAnEmptyListAndThePages) {
    TOrvPageList* empty = new TOrvPageList(FForm);
    empty->SetParent(FForm);
    empty->SetBounds(100, 10, 30, 20);
    FForm->SetDesigning(true);
    List->Invalidate();
    Page->Invalidate();
    // The frame is in form coordinates, so the two corners looked at are those of the empty list
    // at (100, 10) and of the page at (10, 10).
    const TBitmap& frame = Frame();
    EXPECT_EQ(Rgb(frame.Pixel(100, 10)), Rgb(clBlack)) << "dotted outline of the empty list starts lit";
    EXPECT_EQ(Rgb(frame.Pixel(10, 10)), Rgb(clBlack)) << "dotted outline of the page";
    EXPECT_TRUE(empty->DesignHitTest({5, 5}) == false) << "no active page to pass the click to";
    EXPECT_TRUE(List->DesignHitTest({5, 5}));
    FForm->SetDesigning(false);
    EXPECT_FALSE(List->DesignHitTest({5, 5}));
}

} // namespace

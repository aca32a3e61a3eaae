/*
 * Checks how components own, name, notify and load one another. TProbe appends a line to the
 * shared Events list when it is destroyed, loses its link or finishes loading, and the tests
 * compare those lines and their order. Children are made with new and handed to an owner, which
 * deletes them, so a test frees just the root, or lets a root on the stack go out of scope, unless
 * it frees a child on purpose.
 */
#include "platform/ui/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all tests here and never emptied by itself. Probes owned by a component on the stack
// still add "destroy" lines after a test's last check, so a test that reads the list has to clear
// it first.
std::vector<std::string> Events;

class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner, std::string tag = "") : TComponent(owner), FTagText(std::move(tag)) {}
    // This body runs before the TComponent destructor, so a probe writes its own line before the
    // components it owns write theirs.
    ~TProbe() override { Events.push_back("destroy " + FTagText); }
    // A plain pointer that owns nothing. Notification must clear it when the target goes, or it
    // would dangle.
    TComponent* Link = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Link) {
            // The dying component is still whole: its class can be told.
            Events.push_back(FTagText + " lost link to a " + AComponent->ClassName());
            // Once cleared, a repeated notice for the same component no longer matches, so a lost
            // link is logged once.
            Link = nullptr;
        }
    }
    void Loaded() override {
        TComponent::Loaded();
        Events.push_back("loaded " + FTagText);
    }

private:
    std::string FTagText;
};

// Adds nothing but a class of its own: its name in the log proves that the notice came before this
// derived part was torn down.
class TSpecialProbe : public TProbe {
public:
    using TProbe::TProbe;
};

TEST(ComponentTest, OwnerDestroysItsComponentsLastCreatedFirst) {
    Events.clear();
    auto* owner = new TProbe(nullptr, "owner");
    new TProbe(owner, "a");
    new TProbe(owner, "b");
    EXPECT_EQ(owner->ComponentCount(), 2);
    owner->Free();
    // The owner's line comes first because its destructor body runs before its components are
    // deleted; "b", created last, then goes before "a".
    EXPECT_EQ(Events, (std::vector<std::string>{"destroy owner", "destroy b", "destroy a"}));
}

TEST(ComponentTest, FindComponentIgnoresCaseAndNamesMustBeUnique) {
    TComponent owner(nullptr);
    auto* a = new TProbe(&owner);
    a->SetName("NextButton");
    EXPECT_EQ(owner.FindComponent("nextbutton"), a);
    EXPECT_EQ(owner.FindComponent("Missing"), nullptr);
    auto* b = new TProbe(&owner);
    // Each refused name leaves the old one in place, so after three failures the name is still
    // empty.
    EXPECT_THROW(b->SetName("NEXTBUTTON"), EComponentError);
    EXPECT_THROW(b->SetName("1st"), EComponentError);
    EXPECT_THROW(b->SetName("has space"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    a->SetName("nextButton"); // a new spelling of its own name is fine
    EXPECT_EQ(a->Name(), "nextButton");
}

TEST(ComponentTest, RemovalNoticeReachesSiblingsWhileTheRemovedOneIsWhole) {
    Events.clear();
    TComponent form(nullptr);
    auto* manager = new TSpecialProbe(&form, "manager");
    auto* control1 = new TProbe(&form, "c1");
    auto* control2 = new TProbe(&form, "c2");
    control1->Link = manager;
    control2->Link = manager;
    manager->Free();
    EXPECT_EQ(control1->Link, nullptr);
    EXPECT_EQ(control2->Link, nullptr);
    // The notices take the first two places, ahead of the line the manager's own destructor
    // writes, and come in the order the siblings were created.
    EXPECT_EQ(Events[0], "c1 lost link to a TSpecialProbe");
    EXPECT_EQ(Events[1], "c2 lost link to a TSpecialProbe");
    EXPECT_EQ(form.ComponentCount(), 2);
}

TEST(ComponentTest, FreeNotificationLinksComponentsOfDifferentOwners) {
    Events.clear();
    TComponent formA(nullptr);
    TComponent formB(nullptr);
    auto* target = new TProbe(&formA, "target");
    auto* watcher = new TProbe(&formB, "watcher");
    watcher->Link = target;
    // The two have different owners, so the watcher is no sibling of the target and has to ask for
    // the notice.
    watcher->FreeNotification(target);
    target->Free();
    EXPECT_EQ(watcher->Link, nullptr);
    // The link undoes itself: destroying the watcher later touches nothing that is gone.
    watcher->Free();
}

TEST(ComponentTest, EndLoadingCallsLoadedOwnerFirstAndClearsTheFlag) {
    Events.clear();
    TProbe root(nullptr, "root");
    // Must come before the child is made: the child takes the loading flag from its owner on
    // creation.
    root.BeginLoading();
    auto* child = new TProbe(&root, "child");
    EXPECT_TRUE(child->IsLoading()); // created while its owner loads
    root.EndLoading();
    EXPECT_EQ(Events, (std::vector<std::string>{"loaded root", "loaded child"}));
    EXPECT_FALSE(root.IsLoading());
    EXPECT_FALSE(child->IsLoading());
}

TEST(ComponentTest, DesignModeReachesOwnedComponentsAndLaterOnes) {
    TComponent root(nullptr);
    auto* early = new TComponent(&root);
    root.SetDesigning(true);
    auto* late = new TComponent(&root);
    EXPECT_TRUE(early->IsDesigning());
    EXPECT_TRUE(late->IsDesigning());
    root.SetDesigning(false);
    EXPECT_FALSE(late->IsDesigning());
}

TEST(ComponentTest, DestroyingStateIsSetBeforeOwnedComponentsGo) {
    struct TWatch : TComponent {
        using TComponent::TComponent;
        bool* SawDestroying = nullptr;
        // Runs while the owner is being freed. Both conditions must hold by then: the component is
        // already detached from its owner and already marked as being destroyed. The result goes
        // through a pointer because the object is gone when the test checks it.
        ~TWatch() override {
            if (SawDestroying)
                *SawDestroying = Owner() == nullptr && IsDestroying();
        }
    };
    bool saw = false;
    auto* owner = new TComponent(nullptr);
    auto* watch = new TWatch(owner);
    watch->SawDestroying = &saw;
    owner->Free();
    EXPECT_TRUE(saw);
}

TEST(ComponentTest, PersistentAssignWithoutSupportRaisesTheStandardError) {
    TPersistent a;
    TPersistent b;
    try {
        a.Assign(&b);
        // FAIL leaves the test function, so it is reached only when Assign returned normally. The
        // error is caught by hand because its text is checked, not just its type.
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TPersistent to a TPersistent");
    }
}

} // namespace

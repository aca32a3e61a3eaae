/*
 * Keeps the ownership tree of components: naming, state flags, loading and orderly destruction. An
 * owner holds raw pointers in FComponents and frees what is left there when it dies. Links across
 * owners are kept in FFreeNotifies on both sides, so whichever end dies first can tell the other.
 * Removal notices go out before memory is released, and each owner passes notices down to the
 * components it owns.
 */
#include "platform/ui/Component.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for negative char values, which bytes
               // above 127 can give.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts a letter or underscore followed by letters, digits or underscores: "Edit1" passes,
// "1Edit" and the empty string do not.
bool IsValidIdent(const std::string& name) {
    if (name.empty())
        return false;
    auto first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == '_';
    });
}

} // namespace

TComponent::TComponent(TComponent* AOwner) {
    // Runs while just the TComponent part of the new object exists, so virtual calls made on it
    // during insertion reach this class's versions and not a derived override.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Reached by plain delete: the notices go out now, with only this class's part left.
    SendRemovalNotices();
    DestroyComponents();
}

// The destructor calls SendRemovalNotices again, but FNoticesSent makes that second call return at
// once.
void TComponent::Free() {
    SendRemovalNotices();
    delete this;
}

void TComponent::SendRemovalNotices() {
    if (FNoticesSent)
        return;
    FNoticesSent = true;
    Destroying();
    std::vector<TComponent*> partners;
    // The list is moved out first, since receivers may edit FFreeNotifies while the loop runs.
    partners.swap(FFreeNotifies);
    for (TComponent* partner : partners) {
        auto& theirs = partner->FFreeNotifies;
        // The partner's back link goes before it is told, so it keeps no pointer to this object
        // even if its Notification override does not call the base.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        partner->Notification(this, opRemove);
    }
    // Tells the owner and, through it, the siblings, then takes this component out of the list and
    // clears FOwner.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    // An owned component is marked here with its owner and calls Destroying again when it is freed
    // itself; this check ends the repeat, and would also stop a second walk down the tree.
    if (IsDestroying())
        return;
    FComponentState |= csDestroying;
    for (TComponent* component : FComponents)
        component->Destroying();
}

int TComponent::ComponentIndex() const {
    if (!FOwner)
        return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        throw EComponentError("Invalid component insertion");
    // A component has one owner at a time, so it leaves the old list before it joins the new one.
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    // Checked before the insertion, so a name clash throws without the component entering this
    // list.
    ValidateRename(AComponent, std::string(), AComponent->FName);
    Insert(AComponent);
    // A component added to an owner that is loading or in design mode takes on the same state.
    if (IsLoading())
        AComponent->FComponentState |= csLoading;
    if (IsDesigning())
        AComponent->SetDesigning(true);
    // The newcomer is already in the list, so it receives its own insert notice too.
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // A component of another owner is left alone.
    if (!AComponent || AComponent->FOwner != this)
        return;
    // Sent before the unlinking, so receivers still see the component with its owner and in the
    // list.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Free ends in RemoveComponent, which shortens the list; that is what moves this loop on.
    // Going from the back destroys the newest first.
    while (!FComponents.empty())
        FComponents.back()->Free();
}

void TComponent::SetName(const std::string& value) {
    if (value == FName)
        return;
    if (!value.empty() && !IsValidIdent(value))
        throw EComponentError("\"" + value + "\" is not a valid component name");
    // The owner checks for duplicates among its components. Without an owner the null argument
    // makes ValidateRename return at once, so any valid identifier will do.
    if (FOwner)
        FOwner->ValidateRename(this, FName, value);
    else
        ValidateRename(nullptr, FName, value);
    FName = value;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& curName,
                                const std::string& newName) const {
    // A change of letter case alone is accepted: "edit1" may become "Edit1".
    if (!AComponent || newName.empty() || SameNameIgnoringCase(curName, newName))
        return;
    TComponent* existing = FindComponent(newName);
    if (existing && existing != AComponent)
        throw EComponentError("A component named " + newName + " already exists");
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameNameIgnoringCase(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value)
        FComponentState |= csDesigning;
    else
        FComponentState &= ~csDesigning;
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::SetLoadingFlag(bool value) {
    if (value)
        FComponentState |= csLoading;
    for (TComponent* component : FComponents)
        component->SetLoadingFlag(value);
}

void TComponent::BeginLoading() {
    SetLoadingFlag(true);
}

void TComponent::EndLoading() {
    // Gather first: a Loaded handler may create components, which must not be visited twice.
    std::vector<TComponent*> order;
    order.push_back(this);
    // The vector grows while it is walked, hence the index. A form owning A and B, where A owns C,
    // gives the order form, A, B, C.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (TComponent* component : order[i]->FComponents)
            order.push_back(component);
    for (TComponent* component : order)
        if (component->IsLoading())
            component->Loaded();
}

void TComponent::Loaded() {
    FComponentState &= ~csLoading;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        return;
    // The link is stored once on each side, so repeated requests do not lead to repeated notices.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent)
        return;
    // Both halves go together; a leftover half would be a dangling pointer once the other
    // component is gone.
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
    auto& theirs = AComponent->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // Forgets a partner that is going away, whether the notice came from the partner or from the
    // owner.
    if (Operation == opRemove && AComponent)
        FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                            FFreeNotifies.end());
    // By index: a receiver may not remove others, but the list must survive one that does.
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        FComponents[i]->Notification(AComponent, Operation);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    // A root (a form) stores the components it owns that no container stores for it.
    if (root != this)
        return;
    for (TComponent* component : FComponents)
        if (!component->StoredByParent())
            proc(component);
}

bool TComponent::StoredByParent() const {
    // By default a component is not stored by a container, so GetChildren of the root reports it.
    return false;
}

void TComponent::DumpKeys(TDumpKeys&) const {}

void TComponent::DumpLines(TDumpLines&) const {}

#pragma once

#include "platform/ui/DumpWriter.h"
#include "platform/ui/Persistent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Component state flags, consulted by controls that draw or behave differently while their form is
// being built (csLoading, ended by Loaded), in the designer (csDesigning, switched on by tests through
// SetDesigning) or while they are being destroyed (csDestroying).
using TComponentState = std::uint32_t;
constexpr TComponentState csLoading = 1u << 0;
constexpr TComponentState csDesigning = 1u << 1;
constexpr TComponentState csDestroying = 1u << 2;

enum TOperation : std::uint8_t { opInsert, opRemove };

class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A component lives in its owner's list and is destroyed by it, last created first. When a component
// goes away, its owner hears of it first and passes the removal notice (Notification with opRemove) on
// to every component it owns, so siblings drop their links to it; a component linked to one of another
// owner asks for the same notice with FreeNotification.
//
// Free() sends every removal notice while the object is still whole, so a receiver can still tell the
// dying component's class. Plain `delete` works too, but then the notices are sent from this class's
// destructor, when the derived parts are already gone. The framework always destroys through Free.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    void Free();

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(std::size_t(index)); }
    // Position in the owner's list, -1 without an owner.
    int ComponentIndex() const;
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Destroys the owned components, last first.
    void DestroyComponents();

    const std::string& Name() const { return FName; }
    // Names are unique (letter case ignored) among the components of one owner and must be valid
    // identifiers; an empty name is allowed. A bad or duplicate name raises EComponentError.
    virtual void SetName(const std::string& value);
    // The owned component with this name, letter case ignored; nullptr when there is none.
    TComponent* FindComponent(const std::string& name) const;

    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t value) { FTag = value; }

    TComponentState ComponentState() const { return FComponentState; }
    bool IsLoading() const { return (FComponentState & csLoading) != 0; }
    bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }
    bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }
    // Switches design mode on this component and, with setChildren, on every component it owns.
    void SetDesigning(bool value, bool setChildren = true);

    // Building a form by hand: BeginLoading marks this component and all it owns as loading (components
    // created meanwhile with a loading owner start loading too); EndLoading clears the flag and calls
    // Loaded, on this component first, then on the owned ones in creation order.
    void BeginLoading();
    void EndLoading();

    // Asks for the removal notice of a component that has another owner; both sides forget the link
    // when either is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // The components this one stores as its children when its form is saved, in their stored order:
    // for a container, its child controls owned by root, in z-order.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;

    // The automation `dump` hook: a class adds the keys that apply to it after calling its base. Extra
    // lines (tree nodes, log lines) go through DumpLines.
    virtual void DumpKeys(TDumpKeys& keys) const;
    virtual void DumpLines(TDumpLines& lines) const;

protected:
    // Told about components inserted into or removed from this one's owner, and about the removal of
    // components it asked FreeNotification of. The base passes the notice on to the owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Called once the component's properties are all set (see EndLoading); the base clears csLoading.
    virtual void Loaded();
    // Called first thing on the way out; the base sets csDestroying here and on the owned components.
    virtual void Destroying();
    // True for controls that lie in a container: their container stores them (GetChildren).
    virtual bool StoredByParent() const;
    virtual void ValidateRename(TComponent* AComponent, const std::string& curName,
                                const std::string& newName) const;

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void SendRemovalNotices();
    void SetLoadingFlag(bool value);
    void CallLoaded();

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    intptr_t FTag = 0;
    TComponentState FComponentState = 0;
    bool FNoticesSent = false;
};

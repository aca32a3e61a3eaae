#pragma once

#include "catalogue/StringList.h"
#include "platform/ui/Component.h"

// A non-visual component that owns lines of text, so that a form can carry text such as the package
// catalogue as one of its components. Duplicates are kept.
class TOrvStringList : public TComponent {
public:
    explicit TOrvStringList(TComponent* AOwner);
    ~TOrvStringList() override;

    TStringList& Lines() { return FLines; }
    const TStringList& Lines() const { return FLines; }
    // Copies every line of value into the owned list, replacing its content; kept sorted when Sorted
    // is set. Raises one OnChanging before and one OnChange after.
    void SetLines(const TStringList& value);

    bool Sorted() const { return FLines.Sorted(); }
    void SetSorted(bool value);

    // Raised with the component as sender around every change of the owned list.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Change();
    virtual void Changing();

private:
    TStringList FLines;
};

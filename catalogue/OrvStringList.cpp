/*
 * Wraps a string list as a component: the list's two callbacks call the virtual Change and
 * Changing, which pass the event on with the component as sender.
 */
#include "catalogue/OrvStringList.h"

TOrvStringList::TOrvStringList(TComponent* AOwner) : TComponent(AOwner) {
    FLines.OnChange = [this](TStringList&) { Change(); };
    FLines.OnChanging = [this](TStringList&) { Changing(); };
}

TOrvStringList::~TOrvStringList() {
    // FLines is destroyed after this body, so its callbacks into the component are cut first.
    FLines.OnChange = nullptr;
    FLines.OnChanging = nullptr;
}

void TOrvStringList::SetLines(const TStringList& value) {
    FLines.Assign(value);
}

void TOrvStringList::SetSorted(bool value) {
    FLines.SetSorted(value);
}

void TOrvStringList::Change() {
    if (OnChange)
        OnChange(this);
}

void TOrvStringList::Changing() {
    if (OnChanging)
        OnChanging(this);
}

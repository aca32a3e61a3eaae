#include "controls/gradient/OrvRBColors.h"

#include "controls/gradient/OrvRBCustomControl.h"

TOrvRBCustomColors::TOrvRBCustomColors(TOrvRBCustomControl* owner) : FOwner(owner) {}

void TOrvRBCustomColors::SetColor(TColor& field, TColor value) {
    if (field == value)
        return;
    field = value;
    Changed();
}

void TOrvRBCustomColors::SetDefaultFrom(TColor value) {
    SetColor(FDefaultFrom, value);
}
void TOrvRBCustomColors::SetDefaultTo(TColor value) {
    SetColor(FDefaultTo, value);
}
void TOrvRBCustomColors::SetOverFrom(TColor value) {
    SetColor(FOverFrom, value);
}
void TOrvRBCustomColors::SetOverTo(TColor value) {
    SetColor(FOverTo, value);
}

void TOrvRBCustomColors::AssignTo(TPersistent* Dest) const {
    auto* dest = dynamic_cast<TOrvRBCustomColors*>(Dest);
    if (!dest) {
        TPersistent::AssignTo(Dest);
        return;
    }
    dest->FDefaultFrom = FDefaultFrom;
    dest->FDefaultTo = FDefaultTo;
    dest->FOverFrom = FOverFrom;
    dest->FOverTo = FOverTo;
}

TOrvRBControlColors::TOrvRBControlColors(TOrvRBCustomControl* owner) : TOrvRBCustomColors(owner) {}

void TOrvRBControlColors::SetClickedFrom(TColor value) {
    SetColor(FClickedFrom, value);
}
void TOrvRBControlColors::SetClickedTo(TColor value) {
    SetColor(FClickedTo, value);
}
void TOrvRBControlColors::SetBorderColor(TColor value) {
    SetColor(FBorderColor, value);
}
void TOrvRBControlColors::SetHotTrack(TColor value) {
    SetPaintColor(FHotTrack, value);
}
void TOrvRBControlColors::SetTextShadow(TColor value) {
    SetPaintColor(FTextShadow, value);
}

void TOrvRBControlColors::SetPaintColor(TColor& field, TColor value) {
    if (field == value)
        return;
    field = value;
    if (FOwner)
        FOwner->Invalidate();
}

void TOrvRBControlColors::AssignTo(TPersistent* Dest) const {
    auto* dest = dynamic_cast<TOrvRBControlColors*>(Dest);
    if (!dest) {
        TOrvRBCustomColors::AssignTo(Dest);
        return;
    }
    TOrvRBCustomColors::AssignTo(Dest);
    dest->FClickedFrom = FClickedFrom;
    dest->FClickedTo = FClickedTo;
    dest->FHotTrack = FHotTrack;
    dest->FBorderColor = FBorderColor;
    dest->FTextShadow = FTextShadow;
}

void TOrvRBControlColors::Changed() {
    if (FOwner)
        FOwner->UpdateImages();
}

TOrvRBSplitterColors::TOrvRBSplitterColors(TOrvRBCustomControl* owner) : TOrvRBCustomColors(owner) {
    SetDefaultFrom(clBtnFace);
    SetDefaultTo(clBtnFace);
    SetOverFrom(0xFFFFFF);
    SetOverTo(0xBE9476);
}

void TOrvRBSplitterColors::Changed() {
    if (FOwner)
        FOwner->UpdateImages();
}

#pragma once

// The colour sets of the gradient family. A set belongs to one control (or to none, inside a style
// manager) and tells it when a colour baked into its state images changed.

#include "platform/graphics/Color.h"
#include "platform/ui/Persistent.h"

class TOrvRBCustomControl;

// The four end colours every gradient control has: normal and hover look.
class TOrvRBCustomColors : public TPersistent {
public:
    // owner may be nullptr; it is kept for the set's whole life.
    explicit TOrvRBCustomColors(TOrvRBCustomControl* owner);

    TOrvRBCustomControl* Owner() const { return FOwner; }

    TColor DefaultFrom() const { return FDefaultFrom; }
    void SetDefaultFrom(TColor value);
    TColor DefaultTo() const { return FDefaultTo; }
    void SetDefaultTo(TColor value);
    TColor OverFrom() const { return FOverFrom; }
    void SetOverFrom(TColor value);
    TColor OverTo() const { return FOverTo; }
    void SetOverTo(TColor value);

protected:
    // Copies the four base colours into another colour set, without telling its owner.
    void AssignTo(TPersistent* Dest) const override;
    // A baked-in colour changed.
    virtual void Changed() = 0;
    void SetColor(TColor& field, TColor value);

    TOrvRBCustomControl* FOwner;
    TColor FDefaultFrom = clWhite;
    TColor FDefaultTo = 0xD1BEAF;
    TColor FOverFrom = clWhite;
    TColor FOverTo = 0xBE9476;
};

// The colours of buttons and radio buttons: the pressed look, the border and two paint-time colours.
class TOrvRBControlColors : public TOrvRBCustomColors {
public:
    explicit TOrvRBControlColors(TOrvRBCustomControl* owner);

    TColor ClickedFrom() const { return FClickedFrom; }
    void SetClickedFrom(TColor value);
    TColor ClickedTo() const { return FClickedTo; }
    void SetClickedTo(TColor value);
    // Caption colour while the pointer is over a hot-tracking control; read at paint time only.
    TColor HotTrack() const { return FHotTrack; }
    void SetHotTrack(TColor value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    // Colour of the caption's shadow; read at paint time only.
    TColor TextShadow() const { return FTextShadow; }
    void SetTextShadow(TColor value);

protected:
    // All nine colours to another control colour set, the four base ones to any other set.
    void AssignTo(TPersistent* Dest) const override;
    // Asks the owner to rebuild its state images.
    void Changed() override;

private:
    void SetPaintColor(TColor& field, TColor value);

    TColor FClickedFrom = 0xC6CFD6;
    TColor FClickedTo = 0xEBF3F7;
    TColor FHotTrack = clBlue;
    TColor FBorderColor = clGray;
    TColor FTextShadow = clWhite;
};

// The colours of a splitter. No control of this program owns one; the style manager keeps one without
// an owner.
class TOrvRBSplitterColors : public TOrvRBCustomColors {
public:
    explicit TOrvRBSplitterColors(TOrvRBCustomControl* owner);

protected:
    void Changed() override;
};

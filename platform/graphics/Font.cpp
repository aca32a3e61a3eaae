/*
 * Keeps a font description and a cached pointer to the face resolved from it. The setters ignore
 * an equal value; otherwise they store it, drop the cached face if the change could select another
 * one, and raise OnChange last. Face looks the face up again only when asked, so edits made in
 * between cost one lookup.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/FontFace.h"

#include <cmath>

// OnChange is not copied, so the new font starts without a hook.
TFont::TFont(const TFont& other)
    : FName(other.FName), FHeight(other.FHeight), FColor(other.FColor), FStyle(other.FStyle),
      FFace(other.FFace) {}

TFont& TFont::operator=(const TFont& other) {
    Assign(other);
    return *this;
}

void TFont::Changed() {
    if (OnChange)
        OnChange();
}

void TFont::SetName(const std::string& value) {
    if (value == FName)
        return;
    FName = value;
    FFace = nullptr;
    Changed();
}

void TFont::SetHeight(int value) {
    if (value == FHeight)
        return;
    FHeight = value;
    FFace = nullptr;
    Changed();
}

int TFont::Size() const {
    return int(std::lround(-FHeight * 72.0 / 96.0));
}

void TFont::SetSize(int points) {
    // 8 points give 10.67, stored as -11; Size computes 8.25 from that and returns 8.
    SetHeight(int(-std::lround(points * 96.0 / 72.0)));
}

void TFont::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle)
        return;
    // Underline and strike-out keep the cached face, since only bold and italic clear it here.
    bool faceChanges = value.Contains(fsBold) != FStyle.Contains(fsBold) ||
                       value.Contains(fsItalic) != FStyle.Contains(fsItalic);
    FStyle = value;
    if (faceChanges)
        FFace = nullptr;
    Changed();
}

bool TFont::SameAs(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor &&
           FStyle == other.FStyle;
}

void TFont::Assign(const TFont& source) {
    if (&source == this || SameAs(source))
        return;
    if (FName != source.FName || FHeight != source.FHeight || FStyle != source.FStyle)
        FFace = source.FFace;
    FName = source.FName;
    FHeight = source.FHeight;
    FColor = source.FColor;
    FStyle = source.FStyle;
    Changed();
}

TFontFace& TFont::Face() const {
    if (!FFace)
        FFace = &TFontFace::Find(FName, FHeight, FStyle);
    return *FFace;
}

#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle values: TFontStyles{fsBold, fsItalic}.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles)
            FBits |= Bit(s);
    }

    constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr void Include(TFontStyle s) { FBits |= Bit(s); }
    constexpr void Exclude(TFontStyle s) { FBits &= std::uint8_t(~Bit(s)); }
    constexpr TFontStyles operator+(TFontStyle s) const {
        TFontStyles r = *this;
        r.Include(s);
        return r;
    }
    constexpr TFontStyles operator-(TFontStyle s) const {
        TFontStyles r = *this;
        r.Exclude(s);
        return r;
    }
    constexpr std::uint8_t Bits() const { return FBits; }

    friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) { return std::uint8_t(1u << s); }
    std::uint8_t FBits = 0;
};

class TFontFace;

// A font description: family name, height, colour and style. On Windows the face behind it is the
// system's own font of that name; on Linux it is found through fontconfig with the repository's alias file
// (Segoe UI, Tahoma, Arial, MS Sans Serif and Trebuchet MS map to free fonts); a name with no match falls
// back to the default sans-serif face, never fails.
//
// Height is in pixels as in the framework: a negative value is the character (em) height, a positive one
// the cell height (ascent + descent), 0 means the default. Forms set "Segoe UI at 15 pixels" as -15.
class TFont {
public:
    static constexpr const char* DefaultName = "Tahoma";
    static constexpr int DefaultHeight = -11;

    TFont() = default;
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    // Points at 96 pixels per inch: Size = -Height * 72 / 96, rounded.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);

    // Copies name, height, colour and style; raises OnChange once when anything differed. The hook and
    // its owner stay with this object.
    void Assign(const TFont& source);
    bool SameAs(const TFont& other) const;

    // The resolved face at this height and style; found once and kept until the font changes.
    TFontFace& Face() const;

    // Raised after any attribute changes, so an owning control can repaint.
    std::function<void()> OnChange;

private:
    void Changed();

    std::string FName = DefaultName;
    int FHeight = DefaultHeight;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    mutable TFontFace* FFace = nullptr;
};

#include "tools/ide-sim/ToolMessages.h"

#include <cstdio>
#include <iterator>

namespace {

struct TMessageTexts {
    const char* Code;
    const char* English;
    const char* German;
    const char* French;
};

// "%s" marks where the argument goes.
constexpr TMessageTexts Messages[] = {
    {"F1026", "File not found: '%s'", "Datei nicht gefunden: '%s'", "Fichier introuvable: '%s'"},
    {"F2202", "Required package '%s' not found", "Erforderliches Package '%s' nicht gefunden",
     "Paquet requis '%s' introuvable"},
    {"F2063", "Could not compile used unit '%s'", "Verwendete Unit '%s' kann nicht compiliert werden",
     "Impossible de compiler l'unité utilisée '%s'"},
    {"F2039", "Could not create output file '%s'", "Ausgabedatei '%s' kann nicht erstellt werden",
     "Impossible de créer le fichier de sortie '%s'"},
    {"H2164", "Variable 'Unused' is declared but never used in '%s'",
     "Variable 'Unused' wurde deklariert, aber in '%s' nicht verwendet",
     "La variable 'Unused' est déclarée mais jamais utilisée dans '%s'"},
    {"W1035", "Return value of function '%s.Check' might be undefined",
     "Rückgabewert der Funktion '%s.Check' könnte undefiniert sein",
     "La valeur retournée par la fonction '%s.Check' peut être indéfinie"},
    {"E2003", "Undeclared identifier: 'Missing' in '%s'", "Undefinierter Bezeichner: 'Missing' in '%s'",
     "Identificateur non déclaré: 'Missing' dans '%s'"},
    {"F2084", "Internal error: '%s'", "Interner Fehler: '%s'", "Erreur interne: '%s'"},
    {"W1056", "Duplicate resource %s; the first one is kept",
     "Doppelte Ressource %s; die erste wird behalten", "Ressource en double %s; la première est conservée"},
    {"E1038", "Package name does not match file name '%s'",
     "Package-Name stimmt nicht mit Dateiname '%s' überein",
     "Le nom du paquet ne correspond pas au nom de fichier '%s'"},
    {"E2029", "%s", "%s", "%s"},
    {"", "%s", "%s", "%s"},
    {"F2047", "%s", "%s", "%s"},
    {"E2202", "Required package '%s' not found", "Erforderliches Package '%s' nicht gefunden",
     "Paquet requis '%s' introuvable"},
};
static_assert(sizeof Messages / sizeof Messages[0] == std::size_t(TMessageId::miCount));

const char* KindWord(TToolLanguage Language, TMessageKind Kind) {
    static constexpr const char* Words[3][4] = {
        {"Hint", "Warning", "Error", "Fatal"},
        {"Hinweis", "Warnung", "Fehler", "Schwerwiegend"},
        {"Suggestion", "Avertissement", "Erreur", "Fatale"},
    };
    return Words[int(Language)][int(Kind)];
}

std::string Fill(const char* Pattern, const std::string& Argument) {
    std::string Result = Pattern;
    const std::size_t At = Result.find("%s");
    if (At != std::string::npos)
        Result.replace(At, 2, Argument);
    return Result;
}

} // namespace

namespace {

struct TReleaseBanner {
    int Version;
    const char* Product;
    const char* Copyright;
};

constexpr TReleaseBanner ReleaseBanners[] = {
    {60, "Borland Delphi Version 14.0", "Copyright (c) 1983,2001 Borland Software Corporation"},
    {70, "Borland Delphi Version 15.0", "Copyright (c) 1983,2002 Borland Software Corporation"},
    {90, "Borland Delphi for Win32 compiler version 17.0",
     "Copyright (c) 1983,2004 Borland Software Corporation"},
    {100, "Borland Delphi for Win32 compiler version 18.0",
     "Copyright (c) 1983,2005 Borland Software Corporation"},
    {110, "CodeGear Delphi for Win32 compiler version 18.5", "Copyright (c) 1983,2007 CodeGear"},
    {120, "CodeGear Delphi for Win32 compiler version 20.0", "Copyright (c) 1983,2008 CodeGear"},
    {140, "Embarcadero Delphi for Win32 compiler version 21.0",
     "Copyright (c) 1983,2009 Embarcadero Technologies, Inc."},
    {150, "Embarcadero Delphi for Win32 compiler version 22.0",
     "Copyright (c) 1983,2010 Embarcadero Technologies, Inc."},
    {160, "Embarcadero Delphi for Win32 compiler version 23.0",
     "Copyright (c) 1983,2011 Embarcadero Technologies, Inc."},
    {170, "Embarcadero Delphi for Win32 compiler version 24.0",
     "Copyright (c) 1983,2012 Embarcadero Technologies, Inc."},
    {180, "Embarcadero Delphi for Win32 compiler version 25.0",
     "Copyright (c) 1983,2013 Embarcadero Technologies, Inc."},
    {190, "Embarcadero Delphi for Win32 compiler version 26.0",
     "Copyright (c) 1983,2013 Embarcadero Technologies, Inc."},
    {200, "Embarcadero Delphi for Win32 compiler version 27.0",
     "Copyright (c) 1983,2014 Embarcadero Technologies, Inc."},
    {210, "Embarcadero Delphi for Win32 compiler version 28.0",
     "Copyright (c) 1983,2014 Embarcadero Technologies, Inc."},
    {220, "Embarcadero Delphi for Win32 compiler version 29.0",
     "Copyright (c) 1983,2015 Embarcadero Technologies, Inc."},
    {230, "Embarcadero Delphi for Win32 compiler version 30.0",
     "Copyright (c) 1983,2015 Embarcadero Technologies, Inc."},
    {240, "Embarcadero Delphi for Win32 compiler version 31.0",
     "Copyright (c) 1983,2016 Embarcadero Technologies, Inc."},
    {250, "Embarcadero Delphi for Win32 compiler version 32.0",
     "Copyright (c) 1983,2017 Embarcadero Technologies, Inc."},
    {260, "Embarcadero Delphi for Win32 compiler version 33.0",
     "Copyright (c) 1983,2018 Embarcadero Technologies, Inc."},
    {270, "Embarcadero Delphi for Win32 compiler version 34.0",
     "Copyright (c) 1983,2020 Embarcadero Technologies, Inc."},
    {280, "Embarcadero Delphi for Win32 compiler version 35.0",
     "Copyright (c) 1983,2021 Embarcadero Technologies, Inc."},
    {290, "Embarcadero Delphi for Win32 compiler version 36.0",
     "Copyright (c) 1983,2023 Embarcadero Technologies, Inc."},
    {370, "Embarcadero Delphi for Win32 compiler version 37.0",
     "Copyright (c) 1983,2025 Embarcadero Technologies, Inc."},
};
static_assert(std::size(ReleaseBanners) == std::size(PlayableVersions));

// The release's banner; a code the tools cannot play gets Delphi 2007's.
const TReleaseBanner& BannerOf(int Version) {
    for (const TReleaseBanner& Banner : ReleaseBanners)
        if (Banner.Version == Version)
            return Banner;
    return BannerOf(110);
}

} // namespace

std::string CompilerBanner(int Version, TTargetPlatform Platform) {
    std::string Product = BannerOf(Version).Product;
    if (const std::size_t At = Product.find("for Win32");
        Platform == TTargetPlatform::tpWin64 && At != std::string::npos)
        Product.replace(At, 9, "for Win64");
    return Product;
}

std::string CompilerCopyright(int Version) {
    return BannerOf(Version).Copyright;
}

std::string ResourceCompilerBanner(int Version) {
    return Version >= 110 ? "CodeGear Resource Compiler/Binder (stand-in)"
                          : "Borland Resource Compiler/Binder (stand-in)";
}

std::string MessageText(TToolLanguage Language, int Version, TMessageKind Kind, TMessageId Id,
                        const std::string& Argument) {
    const TMessageTexts& Texts = Messages[std::size_t(Id)];
    const char* Pattern = Language == TToolLanguage::tlGerman   ? Texts.German
                          : Language == TToolLanguage::tlFrench ? Texts.French
                                                                : Texts.English;
    std::string Line = std::string(KindWord(Language, Kind)) + ": ";
    if (Version >= 90 && *Texts.Code)
        Line += std::string(Texts.Code) + " ";
    return Line + Fill(Pattern, Argument);
}

std::string CustomMessageText(TToolLanguage Language, TMessageKind Kind, const std::string& Text) {
    return std::string(KindWord(Language, Kind)) + ": " + Text;
}

std::string SummaryText(TToolLanguage Language, long Lines, double Seconds, long CodeBytes, long DataBytes) {
    const char* Pattern = Language == TToolLanguage::tlGerman
                              ? "%ld Zeilen, %.2f Sekunden, %ld Bytes Code, %ld Bytes Daten."
                          : Language == TToolLanguage::tlFrench
                              ? "%ld lignes, %.2f secondes, %ld octets de code, %ld octets de données."
                              : "%ld lines, %.2f seconds, %ld bytes code, %ld bytes data.";
    char Buffer[200];
    std::snprintf(Buffer, sizeof Buffer, Pattern, Lines, Seconds, CodeBytes, DataBytes);
    return Buffer;
}

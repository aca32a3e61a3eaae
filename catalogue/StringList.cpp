/*
 * Keeps text lines in a vector, optionally sorted, and reports changes through a pair of
 * callbacks. Add, Insert, Delete, Clear and Sort call Changing, alter the vector and then call
 * Changed. Assign, AddStrings and SetText are built from Clear and Add inside BeginUpdate and
 * EndUpdate, whose counter silences the inner reports and leaves one pair for the batch. Stream
 * loading and saving go through SetText and Text, so they follow the same line-break rules.
 */
#include "catalogue/StringList.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace {

// Only A to Z change, for example 'A' (65) to 'a' (97); bytes above 127 are compared as they are.
unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

} // namespace

int CompareTextAscii(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = LowerAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = LowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one text is the start of the other the shorter sorts first: "Orv" comes before
    // "orvled".
    return a.size() < b.size() ? -1 : 1;
}

TStringList::TStringList(std::initializer_list<std::string> lines) : FLines(lines) {}

// Handlers belong to the owner of a list, so a copy takes the lines and the sorted flag only.
TStringList::TStringList(const TStringList& other) : FLines(other.FLines), FSorted(other.FSorted) {}

// Assignment takes the lines only: the target keeps its own sorted flag and handlers, whereas the
// copy constructor takes over the flag as well.
TStringList& TStringList::operator=(const TStringList& other) {
    if (this != &other)
        Assign(other);
    return *this;
}

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return FLines[static_cast<size_t>(index)];
}

// The binary search needs lines already in CompareTextAscii order, so this is for sorted lists
// only.
int TStringList::SortedPosition(const std::string& line) const {
    // After every line that compares equal, so equal lines stay in arrival order.
    const auto it =
        std::upper_bound(FLines.begin(), FLines.end(), line, [](const std::string& a, const std::string& b) {
            return CompareTextAscii(a, b) < 0;
        });
    return static_cast<int>(it - FLines.begin());
}

int TStringList::Add(const std::string& line) {
    const int index = FSorted ? SortedPosition(line) : Count();
    Changing();
    FLines.insert(FLines.begin() + index, line);
    Changed();
    return index;
}

void TStringList::AddStrings(const TStringList& lines) {
    // Copy first: lines may be this very list.
    const std::vector<std::string> copy = lines.FLines;
    // Inside a caller's own batch this only raises the counter, and the report waits for the
    // outermost EndUpdate. Outside one, the pair is raised even when there are no lines to add.
    BeginUpdate();
    for (const std::string& line : copy)
        Add(line);
    EndUpdate();
}

void TStringList::Insert(int index, const std::string& line) {
    if (FSorted)
        throw std::logic_error("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    Changing();
    FLines.insert(FLines.begin() + index, line);
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    Changing();
    FLines.erase(FLines.begin() + index);
    Changed();
}

// Clearing an empty list changes nothing and so raises no events.
void TStringList::Clear() {
    if (FLines.empty())
        return;
    Changing();
    FLines.clear();
    Changed();
}

void TStringList::Assign(const TStringList& other) {
    // The copy is taken before Clear, which would otherwise empty the source when other is this
    // list.
    const std::vector<std::string> copy = other.FLines;
    BeginUpdate();
    Clear();
    // Going through Add puts each line in its sorted place when this list is sorted.
    for (const std::string& line : copy)
        Add(line);
    EndUpdate();
}

// Exact, case-sensitive match from the front, even on a sorted list whose order ignores case.
int TStringList::IndexOf(const std::string& line) const {
    const auto it = std::find(FLines.begin(), FLines.end(), line);
    return it == FLines.end() ? -1 : static_cast<int>(it - FLines.begin());
}

void TStringList::SetSorted(bool value) {
    if (value == FSorted)
        return;
    // Sort returns at once when FSorted is set, so it has to run before the flag changes.
    // Switching the flag off leaves the lines in their present order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::Sort() {
    if (FSorted || FLines.size() < 2)
        return;
    Changing();
    // A stable sort keeps lines that compare equal, such as "Led" and "LED", in the order they
    // had.
    std::stable_sort(FLines.begin(), FLines.end(),
                     [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
    Changed();
}

std::string TStringList::Text() const {
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(const std::string& text) {
    BeginUpdate();
    Clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        Add(text.substr(start, end - start));
        // A CR LF pair counts as one break; otherwise each pair would add an empty line.
        // "a\r\n\nb" gives "a", an empty line and "b".
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    EndUpdate();
}

void TStringList::SaveToStream(std::ostream& stream) const {
    const std::string text = Text();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TStringList::LoadFromStream(std::istream& stream) {
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    SetText(text);
}

// Only the step from 0 to 1 reports. The counter is raised before the handler runs, so changes the
// handler makes to the list raise no further events.
void TStringList::BeginUpdate() {
    if (FUpdateCount++ == 0 && OnChanging)
        OnChanging(*this);
}

// A call without a matching BeginUpdate is ignored, which keeps the counter from going below zero.
void TStringList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && OnChange)
        OnChange(*this);
}

// Does nothing inside a batch, where BeginUpdate has already reported the coming change.
void TStringList::Changing() {
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(*this);
}

void TStringList::Changed() {
    if (FUpdateCount == 0 && OnChange)
        OnChange(*this);
}

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

// An ordered list of text lines, the framework's string list as the catalogue code uses it.
// Duplicates are always kept. While Sorted is set the lines are kept in order, compared without
// regard to ASCII letter case; lines that compare equal keep the order in which they came.
//
// OnChanging is raised before and OnChange after every change; between BeginUpdate and the matching
// EndUpdate the changes are reported once, as one pair around the whole batch.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines);
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);

    int Count() const { return static_cast<int>(FLines.size()); }
    // Throws std::out_of_range for an index outside 0 .. Count - 1.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    const std::vector<std::string>& Lines() const { return FLines; }

    // Returns the index the line went to (its sorted place when Sorted is set).
    int Add(const std::string& line);
    void AddStrings(const TStringList& lines);
    // Throws std::logic_error on a sorted list, where a position is not the caller's to choose.
    void Insert(int index, const std::string& line);
    void Delete(int index);
    void Clear();
    // Replaces the content with the lines of other; one change notification.
    void Assign(const TStringList& other);
    int IndexOf(const std::string& line) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    void Sort();

    // Every line followed by carriage return and line feed.
    std::string Text() const;
    // Replaces the content; splits at carriage return, line feed or the pair. A last line without a
    // break still counts; an empty text gives no lines.
    void SetText(const std::string& text);
    void SaveToStream(std::ostream& stream) const;
    // Reads from the stream's current position to its end.
    void LoadFromStream(std::istream& stream);

    void BeginUpdate();
    void EndUpdate();

    std::function<void(TStringList&)> OnChange;
    std::function<void(TStringList&)> OnChanging;

    bool operator==(const TStringList& other) const { return FLines == other.FLines; }

private:
    void Changing();
    void Changed();
    int SortedPosition(const std::string& line) const;

    std::vector<std::string> FLines;
    bool FSorted = false;
    int FUpdateCount = 0;
};

// Case-insensitive (ASCII letters only) three-way comparison used for sorted lists.
int CompareTextAscii(const std::string& a, const std::string& b);

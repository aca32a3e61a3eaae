#pragma once

#include <string>

// What a design-time page editor needs of a page list. The list's lifetime belongs to its owner: the
// interface neither owns nor frees it, and it cannot be deleted through this type.
class IPageListEditor {
public:
    static constexpr const char* InterfaceId = "{FED5FADA-2F6F-4501-8587-53D14CB87C6E}";

    virtual bool CanChange(int Index) = 0;
    virtual void SetActivePageIndex(int Index) = 0;
    virtual int GetPageCount() const = 0;
    virtual std::string GetPageCaption(int Index) const = 0;
    virtual void AddPage(const std::string& Caption) = 0;
    virtual void DeletePage(int Index) = 0;
    virtual void MovePage(int CurIndex, int NewIndex) = 0;
    virtual void SetPageCaption(int Index, const std::string& Caption) = 0;

protected:
    IPageListEditor() = default;
    IPageListEditor(const IPageListEditor&) = default;
    IPageListEditor& operator=(const IPageListEditor&) = default;
    ~IPageListEditor() = default;
};

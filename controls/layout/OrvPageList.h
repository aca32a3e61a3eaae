#pragma once

#include "controls/layout/BorderLines.h"
#include "controls/layout/PageListEditor.h"
#include "platform/ui/CustomControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A container that holds an ordered set of pages and shows one of them, the active page. A page is a
// container that fills the list's client area. A switch asks OnChanging first (which may refuse) and
// reports with OnChange afterwards; the page left raises OnHide and the page shown OnShow.
//
// A page is in a list's pages exactly when its PageList is that list, and then its parent is the list;
// giving a page a page list as parent attaches it (the reading order of a form description). A page's
// index is its position in the list; while in no list it keeps a remembered index.

enum TOrvShowDesignCaption : std::uint8_t {
    sdcNone,
    sdcTopLeft,
    sdcTopCenter,
    sdcTopRight,
    sdcLeftCenter,
    sdcCenter,
    sdcRightCenter,
    sdcBottomLeft,
    sdcBottomCenter,
    sdcBottomRight,
    sdcRunTime,
};

using TOrvPagePaintEvent = std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect)>;
using TOrvPageCanPaintEvent =
    std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool& DefaultDraw)>;
using TOrvPageChangingEvent = std::function<void(TObject* Sender, int PageIndex, bool& AllowChange)>;

class TOrvCustomPageList;

class TOrvCustomPage : public TCustomControl {
public:
    explicit TOrvCustomPage(TComponent* AOwner);
    ~TOrvCustomPage() override;

    TOrvCustomPageList* PageList() const { return FPageList; }
    // Moves the page from its old list (which lets another page take over) to the end of the new one.
    virtual void SetPageList(TOrvCustomPageList* Value);
    // Position in the list, or the remembered index while in no list.
    virtual int GetPageIndex() const;
    // Moves the page within its list when Value is a valid position; the remembered index always
    // becomes Value.
    virtual void SetPageIndex(int Value);
    int PageIndex() const { return GetPageIndex(); }

    // Each edge in the set gets a one-pixel line; aligned children keep clear of them.
    OrvLayout::TBorderLines BorderLines() const { return FBorderLines; }
    void SetBorderLines(OrvLayout::TBorderLines value);
    TColor BorderLinesColor() const { return FBorderLinesColor; }
    void SetBorderLinesColor(TColor value);

    void SetParent(TWinControl* AParent) override;

    // Clearing DefaultDraw skips the border lines, the design aids and OnPaint, but not OnAfterPaint.
    TOrvPageCanPaintEvent OnBeforePaint;
    TOrvPagePaintEvent OnPaint;
    TOrvPagePaintEvent OnAfterPaint;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    friend class TOrvCustomPageList;

    // Border lines, the design-time outline and caption, then OnPaint.
    virtual void DrawPage(TCanvas& ACanvas, const TRect& ARect);
    virtual void DoShow();
    virtual void DoHide();
    // Raises OnBeforePaint; the answer is whether the default drawing runs.
    virtual bool DoBeforePaint(TCanvas& ACanvas, const TRect& ARect);
    virtual void DoAfterPaint(TCanvas& ACanvas, const TRect& ARect);

    void Paint() override;
    void AlignControls(TControl* AControl, TRect& r) override;
    void Destroying() override;

private:
    void DrawDesignCaption(TCanvas& ACanvas, const TRect& ARect);

    TOrvCustomPageList* FPageList = nullptr;
    int FRememberedIndex = -1;
    OrvLayout::TBorderLines FBorderLines;
    TColor FBorderLinesColor = clGray;
    bool FSettingPageList = false;
};

// The page users place on a form.
class TOrvStandardPage : public TOrvCustomPage {
public:
    explicit TOrvStandardPage(TComponent* AOwner) : TOrvCustomPage(AOwner) {}
};

// Makes a page of one class, owned by AOwner.
using TOrvPageClass = TOrvCustomPage* (*)(TComponent* AOwner);

class TOrvCustomPageList : public TCustomControl, public IPageListEditor {
public:
    explicit TOrvCustomPageList(TComponent* AOwner);
    ~TOrvCustomPageList() override;

    // False for an index out of range; otherwise OnChanging decides, allowing by default.
    bool CanChange(int Index) override;
    virtual int GetActivePageIndex() const;
    void SetActivePageIndex(int Index) override;
    // nullptr when out of range.
    virtual TOrvCustomPage* GetPage(int Index) const;
    int GetPageCount() const override;
    std::string GetPageCaption(int Index) const override;
    void SetPageCaption(int Index, const std::string& Value) override;
    virtual TOrvPageClass GetPageClass() const;

    TOrvCustomPage* ActivePage() const { return FActivePage; }
    // Asks OnChanging (except while loading), shows the new page before hiding the old one, moves the
    // focus along when it was on the old page, and raises OnChange when the active page changed. A page
    // of another list, or none, is refused.
    virtual void SetActivePage(TOrvCustomPage* Page);
    // Appends Page unless it is already there.
    virtual void InsertPage(TOrvCustomPage* Page);
    // Takes Page out and activates the page that followed it (wrapping), or the first page. While the
    // list or a form around it is being destroyed, the page is only detached and no event is raised.
    virtual void RemovePage(TOrvCustomPage* Page);
    // Takes Page out of the list, remembering its index, and keeps it among the hidden pages.
    virtual TOrvCustomPage* HidePage(TOrvCustomPage* Page);
    // Puts a hidden (or free) page back at Index, or at its remembered index when Index < 0. It stays
    // hidden and inactive.
    virtual TOrvCustomPage* ShowPage(TOrvCustomPage* Page, int Index);
    // Activates the page after the active one, wrapping to the first.
    void SelectNextPage();

    const std::vector<TOrvCustomPage*>& Pages() const { return FPages; }
    const std::vector<TOrvCustomPage*>& HiddenPages() const { return FHiddenPages; }

    TOrvShowDesignCaption ShowDesignCaption() const { return FShowDesignCaption; }
    void SetShowDesignCaption(TOrvShowDesignCaption value);

    // A page of GetPageClass owned by the list's owner, captioned and named after its class
    // (OrvStandardPage1, 2, ... whichever is free), appended to this list.
    void AddPage(const std::string& Caption) override;
    // Destroys the page at Index; nothing when out of range.
    void DeletePage(int Index) override;
    void MovePage(int CurIndex, int NewIndex) override;

    // Brings AControl into view: a page of this list is activated first, and a list that is itself a
    // page of another list is brought into view in turn.
    virtual void ShowControl(TControl* AControl);

    // The children in the order a form description writes them: every page in page order, then the
    // other children that Root owns.
    virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const;

    // In design mode, whether a point of the client area falls to the active page, so that a designer
    // passes the click on to it.
    bool DesignHitTest(TPoint p) const;

    void DumpKeys(TDumpKeys& keys) const override;

    TNotifyEvent OnChange;
    TOrvPageChangingEvent OnChanging;

protected:
    // Raises OnChange.
    virtual void Change();
    void Loaded() override;
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Destroying() override;
    bool HasCaption() const override { return false; }

private:
    friend class TOrvCustomPage;
    int IndexOfPage(const TOrvCustomPage* Page) const;
    TOrvCustomPage* FindNextPage(const TOrvCustomPage* CurPage) const;
    void MovePageEntry(int CurIndex, int NewIndex);
    void DetachAllPages();
    bool IsGoingAway() const;

    std::vector<TOrvCustomPage*> FPages;
    std::vector<TOrvCustomPage*> FHiddenPages;
    TOrvCustomPage* FActivePage = nullptr;
    TOrvShowDesignCaption FShowDesignCaption = sdcCenter;
    bool FRetryingActivation = false;
};

class TOrvPageList : public TOrvCustomPageList {
public:
    explicit TOrvPageList(TComponent* AOwner) : TOrvCustomPageList(AOwner) {}

    TOrvPageClass GetPageClass() const override;

    // Switching it on gives every control nested in the list the list's Enabled at that moment; later
    // changes of the list's Enabled are not passed on.
    bool PropagateEnable() const { return FPropagateEnable; }
    void SetPropagateEnable(bool value);

private:
    bool FPropagateEnable = false;
};

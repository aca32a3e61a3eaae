/*
 * Holds two package catalogues as INI text compiled into the program and hands each out as a list
 * of lines. Both accessors go through one helper that lets the string list do the splitting, so
 * making sense of sections and keys is left to the caller. No state is kept between calls: the
 * constant text is split again each time and the caller owns the list it gets.
 */
#include "catalogue/Catalogue.h"

namespace {

// The text exactly as the window carries it: two key lines per section, an empty line between
// sections and none after the last. The blank inside the OrvNonVisual list is part of the text; the
// comma-text splitting skips it.
constexpr const char* ComponentListText = R"ini([OrvCore]
title=
cpts=

[OrvApp]
title=Orv Application
cpts=OrvCustomHint,OrvHintManager,OrvDesktopAlert,OrvToolTip,OrvLanguage,OrvInstanceControl,OrvInternationalization

[OrvBarsPanels]
title=Orv Bars - Panels
cpts=OrvTitlePanel,OrvCaptionPanel,OrvOfficePanel,OrvLiveMenu,OrvLivePanel,OrvFashionPanel,OrvLiveCalendar,OrvTabBar,OrvStandardTabBarPainter,OrvModernTabBarPainter,OrvDotNetTabBarPainter,OrvPageList,OrvSimplePanel,OrvTabPage,OrvLevelNavigator,OrvHeaderPanel

[OrvBoxsLists]
title=Orv Boxs - Lists - Trees
cpts=OrvCaptionBox,OrvModernGroupBox,OrvModernCheckGroupBox

[OrvButtons]
title=Orv Buttons
cpts=OrvGraphicCheckBox,OrvImageButton

[OrvCharts]
title=Orv Charts
cpts=OrvCircleChart

[OrvDateTime]
title=Orv Date - Time
cpts=OrvDayView,OrvDigitalClock,OrvThisDay

[OrvDevTools]
title=Orv Developers Tools
cpts=OrvDevelopmentPanel,OrvReadMe,OrvalisVersion

[OrvDisplay]
title=Orv Display
cpts=OrvReflectImage,OrvLed

[OrvDocks]
title=Orv Docks
cpts=OrvDockServer,OrvDockClient,OrvDockVIDStyle,OrvDockVSNetStyle,OrvDockVSNetStyleEx

[OrvForms]
title=Orv Forms
cpts=OrvDisabledForm,OrvModernForm

[OrvGraphics]
title=Orv Graphics
cpts=OrvPictureList

[OrvHID]
title=Orv HID
cpts=OrvBatteryManager,OrvHidDeviceController

[OrvLabels]
title=Orv Labels
cpts=OrvDotLabel,OrvIconLabel,OrvStaticText,OrvHeaderLabel,OrvReflectLabel,OrvLinkLabel

[OrvNonVisual]
title=Orv Non-Visual
cpts=OrvStringList,OrvMouseArea,OrvInputDialog,OrvFolderBrowser, OrvSendMail

[OrvPDF]
title=Orv PDF Report
cpts=OrvPReport,OrvPRPage,OrvPRLayoutPanel,OrvPRGridPanel,OrvPRLabel,OrvPRText,OrvPRRect,OrvPREllipse,OrvPRImage,OrvPRJpegImage,OrvPRAnnotation,OrvPRPaintBox

[OrvRBag]
title=Orv RBag
cpts=OrvRBPanel,OrvRBSplitter,OrvRBProgressBar,OrvRBButton,OrvRBCheckBox,OrvRBRadioButton,OrvRBStyleManager

[OrvSliders]
title=Orv Sliders
cpts=OrvTracker,OrvTouchScroller

[OrvSystem]
title=Orv System
cpts=OrvThreadTimer

[OrvVISTA]
title=Orv VISTA Look
cpts=OrvVISTAProgressBar,OrvVISTAHint,OrvVISTAExplorerBar,OrvVISTAPopupMenu,OrvVISTAButton,OrvVISTAStatusBar,OrvVISTAStatusToolPanel)ini";

// Same layout as the main catalogue but with no OrvCore section, so code that takes entry 0 for
// the core package would take OrvAddins for it.
constexpr const char* ComponentListAddinsText = R"ini([OrvAddins]
title=Orv Addins
cpts=OrvArrow

[OrvPlugin]
title=Orv Plugin
cpts=OrvPluginManager

[OrvRibbon]
title=Orv Ribbon
cpts=OrvRibbonBar,OrvRibbonPager,OrvRibbonGroup,OrvRibbonPanel)ini";

TStringList LinesOf(const char* text) {
    TStringList lines;
    lines.SetText(text);
    return lines;
}

} // namespace

// The two empty keys of OrvCore matter: the INI reader lists a section only when it has a key
// line, so without them OrvCore would drop out of the package list and every later index would
// shift by one.
TStringList ComponentListLines() {
    return LinesOf(ComponentListText);
}

TStringList ComponentListAddinsLines() {
    return LinesOf(ComponentListAddinsText);
}

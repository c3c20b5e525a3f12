#include "PaintWeights.h"

#include "ChildDialogQt.h"
#include "SliderQt.h"
#include "SliderTicks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBrush>
#include <QHash>
#include <QLabel>
#include <QFrame>
#include <QGroupBox>
#include <QPixmap>
#include <QMetaObject>
#include <QPalette>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

namespace AUILib {

namespace {

// Measured by bench_paint_weights (release build, Fusion style, offscreen)
// against a combo box, each class at its dearest look the forms admit, at
// 2048 pixels square and, where it has one, at its own height (a line of
// text, a bar): the widest frame, every item or line of text shown,
// checked, pressed, focused. The dearest of six runs, a quarter more,
// rounded up to ten. A paint that draws into a buffer of the widget's size
// (a bevel, a section) costs mostly the mapping of that memory; one that
// draws text and lines costs what it draws, which weighs more beside the
// combo box when mapping memory is quick.
//
// Two classes are weighed by the look they have (below): a slider's row is
// its groove and handle, its ticks weighed by the lines it draws; a tool
// button's row is its arrow alone, the dearest per pixel, drawn scaled to
// the whole button (its arrow is priced by an area of its own as well).
// Tabs along a bar as narrow as their text cost about the combo box: a tab
// widget's bar is as long as its tabs. The library's combo boxes paint as
// Qt's: they are the unit.
const PaintWeightRow kRows[] = {
    {"QSlider", 1400, 0},
    {"QToolButton", 1880, 0},
    {"AUILib::SliderQt", 1400, 0},
    {"QTabBar", 1010, 0},
    {"QComboBox", kPaintWeightScale, 0},
    {"AUILib::ComboBoxQt", kPaintWeightScale, 0},
    {"AUILib::ComboBoxFSQt", kPaintWeightScale, 0},
    {"AUILib::ButtonQt", 920, 0},
    {"QPushButton", 820, 0},
    {"AUILib::DoubleSpinEditQt", 810, 0},
    {"QTableCornerButton", 780, 0},
    {"AUILib::DateEditQt", 730, 0},
    {"QScrollBar", 720, 0},
    {"AUILib::ScrollBarQt", 710, 0},
    {"QDoubleSpinBox", 700, 0},
    {"AUILib::SpinEditQt", 690, 0},
    {"QHeaderView", 10, 690},
    {"QDateEdit", 670, 0},
    {"QSpinBox", 630, 0},
    {"QProgressBar", 620, 0},
    {"AUILib::ListBoxQt", 90, 590},
    {"AUILib::ProgressBarQt", 580, 0},
    {"AUILib::HyperLinkElementQt", 500, 0},
    {"QTableView", 90, 470},
    {"QTableWidget", 90, 470},
    {"AUILib::LabelQt", 410, 0},
    {"AUILib::EditQt", 370, 0},
    {"QLabel", 350, 0},
    {"QLineEdit", 290, 0},
    {"QListWidget", 90, 270},
    {"QTextEdit", 80, 260},
    {"QTreeView", 90, 260},
    {"AUILib::TreeViewQt", 90, 250},
    {"AUILib::RichEditQt", 90, 220},
    {"QCheckBox", 170, 0},
    {"AUILib::CheckBoxQt", 170, 0},
    {"QRadioButton", 170, 0},
    {"AUILib::RadioButtonQt", 170, 0},
    {"QPlainTextEdit", 90, 160},
    {"AUILib::MultiLineEditQt", 90, 160},
    {"QFrame", 90, 0},
    {"AUILib::LineQt", 90, 0},
    {"AUILib::SplitterQt", 90, 0},
    {"QScrollArea", 90, 10},
    {"QSplitter", 80, 0},
    {"QStackedWidget", 80, 0},
    {"AUILib::StackedDialogQt", 80, 0},
    {"AUILib::ScrollAreaQt", 80, 10},
    {"QGroupBox", 70, 0},
    {"AUILib::DrawElementQt", 70, 0},
    {"AUILib::GroupBoxQt", 60, 0},
    {"QTabWidget", 20, 0},
    {"AUILib::TabViewQt", 10, 0},
    {"QDialogButtonBox", 10, 0},
    {"AUILib::ButtonBoxQt", 10, 0},
    {"QSplitterHandle", 10, 0},
    {"CloseButton", 10, 0},
    {"QLineEditIconButton", 10, 0},
    {"QMainWindow", 10, 0},
};

// A background filled with one colour costs a fill, whatever the widget.
constexpr int kSolidFill = 10;

// The looks that paint less than their class's dearest, measured as the
// rows are. A slider's row is its groove and handle at its own thickness,
// on the fewest pixels: the groove is drawn along its length, as thick
// whatever the slider's thickness, so a thicker slider weighs less per
// pixel. Its ticks are short lines at its edges, one per tick on each side
// it shows them: each costs kTickLine thousandths of a combo box's square
// pixel, weighed on the slider's own area, so that ticks weigh as densely
// as they are drawn. A tool button's row is its arrow alone, drawn scaled
// to the whole button; one that draws no arrow, or one beside or under its
// text (in the icon's room), paints its bevel and text.
constexpr long long kTickLine = 4000;
constexpr int kToolButtonNoArrowAlone = 900;

const PaintWeightRow* RowOf(const char* className)
{
    for (const PaintWeightRow& row : kRows) {
        if (std::strcmp(row.className, className) == 0)
            return &row;
    }
    return nullptr;
}

// Whether a sheet with a rule for a part of a widget reaches widget: its
// own, an ancestor's or the application's. A price weighs every widget of a
// window, each under the same ancestors, whose sheets may be long: while a
// SheetReadings stands, each sheet is read once and its answer kept for
// every widget under it.
QHash<const QWidget*, bool>* sheetAnswers = nullptr;
int appSheetAnswer = -1;   // -1: not read in this reading yet

bool AppSheetHasPart()
{
    if (sheetAnswers && appSheetAnswer >= 0)
        return appSheetAnswer != 0;
    const bool part = qApp->styleSheet().contains(QLatin1String("::"));
    if (sheetAnswers)
        appSheetAnswer = part ? 1 : 0;
    return part;
}

bool PartRuleReaches(const QWidget* widget)
{
    if (!sheetAnswers) {
        for (const QWidget* at = widget; at; at = at->parentWidget()) {
            if (at->styleSheet().contains(QLatin1String("::")))
                return true;
        }
        return AppSheetHasPart();
    }
    // The ancestors not answered yet, nearest first, then answered from the
    // top down.
    std::vector<const QWidget*> unanswered;
    bool part = false;
    const QWidget* at = widget;
    for (; at; at = at->parentWidget()) {
        const auto known = sheetAnswers->constFind(at);
        if (known != sheetAnswers->constEnd()) {
            part = known.value();
            break;
        }
        unanswered.push_back(at);
    }
    if (!at)
        part = AppSheetHasPart();
    for (auto next = unanswered.rbegin(); next != unanswered.rend(); ++next) {
        part = part || (*next)->styleSheet().contains(QLatin1String("::"));
        sheetAnswers->insert(*next, part);
    }
    return part;
}

// Whether a style sheet styles the widget: one that reaches it (its own, a
// parent's, the application's) paints it through the sheet's style, which
// draws the gradients, borders and images the sheet names for it. Qt marks
// the widgets the rules of the sheets name for themselves, in any state; a
// widget no rule names is drawn by its own style, at its own cost. A rule
// for a part of a widget (a groove, a handle, a drop-down) Qt does not mark:
// a sheet with any is taken to style every widget it reaches.
bool Styled(const QWidget* widget)
{
    if (std::strcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") != 0)
        return false;
    if (widget->testAttribute(Qt::WA_StyleSheetTarget))
        return true;
    return PartRuleReaches(widget);
}

// Whether the brush widget fills its background with, where it fills it,
// is more than one colour (a gradient, a texture, a pattern).
bool FillsWithPattern(const QWidget* widget)
{
    const Qt::BrushStyle fill = widget->palette().brush(widget->backgroundRole()).style();
    return fill != Qt::SolidPattern && fill != Qt::NoBrush;
}

// The scroll area whose viewport widget is, if any: Qt makes the viewport
// a child of the area itself.
const QAbstractScrollArea* AreaOfViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

// What a slider's style reads of it to paint it (Qt's own filling of it is
// the slider's to call).
QStyleOptionSlider OptionOf(const QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return option;
}

// The tick lines slider draws, as its paint will: one per tick on each side
// it shows them; Qt's slider steps every tick of its interval, the
// library's no more than its groove has pixels (SliderTicks.h).
long long TickLines(const QSlider* slider, const QStyleOptionSlider& option)
{
    const QSlider::TickPosition position = slider->tickPosition();
    if (position == QSlider::NoTicks)
        return 0;
    const int available = slider->style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, slider);
    long long interval = StyleTickInterval(option, available);
    if (qobject_cast<const SliderQt*>(slider)) {
        const int drawn = DrawnTickInterval(option, available);
        if (drawn != option.tickInterval)
            interval = drawn;
    }
    const long long ticks =
        SliderTickCount(option.minimum, option.maximum, static_cast<int>(std::min<long long>(interval, INT_MAX)), 1);
    return ticks * (position == QSlider::TicksBothSides ? 2 : 1);
}

// A slider's groove and handle at row, thinned by its thickness past its
// own, and no less than least (a sheet's paint, over its whole area); then
// its tick lines on its area.
long long SliderWeight(const QSlider* slider, int row, int least)
{
    const bool upright = slider->orientation() == Qt::Vertical;
    // Its thickness without room for ticks: the groove's, whatever its ticks.
    const QStyleOptionSlider option = OptionOf(slider);
    const long long own = slider->style()->pixelMetric(QStyle::PM_SliderThickness, &option, slider);
    const long long across = std::max(1, upright ? slider->width() : slider->height());
    const long long area = std::max(1LL, static_cast<long long>(slider->width()) * slider->height());
    const long long lines = TickLines(slider, option);
    // Far past any budget where the lines are too many to weigh exactly.
    if (lines > LLONG_MAX / kTickLine)
        return INT_MAX;
    const long long groove = (row * std::max(own, 1LL) + across - 1) / across;
    return std::min<long long>(INT_MAX, std::max<long long>(least, groove) + (lines * kTickLine + area - 1) / area);
}

// Whether button draws an arrow alone, over its whole area: the arrow it is
// given, in the style of its own or its style's.
int ToolButtonWeight(const QToolButton* button, int arrowAlone)
{
    if (button->arrowType() == Qt::NoArrow)
        return kToolButtonNoArrowAlone;
    Qt::ToolButtonStyle style = button->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = static_cast<Qt::ToolButtonStyle>(button->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, button));
    return style == Qt::ToolButtonIconOnly ? arrowAlone : kToolButtonNoArrowAlone;
}

// The weight of the look widget has where its class's row is its dearest
// look and the look is one of those above; 0 for any other. A style sheet
// paints the look through its own style, as the dearest at least.
long long LookWeight(const QWidget* widget, const char* className, int row, bool styled)
{
    const int least = styled ? kPaintWeightScale : 0;
    if (std::strcmp(className, "QSlider") == 0 || std::strcmp(className, "AUILib::SliderQt") == 0)
        return SliderWeight(static_cast<const QSlider*>(widget), row, least);
    if (std::strcmp(className, "QToolButton") == 0)
        return std::max(least, ToolButtonWeight(static_cast<const QToolButton*>(widget), row));
    return 0;
}

} // namespace

const PaintWeightRow* PaintWeightRows(int* count)
{
    *count = static_cast<int>(std::size(kRows));
    return kRows;
}

int PaintWeightOf(const QWidget* widget)
{
    // A plain widget (a page, a holder: the library builds Designer's plain
    // widget as a class of its own that paints no more) paints nothing of
    // its own unless it fills its background, or a sheet gives it one (the
    // sheet's style then marks it); a sheet reaching it otherwise draws
    // nothing on it.
    const QMetaObject* type = widget->metaObject();
    const bool plain = type == &QWidget::staticMetaObject || type == &ChildDialogQt::staticMetaObject;
    const bool styled = widget->testAttribute(Qt::WA_StyledBackground) || (!plain && Styled(widget));
    const PaintWeightRow* row = plain ? nullptr : RowOf(type->className());
    const long long look = row ? LookWeight(widget, row->className, row->own, styled) : 0;
    if (!look && styled)
        return kPaintWeightScale;
    int weight = 0;
    if (look) {
        weight = static_cast<int>(look);
    } else if (const QAbstractScrollArea* area = AreaOfViewport(widget)) {
        // A sheet styles a view's contents through the view.
        if (Styled(area))
            return kPaintWeightScale;
        const PaintWeightRow* areaRow = RowOf(area->metaObject()->className());
        weight = areaRow && areaRow->viewport > 0 ? areaRow->viewport : kPaintWeightScale;
    } else if (!plain) {
        weight = row ? row->own : kPaintWeightScale;
    }
    if (widget->autoFillBackground())
        weight = std::max(weight, FillsWithPattern(widget) ? kPaintWeightScale : kSolidFill);
    return weight;
}

SheetReadings::SheetReadings()
{
    if (sheetAnswers)
        return;   // a reading under way keeps its answers
    sheetAnswers = new QHash<const QWidget*, bool>();
    appSheetAnswer = -1;
    owner_ = true;
}

SheetReadings::~SheetReadings()
{
    if (!owner_)
        return;
    delete sheetAnswers;
    sheetAnswers = nullptr;
    appSheetAnswer = -1;
}

bool PaintsOnlyWhatShows(const QWidget* widget)
{
    // A plain frame or group box draws a line or a title; a label its text
    // (the lines in the part being painted) or a picture at its own size.
    // A label that scales its picture makes it at the label's whole size.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->hasScaledContents() && !label->pixmap(Qt::ReturnByValue).isNull())
            return false;
    } else if (widget->metaObject() != &QFrame::staticMetaObject && !qobject_cast<const QGroupBox*>(widget)) {
        return false;
    }
    // A sheet's style may draw a border image or a gradient over the whole
    // rectangle; so may a background filled with a pattern.
    if (widget->testAttribute(Qt::WA_StyledBackground) || Styled(widget))
        return false;
    return !widget->autoFillBackground() || !FillsWithPattern(widget);
}

} // namespace AUILib

#include "PaintWeights.h"

#include "ChildDialogQt.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QMetaObject>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace AUILib {

namespace {

// Measured by bench_paint_weights (release build, Fusion style, offscreen)
// against a combo box, each class at its dearest look the forms admit, at
// 2048 pixels square and, where it has one, at its own height (a line of
// text, a bar): the widest frame, every item or line of text shown,
// checked, pressed, focused, ticks at every step. The dearest of six runs,
// a quarter more, rounded up to ten. A paint that draws into a buffer of the
// widget's size (a bevel, a section) costs mostly the mapping of that
// memory; one that draws text and lines costs what it draws, which weighs
// more beside the combo box when mapping memory is quick.
//
// Dearer than the combo box per pixel: a tool button's arrow alone, drawn
// scaled to the whole button (its arrow is priced by an area of its own as
// well), a slider's ticks at every step in a bar one tick mark wide, and
// tabs along a bar as narrow as their text. The library's combo boxes paint
// as Qt's: they are the unit.
const PaintWeightRow kRows[] = {
    {"QSlider", 3550, 0},
    {"QToolButton", 1880, 0},
    {"AUILib::SliderQt", 1690, 0},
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

const PaintWeightRow* RowOf(const char* className)
{
    for (const PaintWeightRow& row : kRows) {
        if (std::strcmp(row.className, className) == 0)
            return &row;
    }
    return nullptr;
}

// A style sheet that reaches the widget (its own, a parent's, the
// application's) paints it through the sheet's style, which draws
// gradients, borders and images the sheet names.
bool Styled(const QWidget* widget)
{
    return std::strcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") == 0;
}

// The scroll area whose viewport widget is, if any: Qt makes the viewport
// a child of the area itself.
const QAbstractScrollArea* AreaOfViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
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
    if (widget->testAttribute(Qt::WA_StyledBackground) || (!plain && Styled(widget)))
        return kPaintWeightScale;
    int weight = 0;
    if (const QAbstractScrollArea* area = AreaOfViewport(widget)) {
        // A sheet styles a view's contents through the view.
        if (Styled(area))
            return kPaintWeightScale;
        const PaintWeightRow* row = RowOf(area->metaObject()->className());
        weight = row && row->viewport > 0 ? row->viewport : kPaintWeightScale;
    } else if (!plain) {
        const PaintWeightRow* row = RowOf(type->className());
        weight = row ? row->own : kPaintWeightScale;
    }
    if (widget->autoFillBackground()) {
        const Qt::BrushStyle fill = widget->palette().brush(widget->backgroundRole()).style();
        weight = std::max(weight, fill == Qt::SolidPattern || fill == Qt::NoBrush ? kSolidFill : kPaintWeightScale);
    }
    return weight;
}

} // namespace AUILib

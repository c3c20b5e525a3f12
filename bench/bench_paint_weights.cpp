// What each widget class costs to paint per square pixel, its children
// apart, in processor time, against what the paint weights' table
// (PaintWeights.h) lets it cost: the measure behind the table, by which
// the library prices a window before it paints.
//
// Every class a form may name is made as a form makes it (the library's
// control, or Qt's own widget for the few the library has none for), and
// so is every widget Qt makes inside one (a spin box's line edit, a view's
// headers and corner button, a tab bar and its buttons, a splitter's
// handle, a line edit's clear button). Each is shown at its dearest looks:
// the widest frame (lines of 32 pixels, the forms' most), default,
// pressed, checked, focused, ticks at every step, a view's contents
// filling its viewport (lines of text, cells with grid lines, nested rows;
// the viewport is priced by the view's class); at 2048 by 2048 pixels, and
// where a widget has a height of its own (a line of text, a bar) at that
// height as wide, for what it draws whatever its height weighs on fewer
// pixels there. Each look's own paint is rendered alone (no children, no
// background the widget does not fill itself) as a first paint (nothing
// the style cached, memory fresh from the system) and timed in processor
// time, in interleaved rounds; a look's time per square pixel is the
// median of its rounds.
//
// The unit. The painted area's budget (FormPaintPrice.h) is meant to cost
// what a combo box of 4096 by 4096 pixels costs where the table was set,
// where this benchmark measured a combo box's first paint at 77 ns a
// square pixel: the budget's 4096 x 4096 weighted square pixels are 1.29 s
// of processor time (FormPaintPrice.h's 1.1 s is about that: a combo box
// of 4000 by 4000 in a dialog, timed there). The table was set as
// thousandths of that combo box, so a weight is thousandths of that time:
// a look of weight w may cost w x 0.077 ns a square pixel, here as
// anywhere, so that a window priced within the budget paints within about
// the budget's time on the machine at hand. A look fails when it costs
// more than that (beyond 10% and 5 points of noise); on a machine slower
// at drawing than where the table was set, that is a true failure.
// The combo box painted on the spot is no reference: most of its paint is
// the mapping of the fresh buffers its bevel is drawn into (32 MB at 2048
// pixels square), so that it costs 5.5 ns a square pixel where mapping
// memory is quick and 77 where the table was set, while a text or a line
// costs what it draws on either. Against it, most rows read over where
// mapping is quick, up to 3.5 times, although a budget's worth then paints
// in a tenth of the budget's time. The weights promise seconds, so seconds
// are judged: a look dearer than its row in seconds fails on any machine.
// Where mapping is quick a bevel reads far under its row, and a row set too
// low for a bevel shows only where mapping is slow, as where the table was
// set (and here, where mapping 16 MB takes some 60 ms). Each look's ratio
// to the round's dearest combo box (in thousandths, the measure the table
// was set in) is printed beside it for reference, never judged, with what
// each look maps and what mapping 16 MB costs here: it shows how far this
// machine's proportions drift from the table's ("drift" where a row's
// ratio is past its weight).
//
// Prints each look, then a line per row of the table with the dearest
// look's time beside the time the row allows and its ratio to the combo
// box (a REPORT line for each: paint_weights/<row> judged,
// paint_weights_combo/<row> the ratio, goal "-"), and the classes found
// inside each class a form may name. Exits with 1 when a look costs more
// than the weight the price gives it allows, when a class found inside one
// has no row or when a row is measured by no look.
#include "AUILibAny.h"
#include "AUILibConfig.h"
#include "AUILibObjectFactory.h"
#include "BaseGUIObject.h"
#include "BaseImpl.h"
#include "Button.h"
#include "CheckBoxQt.h"
#include "ComboBoxQt.h"
#include "ContextMenu.h"
#include "DrawElementQt.h"
#include "EditQt.h"
#include "FormPaintPrice.h"
#include "FormVocabulary.h"
#include "HyperLinkElement.h"
#include "ListBox.h"
#include "PaintWeights.h"
#include "SpinEditQt.h"
#include "TreeView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QUiLoader>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;
constexpr int kRounds = 5;
// A look is rendered as often as fills this much processor time per round.
constexpr double kLeastNsPerRound = 6e6;
constexpr int kMostRepeats = 400;
// What a look may cost over its weight before it fails: measurement noise.
constexpr double kNoiseFactor = 1.10;
constexpr double kNoisePoints = 5;
// What a combo box's first paint cost per square pixel where the table was
// set, in this benchmark's measure: the budget's time per weighted square
// pixel, of which a weight is thousandths.
constexpr double kComboNsPerPixelAtTable = 77;
constexpr double kBudgetSeconds = kComboNsPerPixelAtTable * 1e-9 * AUILib::kBudgetPaintedArea;
constexpr double kNsPerWeight = kComboNsPerPixelAtTable / AUILib::kPaintWeightScale;
// Frame lines as wide as the forms let them be.
constexpr int kWidestLine = 32;

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double ProcessNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

std::string Name(const QWidget* widget) { return widget->metaObject()->className(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One widget at one look, and its measurements.
struct Look {
    std::string group;                // the row it measures: a class, " viewport" added for a view's contents
    std::string what;                 // the look
    QWidget* target = nullptr;        // rendered: the widget, or a view's viewport
    QWidget* sized = nullptr;         // held at size: the widget, or the view whose viewport is rendered
    QSize size;
    bool focus = false;
    int repeats = 1;
    std::vector<double> nsPerPixel;   // per round
    double mappedBytes = 0;           // memory fresh from the system per paint, the last round
};

// The top-level widget every measured widget lives in: shown, so that
// rendering takes no detour for hidden widgets, and small, so that none of
// them paints on it. Widgets stand outside its area.
class Stage {
public:
    Stage()
    {
        window_.resize(64, 64);
        window_.setAttribute(Qt::WA_KeyboardFocusChange);   // a focus frame shows, as after a Tab
    }

    QWidget* Window() { return &window_; }

    // A widget of the library's control for a form's class.
    QWidget* Control(const char* formClass)
    {
        std::shared_ptr<AUILib::BaseGUIObject> control = AUILib::AUILibObjectFactory::Instance()->Create(formClass);
        if (!control || !control->Create(&window_))
            return nullptr;
        controls_.push_back(control);
        QWidget* widget = control->GetBaseImpl()->GetWndPtr();
        widget->setParent(&window_);
        Place(widget);
        return widget;
    }

    template <typename Control>
    std::shared_ptr<Control> LastControl() const
    {
        return std::dynamic_pointer_cast<Control>(controls_.back());
    }

    // A widget as a form makes one of className: the library's control, or
    // for the few the library has none for, Qt's own.
    QWidget* AsForm(const QString& className)
    {
        if (QWidget* widget = Control(className.toUtf8().constData()))
            return widget;
        if (!AUILib::FormClassBuiltByQt(className))
            return nullptr;
        QWidget* widget = loader_.createWidget(className, &window_);
        Place(widget);
        return widget;
    }

    // Qt's own widget of a class.
    template <typename Widget>
    Widget* QtWidget()
    {
        auto* widget = new Widget(&window_);
        Place(widget);
        return widget;
    }

    void Show()
    {
        window_.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&window_);
        QApplication::processEvents();
    }

private:
    static void Place(QWidget* widget) { widget->setGeometry(100, 100, kSide, kSide); }

    QWidget window_;
    QUiLoader loader_;
    std::vector<std::shared_ptr<AUILib::BaseGUIObject>> controls_;
};

class Looks {
public:
    void Own(QWidget* widget, const std::string& what, bool focus = false)
    {
        if (widget)
            Add(Name(widget), what, widget, widget, QSize(kSide, kSide), focus);
    }

    // A plain widget, which has no row: what it paints, as named.
    void Plain(QWidget* widget, const std::string& group, const std::string& what)
    {
        if (widget)
            Add(group, what, widget, widget, QSize(kSide, kSide), false);
    }

    // A look at a size of its own (a tab bar at its height).
    void OwnAt(QWidget* widget, const std::string& what, const QSize& size)
    {
        if (widget)
            Add(Name(widget), what, widget, widget, size, false);
    }

    // A widget one line of text high (or a bar's width) as wide as the
    // whole side, as forms show it: what it draws whatever its height (a
    // text, a bevel's edges) then weighs on fewer pixels.
    void AtItsHeight(QWidget* widget, const std::string& what)
    {
        if (!widget)
            return;
        const QSize hint = widget->sizeHint();
        const bool upright = widget->property("orientation").toInt() == Qt::Vertical;
        OwnAt(widget, what + (upright ? ", at its width" : ", at its height"),
              upright ? QSize(hint.width(), kSide) : QSize(kSide, hint.height()));
    }

    void ContentsAt(QAbstractScrollArea* view, const std::string& what, const QSize& size)
    {
        if (view)
            Add(Name(view) + " viewport", what, view->viewport(), view, size, false);
    }

    void Contents(QAbstractScrollArea* view, const std::string& what, bool focus = false)
    {
        if (view)
            Add(Name(view) + " viewport", what, view->viewport(), view, QSize(kSide, kSide), focus);
    }

    std::vector<Look>& All() { return looks_; }

private:
    void Add(const std::string& group, const std::string& what, QWidget* target, QWidget* sized, const QSize& size,
             bool focus)
    {
        Look look;
        look.group = group;
        look.what = what;
        look.target = target;
        look.sized = sized;
        look.size = size;
        look.focus = focus;
        looks_.push_back(look);
    }

    std::vector<Look> looks_;
};

// ---- contents that fill a widget ----

QFontMetrics Metrics(const QWidget* widget) { return QFontMetrics(widget->font()); }

int CharsPerLine(const QWidget* widget) { return kSide / std::max(1, Metrics(widget).averageCharWidth()) + 1; }

int LinesPerSide(const QWidget* widget) { return kSide / std::max(1, Metrics(widget).lineSpacing()) + 1; }

QString Words(int chars)
{
    static const QString words = QStringLiteral("what every widget paints per pixel ");
    QString text;
    text.reserve(chars + words.size());
    while (text.size() < chars)
        text += words;
    text.truncate(chars);
    return text;
}

QString FillingWords(const QWidget* widget) { return Words(CharsPerLine(widget) * LinesPerSide(widget)); }

QString FillingLines(const QWidget* widget)
{
    QStringList lines;
    for (int i = 0; i < LinesPerSide(widget) + 2; ++i)
        lines << Words(CharsPerLine(widget));
    return lines.join(QLatin1Char('\n'));
}

QString FillingRichText(const QWidget* widget)
{
    static const QString piece = QStringLiteral("<b>bold</b> <i>italic</i> <span style=\"color:#a03020\">colour</span> "
                                                "<u>underlined</u> <a href=\"x\">link</a> plain words ");
    const int pieces = CharsPerLine(widget) * LinesPerSide(widget) / 40 + 1;
    QString text = QStringLiteral("<p>");
    for (int i = 0; i < pieces; ++i)
        text += piece;
    return text + QStringLiteral("</p>");
}

QString LongText(const QWidget* widget) { return Words(CharsPerLine(widget)); }

// ---- looks ----

// Every frame shape, plain and shaded, with the widest lines, one widget
// each, made by make: for a frame or a line, which is nothing else. Every
// other frame draws as they do; it shows the dearest of them (a shaded box)
// and the one its style draws.
void FrameSweep(Looks& looks, const std::function<QFrame*()>& make, bool everyShape = false)
{
    const std::pair<QFrame::Shape, const char*> shapes[] = {
        {QFrame::Box, "box"},           {QFrame::Panel, "panel"}, {QFrame::WinPanel, "win panel"},
        {QFrame::StyledPanel, "styled"}, {QFrame::HLine, "h line"}, {QFrame::VLine, "v line"}};
    const std::pair<QFrame::Shadow, const char*> shadows[] = {{QFrame::Plain, "plain"}, {QFrame::Sunken, "sunken"}};
    for (const auto& shape : shapes) {
        for (const auto& shadow : shadows) {
            const bool dearest = shape.first == QFrame::Box && shadow.first == QFrame::Sunken;
            const bool styled = shape.first == QFrame::StyledPanel && shadow.first == QFrame::Sunken;
            if (!everyShape && !dearest && !styled)
                continue;
            QFrame* frame = make();
            if (!frame)
                return;
            frame->setFrameShape(shape.first);
            frame->setFrameShadow(shadow.first);
            frame->setLineWidth(kWidestLine);
            frame->setMidLineWidth(kWidestLine);
            looks.Own(frame, std::string("frame ") + shape.second + " " + shadow.second + " 32/32");
        }
    }
}

template <typename Widget>
std::function<Widget*()> AsQt(Stage& stage)
{
    return [&stage]() { return stage.QtWidget<Widget>(); };
}

template <typename Widget>
std::function<Widget*()> AsControl(Stage& stage, const char* formClass)
{
    return [&stage, formClass]() { return qobject_cast<Widget*>(stage.Control(formClass)); };
}

void ComboLooks(Looks& looks, const std::function<QComboBox*()>& make, bool focused = true)
{
    for (bool editable : {false, true}) {
        for (bool focus : {false, true}) {
            if (focus && !focused)
                continue;
            QComboBox* box = make();
            box->addItem(QStringLiteral("an item of the combo box"));
            box->setEditable(editable);
            looks.Own(box, std::string(editable ? "editable" : "not editable") + (focus ? ", focused" : ""), focus);
        }
    }
    QComboBox* line = make();
    line->addItem(LongText(line));
    looks.AtItsHeight(line, "a long item");
}

void PushButtonLooks(Looks& looks, const std::function<QPushButton*()>& make)
{
    auto button = [&make]() {
        QPushButton* widget = make();
        widget->setText(QStringLiteral("Button"));
        widget->setDefault(true);
        widget->setFlat(false);
        return widget;
    };
    looks.Own(button(), "default");
    QPushButton* pressed = button();
    pressed->setDown(true);
    looks.Own(pressed, "default, pressed");
    looks.Own(button(), "default, focused", true);
    QPushButton* checked = button();
    checked->setCheckable(true);
    checked->setChecked(true);
    looks.Own(checked, "default, checked");
    QPushButton* line = button();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "default, a long text");
}

void ToolButtonLooks(Looks& looks, Stage& stage)
{
    auto button = [&stage]() {
        auto* widget = stage.QtWidget<QToolButton>();
        widget->setText(QStringLiteral("Tool"));
        widget->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return widget;
    };
    looks.Own(button(), "text");
    QToolButton* pressed = button();
    pressed->setDown(true);
    looks.Own(pressed, "text, pressed");
    QToolButton* checked = button();
    checked->setCheckable(true);
    checked->setChecked(true);
    looks.Own(checked, "text, checked, focused", true);
    QToolButton* split = button();
    split->setPopupMode(QToolButton::MenuButtonPopup);
    looks.Own(split, "menu button popup");
    QToolButton* arrow = button();
    arrow->setArrowType(Qt::DownArrow);
    arrow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    looks.Own(arrow, "arrow beside text");
    QToolButton* under = button();
    under->setArrowType(Qt::DownArrow);
    under->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    looks.Own(under, "arrow under text");
    // An arrow a text-only button does not draw.
    QToolButton* textOnly = button();
    textOnly->setArrowType(Qt::DownArrow);
    looks.Own(textOnly, "arrow set, text only");
    // Its arrow alone, scaled to the whole button, has a budget of its own
    // as well: it costs more than its area at the largest sizes.
    QToolButton* alone = button();
    alone->setArrowType(Qt::DownArrow);
    alone->setToolButtonStyle(Qt::ToolButtonIconOnly);
    looks.Own(alone, "arrow alone");
    QToolButton* line = button();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "a long text");
}

void SpinLooks(Looks& looks, const std::function<QAbstractSpinBox*()>& make, bool date = false)
{
    auto spin = [&make]() {
        QAbstractSpinBox* box = make();
        if (auto* whole = qobject_cast<QSpinBox*>(box)) {
            whole->setRange(0, 100);
            whole->setValue(50);
        } else if (auto* library = qobject_cast<AUILib::SpinEditQt*>(box)) {
            library->SetRange(0, 100);
            library->SetValue(50);
        } else if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) {
            real->setValue(50);
        }
        return box;
    };
    looks.Own(spin(), "up-down arrows");
    QAbstractSpinBox* plus = spin();
    plus->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    looks.Own(plus, "plus-minus");
    looks.Own(spin(), "up-down arrows, focused", true);
    looks.AtItsHeight(spin(), "up-down arrows");
    if (!date)
        return;
    // A date edit with a calendar draws a combo box's drop-down.
    for (bool focus : {false, true}) {
        auto* popup = qobject_cast<QDateEdit*>(spin());
        popup->setCalendarPopup(true);
        looks.Own(popup, focus ? "calendar popup, focused" : "calendar popup", focus);
    }
    auto* line = qobject_cast<QDateEdit*>(spin());
    line->setCalendarPopup(true);
    looks.AtItsHeight(line, "calendar popup");
}

QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    return palette;
}

void CheckLooks(Looks& looks, const std::function<QCheckBox*()>& make)
{
    auto box = [&make]() {
        QCheckBox* widget = make();
        widget->setText(QStringLiteral("Check box"));
        widget->setTristate(true);
        widget->setCheckState(Qt::PartiallyChecked);
        return widget;
    };
    looks.Own(box(), "partially checked");
    looks.Own(box(), "partially checked, focused", true);
    QCheckBox* dark = box();
    dark->setPalette(DarkPalette());
    looks.Own(dark, "partially checked, dark palette");
    QCheckBox* line = box();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "partially checked, a long text");
    // The library's check box may wrap its text over its whole height.
    if (auto* wrapped = qobject_cast<AUILib::CheckBoxQt*>(line)) {
        wrapped = qobject_cast<AUILib::CheckBoxQt*>(box());
        wrapped->SetWrap(true);
        wrapped->setText(FillingWords(wrapped));
        looks.Own(wrapped, "wrapped text filling it");
    }
}

void RadioLooks(Looks& looks, const std::function<QRadioButton*()>& make)
{
    auto button = [&make]() {
        QRadioButton* widget = make();
        widget->setText(QStringLiteral("Radio button"));
        widget->setChecked(true);
        return widget;
    };
    looks.Own(button(), "checked");
    looks.Own(button(), "checked, focused", true);
    QRadioButton* dark = button();
    dark->setPalette(DarkPalette());
    looks.Own(dark, "checked, dark palette");
    QRadioButton* line = button();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "checked, a long text");
}

void LineEditLooks(Looks& looks, const std::function<QLineEdit*()>& make)
{
    QLineEdit* text = make();
    text->setText(LongText(text));
    looks.Own(text, "text");
    QLineEdit* selected = make();
    selected->setText(LongText(selected));
    looks.Own(selected, "text, focused", true);
    QLineEdit* placeholder = make();
    placeholder->setPlaceholderText(LongText(placeholder));
    looks.Own(placeholder, "placeholder");
    QLineEdit* clear = make();
    clear->setClearButtonEnabled(true);
    clear->setText(LongText(clear));
    looks.Own(clear, "text, clear button");
    QLineEdit* line = make();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "text");
}

void ProgressLooks(Looks& looks, const std::function<QProgressBar*()>& make)
{
    auto bar = [&make]() {
        QProgressBar* widget = make();
        widget->setRange(0, 100);
        widget->setValue(50);
        widget->setTextVisible(true);
        return widget;
    };
    looks.Own(bar(), "50%, text");
    QProgressBar* vertical = bar();
    vertical->setOrientation(Qt::Vertical);
    looks.Own(vertical, "50%, text, vertical");
    QProgressBar* busy = bar();
    busy->setRange(0, 0);
    looks.Own(busy, "busy");
    QProgressBar* inverted = bar();
    inverted->setInvertedAppearance(true);
    looks.Own(inverted, "50%, text, inverted");
    looks.AtItsHeight(bar(), "50%, text");
    QProgressBar* busyLine = bar();
    busyLine->setRange(0, 0);
    looks.AtItsHeight(busyLine, "busy");
}

void ScrollBarLooks(Looks& looks, const std::function<QScrollBar*()>& make)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (bool pressed : {false, true}) {
            QScrollBar* bar = make();
            bar->setOrientation(orientation);
            bar->setRange(0, 100);
            bar->setPageStep(10);
            bar->setValue(50);
            bar->setSliderDown(pressed);
            looks.Own(bar, std::string(orientation == Qt::Horizontal ? "horizontal" : "vertical") +
                               (pressed ? ", pressed" : ""));
        }
        QScrollBar* line = make();
        line->setOrientation(orientation);
        line->setRange(0, 100);
        line->setPageStep(10);
        looks.AtItsHeight(line, orientation == Qt::Horizontal ? "horizontal" : "vertical");
    }
}

// A slider draws its groove and handle, and a line per tick on each side it
// shows them: none, a few, one per pixel of the groove, and (Qt's own
// slider, which steps every one) five per pixel. Each at the whole side,
// where the ticks are short lines along two of its edges, and at its own
// height, where they weigh on the fewest pixels.
void SliderLooks(Looks& looks, const std::function<QSlider*()>& make)
{
    const struct {
        const char* what;
        int maximum;
        QSlider::TickPosition position;
    } ticks[] = {
        {"no ticks", 2048, QSlider::NoTicks},
        {"a tick per 64 pixels below", 32, QSlider::TicksBelow},
        {"a tick per 64 pixels both sides", 32, QSlider::TicksBothSides},
        {"a tick per 8 pixels both sides", 256, QSlider::TicksBothSides},
        {"a tick per pixel both sides", 2048, QSlider::TicksBothSides},
        {"10,001 ticks both sides", 10000, QSlider::TicksBothSides},
    };
    auto slider = [&make](Qt::Orientation orientation, int maximum, QSlider::TickPosition position) {
        QSlider* widget = make();
        widget->setOrientation(orientation);
        widget->setRange(0, maximum);
        widget->setValue(maximum / 2);
        widget->setTickInterval(1);
        widget->setTickPosition(position);
        return widget;
    };
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const std::string way = orientation == Qt::Horizontal ? ", horizontal" : ", vertical";
        for (const auto& t : ticks) {
            looks.Own(slider(orientation, t.maximum, t.position), t.what + way);
            looks.AtItsHeight(slider(orientation, t.maximum, t.position), t.what + way);
        }
        QSlider* pressed = slider(orientation, 10000, QSlider::TicksBothSides);
        pressed->setSliderDown(true);
        looks.AtItsHeight(pressed, "10,001 ticks both sides, pressed" + way);
        QSlider* bare = slider(orientation, 100, QSlider::NoTicks);
        bare->setSliderDown(true);
        looks.AtItsHeight(bare, "no ticks, pressed" + way);
    }
}

void LabelLooks(Looks& looks, const std::function<QLabel*()>& make)
{
    FrameSweep(looks, [&make]() {
        QLabel* label = make();
        label->setText(QStringLiteral("Label"));
        return label;
    });
    QLabel* wrapped = make();
    wrapped->setWordWrap(true);
    wrapped->setText(FillingWords(wrapped));
    looks.Own(wrapped, "wrapped text filling it");
    QLabel* rich = make();
    rich->setWordWrap(true);
    rich->setTextFormat(Qt::RichText);
    rich->setText(FillingRichText(rich));
    looks.Own(rich, "rich text filling it");
    QLabel* line = make();
    line->setText(LongText(line));
    looks.AtItsHeight(line, "a line of text");
    QLabel* richLine = make();
    richLine->setTextFormat(Qt::RichText);
    richLine->setText(QStringLiteral("<b>") + LongText(richLine) + QStringLiteral("</b>"));
    looks.AtItsHeight(richLine, "a line of rich text");
}

void GroupBoxLooks(Looks& looks, const std::function<QGroupBox*()>& make)
{
    auto box = [&make]() {
        QGroupBox* widget = make();
        widget->setTitle(QStringLiteral("Group box"));
        widget->setCheckable(true);
        widget->setChecked(true);
        return widget;
    };
    looks.Own(box(), "checkable, checked, title");
    looks.Own(box(), "checkable, checked, title, focused", true);
    QGroupBox* flat = box();
    flat->setFlat(true);
    looks.Own(flat, "flat, checkable, checked, title");
}

void TabWidgetLooks(Looks& looks, const std::function<QTabWidget*()>& make)
{
    for (bool document : {false, true}) {
        QTabWidget* tabs = make();
        for (int i = 0; i < 30; ++i)
            tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(i));
        tabs->setDocumentMode(document);
        looks.Own(tabs, document ? "30 pages, document mode" : "30 pages");
    }
}

void TabBarLooks(Looks& looks, Stage& stage)
{
    auto bar = [&stage](QTabBar::Shape shape) {
        auto* tabs = stage.QtWidget<QTabBar>();
        tabs->setShape(shape);
        tabs->setUsesScrollButtons(false);
        for (int i = 0; i < 40; ++i)
            tabs->addTab(QStringLiteral("Tab %1").arg(i));
        tabs->setCurrentIndex(1);
        return tabs;
    };
    looks.Own(bar(QTabBar::RoundedNorth), "40 tabs");
    // Tabs are as high as their text, not as the bar: at its own height a
    // bar is all tabs.
    QTabBar* north = bar(QTabBar::RoundedNorth);
    looks.OwnAt(north, "40 tabs, at its height", QSize(kSide, north->sizeHint().height()));
    QTabBar* west = bar(QTabBar::RoundedWest);
    looks.OwnAt(west, "40 tabs west, at its width", QSize(west->sizeHint().width(), kSide));
    QTabBar* closable = bar(QTabBar::RoundedNorth);
    closable->setTabsClosable(true);
    looks.OwnAt(closable, "40 closable tabs, at its height", QSize(kSide, closable->sizeHint().height()));
}

// Headers stand where their view puts them, as high as a line of text: a
// header alone shows its sections at the whole side. Also in the style the
// library's list box gives its header.
void HeaderLooks(Looks& looks, Stage& stage)
{
    auto* list = qobject_cast<QTableView*>(stage.Control("QListWidget"));
    QStyle* listHeaderStyle = list->horizontalHeader()->style();
    for (QStyle* style : {static_cast<QStyle*>(nullptr), listHeaderStyle}) {
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            auto* model = new QStandardItemModel(40, 40, stage.Window());
            for (int i = 0; i < 40; ++i) {
                model->setHeaderData(i, Qt::Horizontal, QStringLiteral("Column %1").arg(i));
                model->setHeaderData(i, Qt::Vertical, QStringLiteral("Row %1").arg(i));
            }
            auto* header = new QHeaderView(orientation, stage.Window());
            header->setGeometry(100, 100, kSide, kSide);
            header->setModel(model);
            header->setSortIndicatorShown(true);
            header->setSortIndicator(1, Qt::AscendingOrder);
            if (style)
                header->setStyle(style);
            const std::string what = std::string(orientation == Qt::Horizontal ? "40 sections, sorted" : "40 rows") +
                                     (style ? ", the list box's style" : "");
            looks.Own(header, what);
            looks.Contents(header, what);
        }
        auto* model = new QStandardItemModel(1, 40, stage.Window());
        auto* header = new QHeaderView(Qt::Horizontal, stage.Window());
        header->setModel(model);
        header->setSortIndicatorShown(true);
        if (style)
            header->setStyle(style);
        const QSize size(kSide, header->sizeHint().height());
        header->setGeometry(100, 100, size.width(), size.height());
        looks.ContentsAt(header, std::string("40 sections, at its height") + (style ? ", the list box's style" : ""),
                         size);
    }
}

void ScrollAreaLooks(Looks& looks, const std::function<QScrollArea*()>& make)
{
    FrameSweep(looks, make);
    QScrollArea* area = make();
    auto* contents = new QWidget;
    contents->resize(2 * kSide, 2 * kSide);
    area->setWidget(contents);
    looks.Contents(area, "contents larger than it");
}

void TextEditLooks(Looks& looks, const std::function<QTextEdit*()>& make)
{
    FrameSweep(looks, make);
    QTextEdit* lines = make();
    lines->setPlainText(FillingLines(lines));
    looks.Contents(lines, "lines of text");
    QTextEdit* rich = make();
    rich->setHtml(FillingRichText(rich));
    looks.Contents(rich, "rich text");
    QTextEdit* selected = make();
    selected->setPlainText(FillingLines(selected));
    selected->selectAll();
    looks.Contents(selected, "lines of text, selected, focused", true);
}

void PlainTextEditLooks(Looks& looks, const std::function<QPlainTextEdit*()>& make)
{
    FrameSweep(looks, make);
    QPlainTextEdit* lines = make();
    lines->setPlainText(FillingLines(lines));
    looks.Contents(lines, "lines of text");
    QPlainTextEdit* selected = make();
    selected->setPlainText(FillingLines(selected));
    selected->selectAll();
    looks.Contents(selected, "lines of text, selected, focused", true);
}

// Rows and columns enough to fill a view of cells of Qt's default sizes.
constexpr int kTableRows = kSide / 20 + 2;
constexpr int kTableColumns = kSide / 64 + 2;

QString CellText(int row, int column) { return QStringLiteral("cell %1, %2 of the table").arg(row).arg(column); }

void FillTable(QTableWidget* table)
{
    table->setRowCount(kTableRows);
    table->setColumnCount(kTableColumns);
    for (int row = 0; row < kTableRows; ++row) {
        for (int column = 0; column < kTableColumns; ++column)
            table->setItem(row, column, new QTableWidgetItem(CellText(row, column)));
    }
}

void TableWidgetLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsQt<QTableWidget>(stage));
    QTableWidget* cells = stage.QtWidget<QTableWidget>();
    FillTable(cells);
    looks.Contents(cells, "cells, grid lines");
    QTableWidget* selected = stage.QtWidget<QTableWidget>();
    FillTable(selected);
    selected->selectAll();
    looks.Contents(selected, "cells, grid lines, selected, focused", true);
}

void TableViewLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsQt<QTableView>(stage));
    for (bool selected : {false, true}) {
        auto* model = new QStandardItemModel(kTableRows, kTableColumns, stage.Window());
        for (int row = 0; row < kTableRows; ++row) {
            for (int column = 0; column < kTableColumns; ++column)
                model->setItem(row, column, new QStandardItem(CellText(row, column)));
        }
        auto* view = stage.QtWidget<QTableView>();
        view->setModel(model);
        if (selected)
            view->selectAll();
        looks.Contents(view, selected ? "cells, grid lines, selected, focused" : "cells, grid lines", selected);
    }
}

void ListWidgetLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsQt<QListWidget>(stage));
    for (bool selected : {false, true}) {
        auto* list = stage.QtWidget<QListWidget>();
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int i = 0; i < LinesPerSide(list) + 2; ++i)
            list->addItem(LongText(list));
        if (selected)
            list->selectAll();
        looks.Contents(list, selected ? "items, selected, focused" : "items", selected);
    }
}

// The library's list box: as a form's list or table, with its own
// delegate and header style.
void ListBoxLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsControl<QFrame>(stage, "QListWidget"));
    enum Extra { None, Selected, Checked };
    for (Extra extra : {None, Selected, Checked}) {
        auto* view = qobject_cast<QAbstractScrollArea*>(stage.Control("QListWidget"));
        auto list = stage.LastControl<AUILib::ListBox>();
        list->SetColumnsCount(kTableColumns);
        for (int column = 0; column < kTableColumns; ++column) {
            list->SetColumnName(column, QStringLiteral("Column %1").arg(column).toStdWString());
            list->SetColumnWidth(column, 100);
        }
        list->EnableColumnNames(true);
        list->SetShowGridlines(true);
        list->SetSingleSelection(false);
        if (extra == Checked)
            list->SetCheckMode(AUILib::ListBox::CheckUser);
        for (int row = 0; row < kTableRows; ++row) {
            std::list<std::wstring> texts;
            for (int column = 0; column < kTableColumns; ++column)
                texts.push_back(CellText(row, column).toStdWString());
            list->AddItemEx(texts);
            if (extra == Selected)
                list->SetSel(row, true);
            if (extra == Checked)
                list->SetCheck(row, true);
        }
        looks.Contents(view, extra == None       ? "cells, grid lines, column names"
                             : extra == Selected ? "cells, grid lines, column names, selected, focused"
                                                 : "cells, grid lines, column names, check boxes",
                       extra == Selected);
    }
}

void FillTreeModel(QStandardItemModel* model, int columns, const QString& text)
{
    for (int top = 0; top < 20; ++top) {
        QList<QStandardItem*> row;
        for (int column = 0; column < columns; ++column)
            row << new QStandardItem(text);
        for (int child = 0; child < 3; ++child) {
            QList<QStandardItem*> childRow;
            for (int column = 0; column < columns; ++column)
                childRow << new QStandardItem(text);
            for (int grandchild = 0; grandchild < 2; ++grandchild) {
                QList<QStandardItem*> grandchildRow;
                for (int column = 0; column < columns; ++column)
                    grandchildRow << new QStandardItem(text);
                childRow.first()->appendRow(grandchildRow);
            }
            row.first()->appendRow(childRow);
        }
        model->appendRow(row);
    }
}

void TreeViewLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsQt<QTreeView>(stage));
    for (bool selected : {false, true}) {
        auto* model = new QStandardItemModel(0, 8, stage.Window());
        auto* view = stage.QtWidget<QTreeView>();
        FillTreeModel(model, 8, QStringLiteral("an item of the tree"));
        view->setModel(model);
        view->setAlternatingRowColors(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->expandAll();
        if (selected)
            view->selectAll();
        looks.Contents(view, selected ? "nested rows, 8 columns, alternating, selected, focused"
                                      : "nested rows, 8 columns, alternating",
                       selected);
    }
}

// The library's tree: its own style and delegate.
void LibraryTreeLooks(Looks& looks, Stage& stage)
{
    FrameSweep(looks, AsControl<QFrame>(stage, "QTreeView"));
    enum Extra { None, Selected, Checked };
    for (Extra extra : {None, Selected, Checked}) {
        auto* view = qobject_cast<QTreeView*>(stage.Control("QTreeView"));
        auto tree = stage.LastControl<AUILib::TreeView>();
        tree->SetHeaderVisible(true);
        tree->SetHeaderLabel(L"Name");
        tree->SetMultiSelection(true);
        if (extra == Checked)
            tree->SetCheckMode(2);
        const std::wstring text = LongText(view).toStdWString();
        std::vector<QStandardItem*> items;
        for (int top = 0; top < 20; ++top) {
            QStandardItem* item = tree->AddItem(text);
            items.push_back(item);
            for (int child = 0; child < 3; ++child) {
                QStandardItem* sub = tree->AddSubItem(text, AUILib::any(), item);
                items.push_back(sub);
                for (int grandchild = 0; grandchild < 2; ++grandchild)
                    items.push_back(tree->AddSubItem(text, AUILib::any(), sub));
                tree->SetExpanded(sub, true);
            }
            tree->SetExpanded(item, true);
        }
        for (QStandardItem* item : items) {
            if (extra == Selected)
                tree->SelectItem(item, true);
            if (extra == Checked)
                tree->SetCheck(item, true);
        }
        looks.Contents(view, extra == None       ? "nested rows, header"
                             : extra == Selected ? "nested rows, header, selected, focused"
                                                 : "nested rows, header, check boxes",
                       extra == Selected);
    }
}

void DrawElementLooks(Looks& looks, Stage& stage)
{
    looks.Own(stage.Control("DrawElement"), "border");
    auto* picture = qobject_cast<AUILib::DrawElementQt*>(stage.Control("DrawElement"));
    if (picture) {
        QImage image(kSide, kSide, QImage::Format_ARGB32);
        image.fill(QColor(120, 160, 200, 180));
        picture->DrawImage(image, 0, 0);
    }
    looks.Own(picture, "border, a picture as large as it");
}

void ButtonBoxLooks(Looks& looks, const std::function<QDialogButtonBox*()>& make)
{
    QDialogButtonBox* box = make();
    box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    looks.Own(box, "three buttons");
}

void SplitterLooks(Looks& looks, const std::function<QSplitter*()>& make) { FrameSweep(looks, make); }

// Widgets a sheet reaches but names nothing of (a form's sheet that colours
// its checked tool buttons, over frames, a group box and sliders): drawn by
// their own style, and weighed by their rows.
void UnderAnotherClassesSheet(Looks& looks, Stage& stage)
{
    auto* holder = stage.QtWidget<QWidget>();
    holder->setStyleSheet(QStringLiteral("QToolButton:checked { background-color: red; color: white; "
                                         "border-radius: 4px; }"));
    auto under = [holder](QWidget* widget) {
        widget->setParent(holder);
        widget->setGeometry(0, 0, kSide, kSide);
        return widget;
    };
    const std::string sheet = ", under a sheet naming another class";
    auto* frame = qobject_cast<QFrame*>(under(stage.QtWidget<QFrame>()));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(kWidestLine);
    frame->setMidLineWidth(kWidestLine);
    looks.Own(frame, "frame box sunken 32/32" + sheet);
    auto* box = qobject_cast<QGroupBox*>(under(stage.Control("QGroupBox")));
    box->setTitle(QStringLiteral("Group box"));
    box->setCheckable(true);
    looks.Own(box, "checkable, checked, title" + sheet);
    auto* label = qobject_cast<QLabel*>(under(stage.Control("QLabel")));
    label->setText(LongText(label));
    looks.AtItsHeight(label, "a line of text" + sheet);
    auto* slider = qobject_cast<QSlider*>(under(stage.Control("QSlider")));
    slider->setOrientation(Qt::Vertical);
    slider->setRange(0, 2048);
    slider->setTickInterval(256);
    slider->setTickPosition(QSlider::TicksBothSides);
    looks.AtItsHeight(slider, "a tick per 256 pixels" + sheet);
}

// Every look of every class, each on a widget of its own.
void AddLooks(Looks& looks, Stage& stage)
{
    ComboLooks(looks, AsQt<QComboBox>(stage));
    // The library's combo boxes paint as Qt's (a focus frame costs nothing
    // beside the bevel).
    ComboLooks(looks, AsControl<QComboBox>(stage, "QComboBox"), false);
    ComboLooks(looks, AsControl<QComboBox>(stage, "QComboBoxFS"), false);
    if (auto* listMode = qobject_cast<AUILib::ComboBoxQt*>(stage.Control("QComboBox"))) {
        listMode->addItem(QStringLiteral("an item of the combo box"));
        listMode->SetEditListMode(true);
        looks.Own(listMode, "edit list mode");
    }

    PushButtonLooks(looks, AsQt<QPushButton>(stage));
    PushButtonLooks(looks, AsControl<QPushButton>(stage, "QPushButton"));
    if (auto* arrow = qobject_cast<QPushButton*>(stage.Control("QPushButton"))) {
        arrow->setText(QStringLiteral("Button"));
        arrow->setDefault(true);
        stage.LastControl<AUILib::Button>()->InsertMenuBar(std::make_shared<AUILib::ContextMenu>(), true);
        looks.Own(arrow, "default, menu arrow");
    }
    ToolButtonLooks(looks, stage);

    SpinLooks(looks, AsQt<QSpinBox>(stage));
    SpinLooks(looks, AsControl<QAbstractSpinBox>(stage, "QSpinBox"));
    SpinLooks(looks, AsQt<QDoubleSpinBox>(stage));
    SpinLooks(looks, AsControl<QAbstractSpinBox>(stage, "QDoubleSpinBox"));
    SpinLooks(looks, AsQt<QDateEdit>(stage), true);
    SpinLooks(looks, AsControl<QAbstractSpinBox>(stage, "QDateEdit"), true);

    CheckLooks(looks, AsQt<QCheckBox>(stage));
    CheckLooks(looks, AsControl<QCheckBox>(stage, "QCheckBox"));
    RadioLooks(looks, AsQt<QRadioButton>(stage));
    RadioLooks(looks, AsControl<QRadioButton>(stage, "QRadioButton"));
    LineEditLooks(looks, AsQt<QLineEdit>(stage));
    LineEditLooks(looks, AsControl<QLineEdit>(stage, "QLineEdit"));
    if (auto* extended = qobject_cast<AUILib::EditQt*>(stage.Control("QLineEdit"))) {
        const QString icon = QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png");
        extended->EnableExtendedButton(icon, icon);
        extended->setText(LongText(extended));
        looks.Own(extended, "text, extended button");
    }

    ProgressLooks(looks, AsQt<QProgressBar>(stage));
    ProgressLooks(looks, AsControl<QProgressBar>(stage, "QProgressBar"));
    ScrollBarLooks(looks, AsQt<QScrollBar>(stage));
    ScrollBarLooks(looks, AsControl<QScrollBar>(stage, "QScrollBar"));
    SliderLooks(looks, AsQt<QSlider>(stage));
    SliderLooks(looks, AsControl<QSlider>(stage, "QSlider"));

    LabelLooks(looks, AsQt<QLabel>(stage));
    LabelLooks(looks, AsControl<QLabel>(stage, "QLabel"));
    FrameSweep(looks, [&stage]() {
        auto* link = qobject_cast<QLabel*>(stage.Control("HyperLinkElement"));
        stage.LastControl<AUILib::HyperLinkElement>()->SetText(L"a link");
        return link;
    });
    if (auto* link = qobject_cast<QLabel*>(stage.Control("HyperLinkElement"))) {
        link->setWordWrap(true);
        stage.LastControl<AUILib::HyperLinkElement>()->SetText(FillingWords(link).toStdWString());
        looks.Own(link, "link text filling it");
    }
    if (auto* link = qobject_cast<QLabel*>(stage.Control("HyperLinkElement"))) {
        stage.LastControl<AUILib::HyperLinkElement>()->SetText(LongText(link).toStdWString());
        looks.AtItsHeight(link, "a line of link text");
    }
    FrameSweep(looks, AsQt<QFrame>(stage), true);
    FrameSweep(looks, AsControl<QFrame>(stage, "Line"), true);
    GroupBoxLooks(looks, AsQt<QGroupBox>(stage));
    GroupBoxLooks(looks, AsControl<QGroupBox>(stage, "QGroupBox"));

    TabWidgetLooks(looks, AsQt<QTabWidget>(stage));
    TabWidgetLooks(looks, AsControl<QTabWidget>(stage, "QTabWidget"));
    TabBarLooks(looks, stage);
    FrameSweep(looks, AsQt<QStackedWidget>(stage));
    FrameSweep(looks, AsControl<QStackedWidget>(stage, "QStackedWidget"));
    SplitterLooks(looks, AsQt<QSplitter>(stage));
    SplitterLooks(looks, AsControl<QSplitter>(stage, "QSplitter"));
    ButtonBoxLooks(looks, AsQt<QDialogButtonBox>(stage));
    ButtonBoxLooks(looks, AsControl<QDialogButtonBox>(stage, "QDialogButtonBox"));
    HeaderLooks(looks, stage);

    ScrollAreaLooks(looks, AsQt<QScrollArea>(stage));
    ScrollAreaLooks(looks, AsControl<QScrollArea>(stage, "QScrollArea"));
    TextEditLooks(looks, AsQt<QTextEdit>(stage));
    TextEditLooks(looks, AsControl<QTextEdit>(stage, "QTextEdit"));
    PlainTextEditLooks(looks, AsQt<QPlainTextEdit>(stage));
    PlainTextEditLooks(looks, AsControl<QPlainTextEdit>(stage, "QPlainTextEdit"));
    TableWidgetLooks(looks, stage);
    TableViewLooks(looks, stage);
    ListWidgetLooks(looks, stage);
    ListBoxLooks(looks, stage);
    TreeViewLooks(looks, stage);
    LibraryTreeLooks(looks, stage);
    DrawElementLooks(looks, stage);
    looks.Own(stage.AsForm(QStringLiteral("QMainWindow")), "empty");

    UnderAnotherClassesSheet(looks, stage);

    // A background filled with one colour, on a plain widget and on a form's.
    auto* filled = stage.QtWidget<QWidget>();
    filled->setAutoFillBackground(true);
    looks.Plain(filled, "QWidget, filled", "filled with one colour");
    QWidget* page = stage.Control("QWidget");
    page->setAutoFillBackground(true);
    looks.Plain(page, "AUILib::ChildDialogQt, filled", "filled with one colour");
}

// ---- the widgets Qt makes inside a form's classes ----

bool InWindow(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* at = widget; at && at != root; at = at->parentWidget()) {
        if (at->isWindow())
            return true;
    }
    return false;
}

// Widgets as a form makes them, with the looks that make Qt add widgets
// inside: items, pages, panes, headers, buttons.
std::vector<QWidget*> FormWidgets(Stage& stage)
{
    std::vector<QWidget*> roots;
    for (const auto& entry : AUILib::FormWidgetClasses()) {
        if (entry.first == QLatin1String("QDialog"))
            continue;   // the window itself, priced as an empty dialog
        if (QWidget* widget = stage.AsForm(entry.first))
            roots.push_back(widget);
        else
            std::printf("a form's class not made: %s\n", qPrintable(entry.first));
    }
    auto* combo = qobject_cast<QComboBox*>(stage.Control("QComboBox"));
    combo->setEditable(true);
    roots.push_back(combo);
    auto* fileCombo = qobject_cast<QComboBox*>(stage.Control("QComboBoxFS"));
    fileCombo->setEditable(true);
    roots.push_back(fileCombo);
    auto* edit = qobject_cast<AUILib::EditQt*>(stage.Control("QLineEdit"));
    edit->setClearButtonEnabled(true);
    edit->setText(QStringLiteral("text"));
    const QString icon = QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png");
    edit->EnableExtendedButton(icon, icon);
    roots.push_back(edit);
    auto* tabs = qobject_cast<QTabWidget*>(stage.Control("QTabWidget"));
    tabs->setTabsClosable(true);
    for (int i = 0; i < 200; ++i)
        tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(i));
    roots.push_back(tabs);
    auto* splitter = qobject_cast<QSplitter*>(stage.Control("QSplitter"));
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    roots.push_back(splitter);
    auto* buttons = qobject_cast<QDialogButtonBox*>(stage.Control("QDialogButtonBox"));
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    roots.push_back(buttons);
    QWidget* list = stage.Control("QListWidget");
    auto listBox = stage.LastControl<AUILib::ListBox>();
    listBox->SetColumnsCount(3);
    listBox->EnableColumnNames(true);
    for (int row = 0; row < 100; ++row)
        listBox->AddItem(L"item");
    roots.push_back(list);
    QWidget* tree = stage.Control("QTreeView");
    for (int row = 0; row < 100; ++row)
        stage.LastControl<AUILib::TreeView>()->AddItem(L"item");
    roots.push_back(tree);
    QWidget* iconAbove = stage.Control("QPushButton");
    auto button = stage.LastControl<AUILib::Button>();
    button->SetText(L"Button");
    button->SetStyle(AUILib::Button::IconAboveText);
    roots.push_back(iconAbove);
    auto* calendar = qobject_cast<QDateEdit*>(stage.Control("QDateEdit"));
    calendar->setCalendarPopup(true);
    roots.push_back(calendar);
    auto* scrolled = qobject_cast<QScrollArea*>(stage.Control("QScrollArea"));
    scrolled->setWidget(stage.Control("QWidget"));
    roots.push_back(scrolled);
    return roots;
}

bool IsPlain(const QWidget* widget)
{
    return widget->metaObject() == &QWidget::staticMetaObject ||
           std::string(widget->metaObject()->className()) == "AUILib::ChildDialogQt";
}

const AUILib::PaintWeightRow* RowNamed(const std::string& name)
{
    int count = 0;
    const AUILib::PaintWeightRow* rows = AUILib::PaintWeightRows(&count);
    for (int i = 0; i < count; ++i) {
        if (name == rows[i].className)
            return &rows[i];
    }
    return nullptr;
}

// Prints what each form's class holds; adds a look for each widget inside
// one with a row (as it stands there, at the whole side), and for a view's
// viewport. Returns the classes inside that have no row.
std::set<std::string> LooksInside(const std::vector<QWidget*>& roots, Looks& looks)
{
    std::set<std::string> missing;
    std::map<std::string, std::set<std::string>> inside, inPopups;
    std::set<std::pair<std::string, std::string>> measured;
    for (QWidget* root : roots) {
        for (QWidget* child : root->findChildren<QWidget*>()) {
            const std::string name = Name(child);
            if (InWindow(child, root)) {
                inPopups[Name(root)].insert(name);
                continue;
            }
            const auto* area = qobject_cast<QAbstractScrollArea*>(child->parentWidget());
            const bool viewport = area && area->viewport() == child;
            const bool filled = child->autoFillBackground();
            if (IsPlain(child)) {
                inside[Name(root)].insert(name + (viewport ? " (viewport)" : filled ? " (filled)" : " (container)"));
                if (!viewport && !filled && measured.insert({Name(root), name}).second) {
                    child->setGeometry(0, 0, kSide, kSide);
                    looks.Plain(child, name + ", container", "inside " + Name(root));
                }
                continue;
            }
            inside[Name(root)].insert(name);
            if (!RowNamed(name))
                missing.insert(name);
            if (!measured.insert({Name(root), name}).second)
                continue;
            child->setGeometry(0, 0, kSide, kSide);
            looks.Own(child, "inside " + Name(root));
            if (auto* view = qobject_cast<QAbstractScrollArea*>(child))
                looks.Contents(view, "inside " + Name(root));
        }
    }
    std::printf("\nwidgets inside the forms' classes (plain widgets: a view's viewport, a container that paints "
                "nothing, or one filled with one colour):\n");
    for (QWidget* root : roots) {
        const auto found = inside.find(Name(root));
        if (found == inside.end())
            continue;
        std::string list;
        for (const std::string& name : found->second)
            list += (list.empty() ? "" : ", ") + name;
        std::printf("  %s: %s\n", Name(root).c_str(), list.c_str());
        inside.erase(found);
    }
    for (const auto& popup : inPopups) {
        std::string list;
        for (const std::string& name : popup.second)
            list += (list.empty() ? "" : ", ") + name;
        std::printf("  %s, in its popup window (not shown with the dialog): %s\n", popup.first.c_str(), list.c_str());
    }
    return missing;
}

// ---- measuring ----

// Makes the look's widget as it is to be measured: its size, shown, and
// focused where the look says so.
void Prepare(Look& look)
{
    if (look.sized->size() != look.size)
        look.sized->resize(look.size);
    for (QWidget* at = look.sized; at && !at->isWindow(); at = at->parentWidget()) {
        if (at->isHidden())
            at->show();
    }
    if (look.focus && !look.sized->hasFocus())
        look.sized->setFocus(Qt::TabFocusReason);
}

// Each paint as a widget's first: the styles keep what they drew for a
// widget of the same size and state in the pixmap cache, and the next such
// widget, or the same one painted again, only copies it.
double RenderNs(Look& look, QImage& image, int repeats)
{
    double total = 0;
    long faults = 0;
    for (int i = 0; i < repeats; ++i) {
        QPixmapCache::clear();
        const long faultsBefore = MinorFaults();
        const double start = ProcessNs();
        look.target->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        total += ProcessNs() - start;
        faults += MinorFaults() - faultsBefore;
    }
    look.mappedBytes = static_cast<double>(faults) / repeats * static_cast<double>(sysconf(_SC_PAGESIZE));
    return total / repeats;
}

// What mapping memory costs on this machine: a buffer of a 2048 by 2048
// picture (16 MB) fresh from the system, written once and given back, the
// median of a few, in milliseconds.
double MappingMs()
{
    const size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const double start = ProcessNs();
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return 0;
        std::memset(memory, i + 1, bytes);
        munmap(memory, bytes);
        times.push_back(ProcessNs() - start);
    }
    return Median(times) / 1e6;
}

// How often a round renders the look; false when the widget does not keep
// its size: a widget inside another that lays it out again as it paints (a
// view's header, a scroll bar's container). Such a class is measured alone;
// where its parent holds it, a few pixels high, rendering it costs more
// than what it paints.
bool Calibrate(Look& look, QImage& image)
{
    Prepare(look);
    const double once = RenderNs(look, image, 2);   // the first polishes it and lays out what it shows
    if (look.sized->size() != look.size)
        return false;
    look.repeats = std::clamp(static_cast<int>(std::ceil(kLeastNsPerRound / std::max(once, 1.0))), 1, kMostRepeats);
    return true;
}

void MeasureRound(Look& look, QImage& image)
{
    Prepare(look);
    const double area = static_cast<double>(look.target->width()) * look.target->height();
    look.nsPerPixel.push_back(RenderNs(look, image, look.repeats) / std::max(area, 1.0));
}

// A row's looks: those the price gives the row's weight (the others, a
// slider's ticks or a tool button that draws no arrow alone, are weighed
// by a look of their own, each judged on its own line).
struct Group {
    double nsPerPixel = 0;                                // the dearest look's
    std::string dearest;
    double ratio = 0;                                     // the largest ratio to the combo box of its looks
    std::string dearestToCombo;
    double msToCombo = 0;                                 // that look's time per 2048 pixels square
    int weightGiven = std::numeric_limits<int>::max();   // the least the price gives any of its looks
    int atRow = 0;                                        // how many looks the price gives the row's weight
};

// The most a look of weight may cost per square pixel, noise allowed.
double AllowedNs(int weight) { return (weight * kNoiseFactor + kNoisePoints) * kNsPerWeight; }

std::string ReportName(const std::string& text)
{
    std::string name = text;
    name.erase(std::remove(name.begin(), name.end(), ','), name.end());
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// A judged line: the look's time at the whole side against what its weight
// allows there, the goal the noise allowed.
void ReportJudged(const std::string& name, double nsPerPixel, int weight)
{
    const double pixels = static_cast<double>(kSide) * kSide;
    const double allowedMs = std::max(weight, 1) * kNsPerWeight * pixels / 1e6;
    const double ms = nsPerPixel * pixels / 1e6;
    std::printf("REPORT name=paint_weights/%s size=%d time_ms=%.3f peer_ms=%.3f ratio=%.4f goal=%.4f\n",
                ReportName(name).c_str(), kSide, ms, allowedMs, ms / allowedMs,
                AllowedNs(weight) * pixels / 1e6 / allowedMs);
}

// A line for reference: the look's time against the combo box's here.
void ReportToCombo(const std::string& name, double ms, double comboMs, double ratio)
{
    std::printf("REPORT name=paint_weights_combo/%s size=%d time_ms=%.3f peer_ms=%.3f ratio=%.4f goal=-\n",
                ReportName(name).c_str(), kSide, ms, comboMs, ratio / AUILib::kPaintWeightScale);
}

} // namespace

int main(int argc, char** argv)
{
    // Every buffer of 128 kB or more (the allocator's threshold in a fresh
    // process) comes fresh from the system and goes back when freed, as at
    // a window's first paint: a style draws a large widget into a buffer of
    // its size (16 MB at 2048 pixels square), and mapping that memory costs
    // more than what is drawn in it. Left to itself the allocator raises its
    // threshold and keeps a freed buffer for the next paint, which then
    // costs a tenth, or not, by what was freed before it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AUILib::GetAUILibConfig();   // registers the controls

    Stage stage;
    Looks looks;
    AddLooks(looks, stage);
    const std::vector<QWidget*> roots = FormWidgets(stage);
    stage.Show();
    const std::set<std::string> missing = LooksInside(roots, looks);

    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    std::vector<Look>& all = looks.All();
    for (auto look = all.begin(); look != all.end();) {
        if (Calibrate(*look, image)) {
            ++look;
            continue;
        }
        std::printf("not measured where it stands: %s, %s: its parent holds it at %dx%d\n", look->group.c_str(),
                    look->what.c_str(), look->sized->width(), look->sized->height());
        look = all.erase(look);
    }
    std::vector<double> mapping;
    for (int round = 0; round < kRounds; ++round) {
        for (Look& look : looks.All())
            MeasureRound(look, image);
        mapping.push_back(MappingMs());
    }

    const double pixels = static_cast<double>(kSide) * kSide;
    std::printf("\nthe unit: a weight of %d allows %.1f ns a square pixel (%.1f ms at %d by %d pixels), the "
                "budget's %lld weighted square pixels %.2f s\n",
                AUILib::kPaintWeightScale, kNsPerWeight * AUILib::kPaintWeightScale,
                kNsPerWeight * AUILib::kPaintWeightScale * pixels / 1e6, kSide, kSide, AUILib::kBudgetPaintedArea,
                kBudgetSeconds);
    // For reference only, each round: a combo box at the whole side at its
    // dearest look, Qt's or the library's (which paint as Qt's). A look's
    // ratio is the median of its rounds' ratios, so that what slows the
    // machine for a while weighs on both sides of each.
    std::vector<double> reference(kRounds, 0);
    for (const Look& look : looks.All()) {
        if (!qobject_cast<QComboBox*>(look.target) || look.size != QSize(kSide, kSide))
            continue;
        for (int round = 0; round < kRounds; ++round)
            reference[round] = std::max(reference[round], look.nsPerPixel[round]);
    }
    const double referenceMs = Median(reference) * pixels / 1e6;
    std::printf("combo box here: %.1f ms at %d by %d pixels (%.2f ns a square pixel, %.0f where the table was "
                "set); mapping a fresh buffer of that size and writing it: %.1f ms\n",
                referenceMs, kSide, kSide, Median(reference), kComboNsPerPixelAtTable, Median(mapping));
    auto ratioOf = [&reference](const Look& look) {
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round)
            ratios.push_back(look.nsPerPixel[round] / reference[round] * AUILib::kPaintWeightScale);
        return Median(ratios);
    };

    int count = 0;
    const AUILib::PaintWeightRow* rows = AUILib::PaintWeightRows(&count);
    std::map<std::string, int> rowWeights;
    for (int i = 0; i < count; ++i) {
        rowWeights[rows[i].className] = rows[i].own;
        if (rows[i].viewport > 0)
            rowWeights[std::string(rows[i].className) + " viewport"] = rows[i].viewport;
    }

    bool met = true;
    std::map<std::string, Group> groups;
    std::printf("\n%-34s %-58s %9s %7s %7s %7s %7s %6s\n", "class", "look", "ms/2048²", "ns/px²", "allowed", "given",
                "combo=", "MB");
    for (const Look& look : looks.All()) {
        const double ns = Median(look.nsPerPixel);
        const double ms = ns * pixels / 1e6;
        const double ratio = ratioOf(look);
        const int given = AUILib::PaintWeightOf(look.target);
        const bool over = ns > AllowedNs(given);
        std::printf("%-34s %-58s %9.2f %7.2f %7.2f %7d %7.1f %6.1f%s\n", look.group.c_str(), look.what.c_str(), ms,
                    ns, given * kNsPerWeight, given, ratio, look.mappedBytes / (1 << 20), over ? "  OVER" : "");
        if (over)
            met = false;
        const auto row = rowWeights.find(look.group);
        if (row != rowWeights.end() && given != row->second) {
            // Weighed by a look of its own: a line of its own.
            ReportJudged(look.group + "/" + look.what, ns, given);
            ReportToCombo(look.group + "/" + look.what, ms, referenceMs, ratio);
        }
        if (look.size != look.target->size() && look.sized == look.target)
            std::printf("  (rendered at %dx%d)\n", look.target->width(), look.target->height());
        Group& group = groups[look.group];
        const bool atRow = row == rowWeights.end() || given == row->second;
        group.atRow += atRow;
        if (atRow && ns >= group.nsPerPixel) {
            group.nsPerPixel = ns;
            group.dearest = look.what;
        }
        if (atRow && ratio >= group.ratio) {
            group.ratio = ratio;
            group.dearestToCombo = look.what;
            group.msToCombo = ms;
        }
        group.weightGiven = std::min(group.weightGiven, given);
    }

    // Each row: its dearest look's time against what its weight allows, and
    // the share of that it uses; its ratio to the combo box beside its
    // weight, for reference ("drift" where the ratio is past the weight: this
    // machine's proportions are not the table's).
    std::printf("\n%-34s %7s %7s %6s %8s %7s %7s  %s\n", "row", "ns/px²", "allowed", "share", "combo=", "table",
                "given", "dearest look");
    std::set<std::string> seen;
    double worstShare = 0;
    std::string worstRow;
    auto line = [&](const std::string& name, int table) {
        const auto found = groups.find(name);
        if (found == groups.end() || found->second.atRow == 0) {
            std::printf("%-34s %7s %7.2f %6s %8s %7d %7s  NOT MEASURED\n", name.c_str(), "-", table * kNsPerWeight,
                        "-", "-", table, "-");
            met = false;
            return;
        }
        seen.insert(name);
        const Group& group = found->second;
        const bool ok = group.nsPerPixel <= AllowedNs(table);
        if (!ok)
            met = false;
        const double share = group.nsPerPixel / AllowedNs(table);
        if (share > worstShare) {
            worstShare = share;
            worstRow = name;
        }
        const bool drift = group.ratio > table * kNoiseFactor + kNoisePoints;
        std::printf("%-34s %7.2f %7.2f %6.2f %8.1f %7d %7d  %s%s%s\n", name.c_str(), group.nsPerPixel,
                    table * kNsPerWeight, share, group.ratio, table, group.weightGiven, group.dearest.c_str(),
                    ok ? "" : "  OVER", drift ? "  (drift)" : "");
        ReportJudged(name, group.nsPerPixel, table);
        ReportToCombo(name, group.msToCombo, referenceMs, group.ratio);
    };
    for (int i = 0; i < count; ++i) {
        line(rows[i].className, rows[i].own);
        if (rows[i].viewport > 0)
            line(std::string(rows[i].className) + " viewport", rows[i].viewport);
    }
    for (const auto& group : groups) {
        if (seen.count(group.first))
            continue;
        // Measured with no row of its own: a plain widget, or a view
        // whose viewport column is empty (weighed as the combo box).
        const int given = group.second.weightGiven;
        std::printf("%-34s %7.2f %7.2f %6s %8.1f %7s %7d  %s%s\n", group.first.c_str(), group.second.nsPerPixel,
                    given * kNsPerWeight, "-", group.second.ratio, "-", given, group.second.dearest.c_str(),
                    group.second.nsPerPixel > AllowedNs(given) ? "  OVER" : "");
    }
    for (const std::string& name : missing) {
        std::printf("no row for %s, a widget Qt makes inside a form's class\n", name.c_str());
        met = false;
    }
    std::printf("\nworst row: %s at %.2f of what its weight allows, noise included\n", worstRow.c_str(), worstShare);
    std::printf("paint weights: %s\n", met ? "every class within its row" : "NOT met");
    return met ? 0 : 1;
}

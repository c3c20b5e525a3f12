#include "FormVocabulary.h"

#include "FormBudget.h"
#include "FormEnumProps.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "FormStyleSheet.h"
#include "ListBoxQt.h"
#include "SliderTicks.h"
#include "SpinEditQt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace AUILib {

namespace {

enum class Kind {
    Text, StyleSheet, Bool, Number, Double, Enum, Set, Rect, Size, SizePolicy, Font, IconSet, Pixmap,
    Date, Time, DateTime, Locale, Cursor
};

// "Qt has no maximum": what Designer writes for a maximum size.
constexpr double kNoMaximum = 16777215;
// The ticks a slider may show: ten thousand values a tick apiece. Qt's
// styles step every tick of the range at each paint; a range alone paints
// nothing.
constexpr long long kMaxFormSliderTicks = 10001;
// A layout's stretches and least sizes, one a row or column: the builder
// sets those of the rows and columns the layout has, and no more.
constexpr int kMaxLayoutStretches = kMaxFormGridLines;
// A combo box is as wide as this many characters of its font.
constexpr double kMaxContentsLength = 1000;
// A scroll bar's range, either way from 0.
constexpr double kScrollReach = 1000000;

const char* const kOrientations = "Qt::Horizontal|Qt::Vertical";
const char* const kAlignments = "Qt::AlignLeft|Qt::AlignRight|Qt::AlignHCenter|Qt::AlignJustify|Qt::AlignTop|"
                                "Qt::AlignBottom|Qt::AlignVCenter|Qt::AlignCenter|Qt::AlignLeading|Qt::AlignTrailing";
const char* const kPolicies = "QSizePolicy::Fixed|QSizePolicy::Minimum|QSizePolicy::Maximum|QSizePolicy::Preferred|"
                              "QSizePolicy::Expanding|QSizePolicy::MinimumExpanding|QSizePolicy::Ignored";

struct Property {
    const char* owner;   // a class; "QWidget" for every widget, "QLayout" for every layout, "spacer", "item"
    const char* name;
    Kind kind;
    double low;
    double high;
    const char* keys;    // of an enum or a set, '|' between them
    // Any text: a line's orientation, which no Qt class has. Qt's builder
    // makes a line horizontal for the key Horizontal (with or without a
    // scope) and vertical for any other text, and so does the library.
    bool anyKey = false;
    // A property found by reflection of an enum or set type: its keys are
    // the enumerator's, as Qt's builder reads them.
    QMetaEnum keysOf = QMetaEnum();
};

// The properties whose values are read before Qt sees them, by class, and
// the properties Designer writes that no Qt class declares. Any other
// property is admitted by reflection (Reflected below).
const Property kProperties[] = {
    // Every widget.
    {"QWidget", "geometry", Kind::Rect, 0, kMaxFormExtent, nullptr},
    {"QWidget", "minimumSize", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"QWidget", "maximumSize", Kind::Size, 0, kNoMaximum, nullptr},
    {"QWidget", "font", Kind::Font, 0, 0, nullptr},
    {"QWidget", "styleSheet", Kind::StyleSheet, 0, 0, nullptr},
    // An object's name, as older editors wrote it beside the name given as
    // an attribute: the library finds its controls by that name, so only
    // the same name is admitted (NameKept).
    {"QWidget", "objectName", Kind::Text, 0, 0, nullptr},
    {"QLayout", "objectName", Kind::Text, 0, 0, nullptr},
    {"QFrame", "lineWidth", Kind::Number, 0, kMaxFormFrameWidth, nullptr},
    {"QFrame", "midLineWidth", Kind::Number, 0, kMaxFormFrameWidth, nullptr},
    // Every layout: the margins and spacing Designer writes for it.
    {"QLayout", "margin", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "leftMargin", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "topMargin", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "rightMargin", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "bottomMargin", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "spacing", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "horizontalSpacing", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "verticalSpacing", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"spacer", "orientation", Kind::Enum, 0, 0, kOrientations},
    {"spacer", "sizeHint", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"spacer", "sizeType", Kind::Enum, 0, 0, kPolicies},
    {"spacer", "sizePolicy", Kind::Enum, 0, 0, kPolicies},
    {"spacer", "objectName", Kind::Text, 0, 0, nullptr},
    {"spacer", "geometry", Kind::Rect, 0, kMaxFormExtent, nullptr},
    // Markdown is read only where a text edit is given it as such.
    {"QLabel", "textFormat", Kind::Enum, 0, 0, "Qt::PlainText|Qt::RichText|Qt::AutoText"},
    {"QLabel", "indent", Kind::Number, -1, kMaxFormExtent, nullptr},
    // The label a buddy is for: a widget's name, which the builder looks up.
    {"QLabel", "buddy", Kind::Text, 0, 0, nullptr},
    {"Line", "orientation", Kind::Enum, 0, 0, nullptr, true},
    // A text edit's plain text, as the library's forms give it.
    {"QTextEdit", "plainText", Kind::Text, 0, 0, nullptr},
    {"QTextEdit", "cursorWidth", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QPlainTextEdit", "cursorWidth", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QComboBox", "minimumContentsLength", Kind::Number, 0, kMaxContentsLength, nullptr},
    {"QTreeView", "indentation", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QScrollBar", "value", Kind::Number, 0, 10000, nullptr},
    // A slider's range, value and steps at any value Qt takes: it makes a
    // negative step positive (INT_MIN has no positive: it would stay
    // negative) and a negative tick interval 0. What it paints, the ticks it
    // shows, is counted over them all once the slider is read (SliderGiven).
    {"QSlider", "minimum", Kind::Number, INT_MIN, INT_MAX, nullptr},
    {"QSlider", "maximum", Kind::Number, INT_MIN, INT_MAX, nullptr},
    {"QSlider", "value", Kind::Number, INT_MIN, INT_MAX, nullptr},
    {"QSlider", "sliderPosition", Kind::Number, INT_MIN, INT_MAX, nullptr},
    {"QSlider", "singleStep", Kind::Number, -INT_MAX, INT_MAX, nullptr},
    {"QSlider", "pageStep", Kind::Number, -INT_MAX, INT_MAX, nullptr},
    {"QSlider", "tickInterval", Kind::Number, INT_MIN, INT_MAX, nullptr},
    {"QSplitter", "handleWidth", Kind::Number, -1, kMaxFormHandleWidth, nullptr},
    {"QStackedWidget", "currentIndex", Kind::Number, -1, kMaxFormChildren, nullptr},
    {"QTabWidget", "currentIndex", Kind::Number, -1, kMaxFormChildren, nullptr},
    {"QTableWidget", "rowCount", Kind::Number, 0, kMaxFormTableLines, nullptr},
    {"QTableWidget", "columnCount", Kind::Number, 0, kMaxFormTableLines, nullptr},
    // Values whose cost grows with them, at a few times what real forms
    // use (FormLimits.h). A scroll bar's style divides by its range plus a
    // page, which wraps to 0 over the whole int range. A text edit's
    // layout counts pixels in 26.6 fixed point.
    {"QScrollBar", "minimum", Kind::Number, -kScrollReach, kScrollReach, nullptr},
    {"QScrollBar", "maximum", Kind::Number, -kScrollReach, kScrollReach, nullptr},
    {"QScrollBar", "sliderPosition", Kind::Number, -kScrollReach, kScrollReach, nullptr},
    {"QScrollBar", "singleStep", Kind::Number, 0, kScrollReach, nullptr},
    {"QScrollBar", "pageStep", Kind::Number, 0, kScrollReach, nullptr},
    // Texts whose length costs more than their characters shown: a mask is
    // matched against the text character by character for each of its
    // own, a display format is parsed and applied at every step and paint.
    {"QLineEdit", "inputMask", Kind::Text, 0, kMaxFormMaskLength, nullptr},
    {"QDateTimeEdit", "displayFormat", Kind::Text, 0, kMaxFormFormatLength, nullptr},
    {"QTextEdit", "lineWrapColumnOrWidth", Kind::Number, 0, kMaxFormExtent, nullptr},
    // An item of a combo box, a list or a table, as Designer writes it.
    {"item", "text", Kind::Text, 0, 0, nullptr},
    {"item", "toolTip", Kind::Text, 0, 0, nullptr},
    {"item", "statusTip", Kind::Text, 0, 0, nullptr},
    {"item", "whatsThis", Kind::Text, 0, 0, nullptr},
    {"item", "icon", Kind::IconSet, 0, 0, nullptr},
    {"item", "font", Kind::Font, 0, 0, nullptr},
    // An item's alignment, state and flags, read by Qt's builder as keys of
    // Qt's enumerators, with or without their scope: Designer writes an
    // item's alignment as "AlignHCenter|AlignVCenter".
    {"item", "textAlignment", Kind::Set, 0, 0, nullptr, false, QMetaEnum::fromType<Qt::Alignment>()},
    {"item", "checkState", Kind::Enum, 0, 0, nullptr, false, QMetaEnum::fromType<Qt::CheckState>()},
    {"item", "flags", Kind::Set, 0, 0, nullptr, false, QMetaEnum::fromType<Qt::ItemFlags>()},
    // A widget's attributes: a page's title, icon and tips, the group a
    // button is in, and how a table's or a tree's headers show.
    {"attribute", "title", Kind::Text, 0, 0, nullptr},
    {"attribute", "toolTip", Kind::Text, 0, 0, nullptr},
    {"attribute", "whatsThis", Kind::Text, 0, 0, nullptr},
    {"attribute", "icon", Kind::IconSet, 0, 0, nullptr},
    {"attribute", "buttonGroup", Kind::Text, 0, 0, nullptr},
};

// Header attributes: "horizontalHeader", "verticalHeader" or "header"
// followed by one of these.
const Property kHeaderAttributes[] = {
    {"attribute", "Visible", Kind::Bool, 0, 0, nullptr},
    {"attribute", "CascadingSectionResizes", Kind::Bool, 0, 0, nullptr},
    {"attribute", "DefaultSectionSize", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"attribute", "HighlightSections", Kind::Bool, 0, 0, nullptr},
    {"attribute", "MinimumSectionSize", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"attribute", "ShowSortIndicator", Kind::Bool, 0, 0, nullptr},
    {"attribute", "StretchLastSection", Kind::Bool, 0, 0, nullptr},
};

// The widget classes a form may name: those the library makes, the dialog,
// and the few plain Qt classes forms hold that the library has no control
// for (kBuiltByQt); each with the Qt class whose properties Designer writes
// for it.
struct WidgetClass {
    const char* name;
    const QMetaObject* meta;
    // The library's widget for the class where it is not of the Qt class:
    // a property is admitted only where that widget takes it too.
    const QMetaObject* built = nullptr;
};

const WidgetClass kWidgetClasses[] = {
    {"QDialog", &QDialog::staticMetaObject},
    {"QMainWindow", &QMainWindow::staticMetaObject},
    {"QWidget", &QWidget::staticMetaObject},
    {"QLabel", &QLabel::staticMetaObject},
    {"HyperLinkElement", &QLabel::staticMetaObject},
    {"DrawElement", &QWidget::staticMetaObject},
    {"Line", &QFrame::staticMetaObject},
    {"QPushButton", &QPushButton::staticMetaObject},
    {"QCheckBox", &QCheckBox::staticMetaObject},
    {"QRadioButton", &QRadioButton::staticMetaObject},
    {"QComboBox", &QComboBox::staticMetaObject},
    {"QComboBoxFS", &QComboBox::staticMetaObject},
    {"QDateEdit", &QDateEdit::staticMetaObject},
    {"QDialogButtonBox", &QDialogButtonBox::staticMetaObject},
    {"QDoubleSpinBox", &QDoubleSpinBox::staticMetaObject},
    {"QSpinBox", &QSpinBox::staticMetaObject, &SpinEditQt::staticMetaObject},
    {"QGroupBox", &QGroupBox::staticMetaObject},
    {"QLineEdit", &QLineEdit::staticMetaObject},
    {"QPlainTextEdit", &QPlainTextEdit::staticMetaObject},
    {"QTextEdit", &QTextEdit::staticMetaObject},
    {"QProgressBar", &QProgressBar::staticMetaObject},
    {"QScrollArea", &QScrollArea::staticMetaObject},
    {"QScrollBar", &QScrollBar::staticMetaObject},
    {"QSlider", &QSlider::staticMetaObject},
    {"QSplitter", &QSplitter::staticMetaObject},
    {"QStackedWidget", &QStackedWidget::staticMetaObject},
    {"QTabWidget", &QTabWidget::staticMetaObject},
    {"QTableWidget", &QTableWidget::staticMetaObject},
    {"QListWidget", &QListWidget::staticMetaObject, &ListBoxQt::staticMetaObject},
    {"QTreeView", &QTreeView::staticMetaObject},
    {"QFrame", &QFrame::staticMetaObject},
    {"QToolButton", &QToolButton::staticMetaObject},
};

// Made by Qt's builder as they are: a frame, a tool button, and a main
// window, which as a form's root is refused as no dialog.
const char* const kBuiltByQt[] = {"QFrame", "QToolButton", "QMainWindow"};

const struct {
    const char* name;
    const QMetaObject* meta;
} kLayoutClasses[] = {
    {"QVBoxLayout", &QVBoxLayout::staticMetaObject},
    {"QHBoxLayout", &QHBoxLayout::staticMetaObject},
    {"QGridLayout", &QGridLayout::staticMetaObject},
    {"QFormLayout", &QFormLayout::staticMetaObject},
};

// The classes whose items a form may write: Qt's builder fills a combo
// box's and a list's items and a table's rows, columns and cells.
const char* const kItemClasses[] = {"QComboBox", "QComboBoxFS", "QListWidget", "QTableWidget"};

// The library's own classes as its forms declare them, over the Qt class
// each extends.
const struct {
    const char* name;
    const char* extends;
} kCustomWidgets[] = {
    {"HyperLinkElement", "QLabel"},
    {"DrawElement", "QWidget"},
    {"QComboBoxFS", "QComboBox"},
};

template <typename List>
const QMetaObject* MetaOf(const List& list, const QString& name)
{
    for (const auto& entry : list) {
        if (name == QLatin1String(entry.name))
            return entry.meta;
    }
    return nullptr;
}

const QMetaObject* BuiltOf(const QString& name)
{
    for (const WidgetClass& entry : kWidgetClasses) {
        if (name == QLatin1String(entry.name))
            return entry.built;
    }
    return nullptr;
}

bool Listed(const char* const* begin, const char* const* end, const QString& name)
{
    for (; begin != end; ++begin) {
        if (name == QLatin1String(*begin))
            return true;
    }
    return false;
}

// Whether meta is the class named or inherits it.
bool OfClass(const QMetaObject* meta, const char* name)
{
    for (; meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), name) == 0)
            return true;
    }
    return false;
}

// The row of the table for a property of owner (a class the form names,
// whose Qt class is meta), or null.
const Property* FindProperty(const QString& owner, const QMetaObject* meta, const QString& name)
{
    for (const Property& property : kProperties) {
        if ((owner == QLatin1String(property.owner) || OfClass(meta, property.owner)) &&
            name == QLatin1String(property.name))
            return &property;
    }
    return nullptr;
}

// The range of each number reflection finds, a few times what real forms
// write, where the value costs: a frame's lines are drawn one pixel wide
// apiece, an icon or a tool button's arrow is drawn at its size. Where the
// value costs nothing at any size (a spin box's range, a count that only
// caps) the range is the type's. A number no row names is held to
// [0, kMaxFormExtent] until it is measured (bench_forms walks them all).
const struct {
    const char* name;
    double low;
    double high;
} kReflectedNumbers[] = {
    {"toolTipDuration", -1, 3600000},
    {"windowOpacity", 0, 1},
    {"lineWidth", 0, kMaxFormFrameWidth},
    {"midLineWidth", 0, kMaxFormFrameWidth},
    {"margin", 0, kMaxFormExtent},
    {"indent", -1, kMaxFormExtent},
    {"autoRepeatDelay", 0, 60000},
    {"autoRepeatInterval", 1, 60000},
    {"currentIndex", -1, kMaxFormChildren},
    {"currentRow", -1, kMaxFormChildren},
    {"modelColumn", 0, kMaxFormTableLines},
    {"maxVisibleItems", 0, kMaxFormChildren},
    {"maxCount", 0, INT_MAX},
    {"currentSectionIndex", 0, kMaxFormFormatLength},
    {"decimals", 0, 64},
    {"minimum", INT_MIN, INT_MAX},
    {"maximum", INT_MIN, INT_MAX},
    {"value", INT_MIN, INT_MAX},
    {"singleStep", 0, INT_MAX},
    {"displayIntegerBase", 2, 36},
    {"maxLength", 0, 32767},
    {"cursorPosition", 0, 32767},
    {"tabStopWidth", 0, kMaxFormExtent},
    {"tabStopDistance", 0, kMaxFormExtent},
    {"maximumBlockCount", 0, INT_MAX},
    {"autoScrollMargin", 0, kMaxFormExtent},
    {"batchSize", 1, 1000000},
    {"autoExpandDelay", -1, 60000},
};

// An icon is drawn at the size a form gives it: a tool button's arrow too,
// beside or above a text.
bool IconExtent(const char* name) { return qstrcmp(name, "iconSize") == 0; }

// A property of a Qt class that Designer offers for it, found by Qt's own
// reflection: declared, designable and writable, of a type a form can give.
// Null reason and false when the class has no such property; a reason when
// it has one of a type no form gives here.
bool Reflected(const QMetaObject* meta, const QString& name, Property* found, QString* why)
{
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!meta || !kIdentifier.match(name).hasMatch())
        return false;
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    if (!property.isDesignable() || !property.isWritable())
        return false;
    *found = Property{meta->className(), property.name(), Kind::Text, 0, 0, nullptr};
    if (property.isEnumType()) {
        found->kind = property.isFlagType() ? Kind::Set : Kind::Enum;
        found->keysOf = property.enumerator();
        return true;
    }
    switch (property.userType()) {
    case QMetaType::QString:
    case QMetaType::QKeySequence:
        found->kind = Kind::Text;
        return true;
    case QMetaType::Bool:
        found->kind = Kind::Bool;
        return true;
    case QMetaType::Int:
    case QMetaType::Double: {
        const bool whole = property.userType() == QMetaType::Int;
        double low = 0;
        double high = kMaxFormExtent;
        for (const auto& entry : kReflectedNumbers) {
            if (qstrcmp(entry.name, property.name()) == 0) {
                low = entry.low;
                high = entry.high;
            }
        }
        // A double spin box's range, which is the int's for a spin box:
        // any double its text can show, within 1e15.
        if (!whole) {
            low = low <= INT_MIN ? -1e15 : low;
            high = high >= INT_MAX ? 1e15 : high;
        }
        *found = Property{meta->className(), property.name(), whole ? Kind::Number : Kind::Double, low, high,
                          nullptr};
        return true;
    }
    case QMetaType::QRect:
        *found = Property{meta->className(), property.name(), Kind::Rect, 0, kMaxFormExtent, nullptr};
        return true;
    case QMetaType::QSize:
        *found = Property{meta->className(), property.name(), Kind::Size, 0,
                          static_cast<double>(IconExtent(property.name()) ? kMaxFormIconSize : kMaxFormExtent),
                          nullptr};
        return true;
    case QMetaType::QSizePolicy:
        *found = Property{meta->className(), property.name(), Kind::SizePolicy, 0, 255, nullptr};
        return true;
    case QMetaType::QFont:
        found->kind = Kind::Font;
        return true;
    case QMetaType::QIcon:
        found->kind = Kind::IconSet;
        return true;
    case QMetaType::QPixmap:
        found->kind = Kind::Pixmap;
        return true;
    case QMetaType::QDate:
        found->kind = Kind::Date;
        return true;
    case QMetaType::QTime:
        found->kind = Kind::Time;
        return true;
    case QMetaType::QDateTime:
        found->kind = Kind::DateTime;
        return true;
    case QMetaType::QLocale:
        found->kind = Kind::Locale;
        return true;
    case QMetaType::QCursor:
        found->kind = Kind::Cursor;
        return true;
    default:
        *why = QStringLiteral("a property \"%1\" of %2, of type %3")
                   .arg(name, QLatin1String(meta->className()), QLatin1String(property.typeName()));
        return false;
    }
}

// Properties reflection finds that a form may not set:
//   - a text edit's whole document as Markdown. Its markup (html), which
//     the form editor writes for every text edit given a text, is read as
//     rich text under the same limits as every other text of the form;
//   - a window's file path: the window system looks the file up to show
//     it beside the title;
//   - how a whole-number spin box corrects and groups its text: the
//     library's spin box has its own correction and shows plain digits.
bool Withheld(const QMetaObject* meta, const QString& name)
{
    if (name == QLatin1String("windowFilePath"))
        return true;
    if (OfClass(meta, "QSpinBox") &&
        (name == QLatin1String("correctionMode") || name == QLatin1String("showGroupSeparator")))
        return true;
    return OfClass(meta, "QTextEdit") && name == QLatin1String("markdown");
}

// Whether text is one key of keys, or for a set several joined by '|'.
// Qt's builder looks keys up as written, with case: a key in another letter
// case is no key to it (a label's format becomes -1, which no check reads as
// any format), so keys compare here with case too, as every later check
// reads them.
bool KeysAdmitted(const QString& text, const char* keys, bool set)
{
    const QStringList admitted = QString::fromLatin1(keys).split(QLatin1Char('|'));
    const QStringList given = set ? text.split(QLatin1Char('|')) : QStringList{text};
    for (const QString& key : given) {
        bool found = false;
        // A key of an enum is also read without its scope, as Designer
        // writes some ("Vertical" is "Qt::Vertical"); every later reader
        // takes the key as the builder does (EnumKeyAsBuilt).
        for (const QString& one : admitted)
            found = found || key == one || (!set && key == one.mid(one.lastIndexOf(QLatin1Char(':')) + 1));
        if (!found)
            return false;
    }
    return true;
}

// Whether text names keys of keysOf as Qt's builder reads them: a key is
// looked up with case, and with its scope, when it has one, the class that
// declares the enum; a set's keys are joined by '|', each read without the
// blanks around it.
bool EnumeratorKeys(const QString& text, const QMetaEnum& keysOf, bool set)
{
    static const QRegularExpression kKeys(QStringLiteral("^[A-Za-z0-9_:| \\t\\n\\r]{1,1024}$"));
    if (!kKeys.match(text).hasMatch())
        return false;
    bool ok = false;
    if (set)
        keysOf.keysToValue(text.toLatin1().constData(), &ok);
    else
        keysOf.keyToValue(text.toLatin1().constData(), &ok);
    return ok;
}

// Whether text is a number within [low, high] as Qt's form reader reads a
// number: a whole one into an int and a fraction into a double, as QString
// reads them (blanks around it, a sign, leading zeros, an exponent). Text
// that reads as no number is refused: Qt would take it as 0. The number's
// one spelling, where the text spells it otherwise, in spelt.
bool NumberText(const QString& text, bool fraction, double low, double high, QString* spelt = nullptr)
{
    static const QRegularExpression kWhole(QStringLiteral("^-?[0-9]{1,12}$"));
    static const QRegularExpression kFraction(QStringLiteral("^-?[0-9]{1,16}(\\.[0-9]{1,20})?(e[-+]?[0-9]{1,2})?$"));
    bool ok = false;
    const double value = fraction ? text.toDouble(&ok) : text.toInt(&ok);
    if (!ok || !(value >= low && value <= high))
        return false;
    if (spelt && !(fraction ? kFraction : kWhole).match(text).hasMatch())
        *spelt = fraction ? QString::number(value, 'g', 17) : QString::number(static_cast<int>(value));
    return true;
}

// A list of whole numbers, as a layout's stretches are written: "0,1,0".
bool NumberList(const QString& text, double low, double high, int most)
{
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() > most)
        return false;
    for (const QString& number : numbers) {
        if (!NumberText(number, false, low, high))
            return false;
    }
    return true;
}

// What sets the ticks a slider shows, as Qt's builder gives it: property by
// property in the order written, so the last of a name counts and a minimum
// past the maximum moves it (and the other way round), as QAbstractSlider's
// setters do. QSlider's own defaults stand for what the form leaves out.
struct SliderGiven {
    int minimum = 0;
    int maximum = 99;
    int tickInterval = 0;
    int pageStep = 10;
    bool ticksShown = false;

    // A value the table admitted: a number within its row, or a key of the
    // tick position, with or without its scope.
    void Take(const char* name, const QString& value)
    {
        auto is = [&](const char* property) { return qstrcmp(name, property) == 0; };
        if (is("tickPosition")) {
            // Any key but NoTicks shows ticks (a key the builder did not
            // know would set -1, all sides).
            ticksShown = EnumKeyAsBuilt(value) != QLatin1String("NoTicks");
            return;
        }
        const int number = value.toInt();
        if (is("minimum")) {
            minimum = number;
            maximum = std::max(maximum, number);
        } else if (is("maximum")) {
            maximum = number;
            minimum = std::min(minimum, number);
        } else if (is("tickInterval")) {
            tickInterval = std::max(0, number);
        } else if (is("pageStep")) {
            pageStep = std::abs(number);   // within -INT_MAX..INT_MAX
        }
    }

    long long Ticks() const
    {
        return ticksShown ? SliderTickCount(minimum, maximum, tickInterval, pageStep) : 0;
    }
};

// What one element may hold and say, as the table reads it.
struct Frame {
    enum Role {
        Document,
        Ui,
        Widget,
        Layout,
        Item,         // an item of a layout
        WidgetItem,   // an item, row or column of a combo box, list or table
        Spacer,
        PropertyElement,
        AttributeElement,
        Value,        // the value element of a property
        ValuePart,    // a part of a rectangle, size, size policy, font, icon, date or time
        Leaf,         // a text and nothing else (class, zorder, a connection's parts)
        Group,        // customwidgets, resources, connections and their entries
        Note,         // what the form editor notes for itself: read and not checked
    };
    Frame(Role role, const QString& name, const QString& owner, const Property& property)
        : role(role), name(name), owner(owner), property(property)
    {
    }

    Role role;
    QString name;                 // the element
    QString owner;                // class of a widget or layout
    Property property;            // of a property and its value
    QString text;
    bool valued = false;          // a property's value element was read
    QString customClass;          // of a customwidget: its class and what it extends
    QString customExtends;
    QString objectName;           // of a widget, layout or spacer: its name attribute
    int start = -1;               // the element's index among all element starts
    long long rows = 0;           // of a table: its rows and columns given as items
    long long columns = 0;
    SliderGiven slider;           // of a slider: what sets its ticks
};

const Property kNoProperty = {"", "", Kind::Text, 0, 0, nullptr};

class Reader {
public:
    explicit Reader(const QByteArray& form) : xml_(form) {}

    QString Refused()
    {
        frames_.emplace_back(Frame::Document, QString(), QString(), kNoProperty);
        while (why_.isNull() && !xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                Start();
                ++starts_;
                break;
            case QXmlStreamReader::EndElement:
                End();
                break;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace())
                    frames_.back().text += xml_.text();
                break;
            default:
                break;
            }
        }
        return why_;
    }

    // The values the form spells otherwise than in their one spelling, by
    // the index of their element's start: each with the text Qt's reader
    // reads it as.
    const std::map<int, QString>& Respelt() const { return respelt_; }

private:
    void Refuse(const QString& why)
    {
        if (why_.isNull())
            why_ = QStringLiteral("not in the forms' table: ") + why;
    }

    QString Where() const
    {
        const Frame& frame = frames_.back();
        return frame.owner.isEmpty() ? QStringLiteral("<%1>").arg(frame.name)
                                     : QStringLiteral("<%1 class=\"%2\">").arg(frame.name, frame.owner);
    }

    // Every attribute of the element one of names.
    bool AttributesAmong(std::initializer_list<const char*> names)
    {
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            bool known = false;
            for (const char* name : names)
                known = known || attribute.name() == QLatin1String(name);
            if (!known) {
                Refuse(QStringLiteral("an attribute \"%1\" of <%2>").arg(attribute.name(), xml_.name()));
                return false;
            }
        }
        return true;
    }

    QString Attribute(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }

    void Push(Frame::Role role, const QString& owner = QString(), const Property& property = kNoProperty)
    {
        frames_.emplace_back(role, xml_.name().toString(), owner, property);
        frames_.back().start = starts_;
        if (role == Frame::Widget || role == Frame::Layout || role == Frame::Spacer)
            frames_.back().objectName = Attribute("name");
    }

    // Whether an object's name given as a property is the name its element
    // gives: frames_ holds the property and, below it, its owner.
    bool NameKept(const QString& name) const
    {
        return frames_.size() >= 2 && frames_[frames_.size() - 2].objectName == name;
    }

    void StartWidget()
    {
        if (!AttributesAmong({"class", "name", "native"}))
            return;
        const QString className = Attribute("class");
        if (!MetaOf(kWidgetClasses, className))
            return Refuse(QStringLiteral("a widget of class \"%1\"")
                              .arg(className));
        // native: Qt's reader takes "true" as true and any other text as
        // false, and its builder makes the same widget either way.
        Push(Frame::Widget, className);
    }

    void StartLayout()
    {
        if (!AttributesAmong({"class", "name", "stretch", "rowstretch", "columnstretch", "rowminimumheight",
                              "columnminimumwidth"}))
            return;
        const QString className = Attribute("class");
        if (!MetaOf(kLayoutClasses, className))
            return Refuse(QStringLiteral("a layout of class \"%1\"").arg(className));
        for (const char* list : {"stretch", "rowstretch", "columnstretch", "rowminimumheight", "columnminimumwidth"}) {
            const QString value = Attribute(list);
            if (!value.isNull() && !NumberList(value, 0, kMaxFormExtent, kMaxLayoutStretches))
                return Refuse(QStringLiteral("a layout with %1=\"%2\", not at most %3 numbers from 0 to %4")
                                  .arg(QLatin1String(list), value)
                                  .arg(kMaxLayoutStretches)
                                  .arg(kMaxFormExtent));
        }
        Push(Frame::Layout, className);
    }

    void StartItem()
    {
        if (!AttributesAmong({"row", "column", "rowspan", "colspan", "alignment"}))
            return;
        for (const char* cell : {"row", "column", "rowspan", "colspan"}) {
            const QString value = Attribute(cell);
            if (!value.isNull() && !NumberText(value, false, 0, kMaxFormGridLines))
                return Refuse(QStringLiteral("an item with %1=\"%2\"").arg(QLatin1String(cell), value));
        }
        const QString alignment = Attribute("alignment");
        if (!alignment.isNull() && !KeysAdmitted(alignment, kAlignments, true))
            return Refuse(QStringLiteral("an item with alignment=\"%1\"").arg(alignment));
        Push(Frame::Item);
    }

    // An item, row or column of a widget that Qt's builder fills with them.
    void StartWidgetItem(const Frame& owner)
    {
        const QString name = xml_.name().toString();
        if (!Listed(std::begin(kItemClasses), std::end(kItemClasses), owner.owner) ||
            (name != QLatin1String("item") && owner.owner != QLatin1String("QTableWidget")))
            return Refuse(QStringLiteral("<%1> in %2").arg(name, Where()));
        if (!AttributesAmong({"row", "column"}))
            return;
        for (const char* cell : {"row", "column"}) {
            const QString value = Attribute(cell);
            if (!value.isNull() && !NumberText(value, false, 0, kMaxFormTableLines - 1))
                return Refuse(QStringLiteral("an item with %1=\"%2\"").arg(QLatin1String(cell), value));
        }
        Push(Frame::WidgetItem, owner.owner);
    }

    void StartProperty(const Frame& owner)
    {
        if (!AttributesAmong({"name", "stdset"}))
            return;
        const QString name = Attribute("name");
        const Property* listed = nullptr;
        const QMetaObject* meta = nullptr;
        if (owner.role == Frame::Widget) {
            meta = MetaOf(kWidgetClasses, owner.owner);
            listed = FindProperty(owner.owner, meta, name);
        } else if (owner.role == Frame::Layout) {
            meta = MetaOf(kLayoutClasses, owner.owner);
            listed = FindProperty(owner.owner, meta, name);
        } else if (owner.role == Frame::WidgetItem) {
            listed = FindProperty(QStringLiteral("item"), nullptr, name);
        } else {
            listed = FindProperty(QStringLiteral("spacer"), nullptr, name);
        }
        if (listed)
            return Push(Frame::PropertyElement, owner.owner, *listed);
        Property reflected = kNoProperty;
        QString why;
        if (!Withheld(meta, name) && Reflected(meta, name, &reflected, &why)) {
            const QMetaObject* built = owner.role == Frame::Widget ? BuiltOf(owner.owner) : nullptr;
            if (built && built->indexOfProperty(name.toLatin1().constData()) < 0)
                return Refuse(QStringLiteral("a property \"%1\" of %2, which the library's %3 does not take")
                                  .arg(name, Where(), QLatin1String(built->className())));
            return Push(Frame::PropertyElement, owner.owner, reflected);
        }
        Refuse(why.isNull() ? QStringLiteral("a property \"%1\" of %2").arg(name, Where()) : why);
    }

    void StartAttribute(const Frame& owner)
    {
        // Designer writes stdset on attributes as on properties; the
        // builder reads an attribute by its name alone.
        if (!AttributesAmong({"name", "stdset"}))
            return;
        const QString name = Attribute("name");
        if (const Property* listed = FindProperty(QStringLiteral("attribute"), nullptr, name))
            return Push(Frame::AttributeElement, owner.owner, *listed);
        for (const char* header : {"horizontalHeader", "verticalHeader", "header"}) {
            if (!name.startsWith(QLatin1String(header)))
                continue;
            const QString part = name.mid(static_cast<int>(qstrlen(header)));
            for (const Property& attribute : kHeaderAttributes) {
                if (part == QLatin1String(attribute.name))
                    return Push(Frame::AttributeElement, owner.owner, attribute);
            }
        }
        Refuse(QStringLiteral("an attribute \"%1\" of %2").arg(name, Where()));
    }

    // The value element of a property of the given kind.
    void StartValue(const Frame& holder)
    {
        const Property& property = holder.property;
        const QString element = xml_.name().toString();
        static const char* const kElements[] = {"string", "string",   "bool",   "number", "double",   "enum",
                                                "set",    "rect",     "size",   "sizepolicy", "font", "iconset",
                                                "pixmap", "date",     "time",   "datetime", "locale", "cursorshape"};
        static_assert(sizeof kElements / sizeof *kElements == static_cast<int>(Kind::Cursor) + 1,
                      "a value element for every kind");
        const char* expected = kElements[static_cast<int>(property.kind)];
        const bool text = property.kind == Kind::Text || property.kind == Kind::StyleSheet;
        // Qt gives a property the same text from a string and a cstring, a
        // set from one key given as an enum, and a cursor from its shape's
        // name or its number. (Qt's form reader takes element names in any
        // case; the form as it reads it has them folded.)
        if (element != QLatin1String(expected) && !(text && element == QLatin1String("cstring")) &&
            !(property.kind == Kind::Set && element == QLatin1String("enum")) &&
            !(property.kind == Kind::Cursor && element == QLatin1String("cursor")))
            return Refuse(QStringLiteral("a property \"%1\" of %2 given as <%3>")
                              .arg(QLatin1String(property.name), holder.owner, element));
        // Of two values Qt takes one: the property has exactly one.
        if (holder.valued)
            return Refuse(QStringLiteral("a property \"%1\" of %2 given twice over")
                              .arg(QLatin1String(property.name), holder.owner));
        frames_.back().valued = true;
        bool attributes = true;
        if (text && element == QLatin1String("string"))
            attributes = AttributesAmong({"notr", "comment", "extracomment", "id"});
        else if (property.kind == Kind::SizePolicy)
            attributes = AttributesAmong({"hsizetype", "vsizetype"});
        else if (property.kind == Kind::IconSet)
            attributes = AttributesAmong({"resource", "theme"});
        else if (property.kind == Kind::Pixmap)
            attributes = AttributesAmong({"resource"});
        else if (property.kind == Kind::Locale)
            attributes = AttributesAmong({"language", "country"});
        else
            attributes = AttributesAmong({});
        if (!attributes)
            return;
        if (property.kind == Kind::SizePolicy) {
            // A key of QSizePolicy's policies, with or without its scope.
            for (const char* direction : {"hsizetype", "vsizetype"}) {
                const QString policy = Attribute(direction);
                if (!policy.isNull() && !EnumeratorKeys(policy, QMetaEnum::fromType<QSizePolicy::Policy>(), false))
                    return Refuse(QStringLiteral("a size policy %1=\"%2\"").arg(QLatin1String(direction), policy));
            }
        }
        if (property.kind == Kind::Locale) {
            const QString language = Attribute("language");
            const QString country = Attribute("country");
            if ((!language.isNull() && !EnumeratorKeys(language, QMetaEnum::fromType<QLocale::Language>(), false)) ||
                (!country.isNull() && !EnumeratorKeys(country, QMetaEnum::fromType<QLocale::Country>(), false)))
                return Refuse(QStringLiteral("a locale of language \"%1\" and country \"%2\"").arg(language, country));
        }
        Push(Frame::Value, holder.owner, property);
    }

    void StartValuePart(const Frame& value)
    {
        static const struct {
            Kind kind;
            const char* parts;
        } kParts[] = {
            {Kind::Rect, "|x|y|width|height|"},
            {Kind::Size, "|width|height|"},
            {Kind::SizePolicy, "|horstretch|verstretch|hsizetype|vsizetype|"},
            {Kind::Font, "|family|pointsize|weight|bold|italic|underline|strikeout|antialiasing|kerning|"
                         "stylestrategy|"},
            {Kind::IconSet, "|normaloff|normalon|disabledoff|disabledon|activeoff|activeon|selectedoff|"
                            "selectedon|"},
            {Kind::Date, "|year|month|day|"},
            {Kind::Time, "|hour|minute|second|"},
            {Kind::DateTime, "|year|month|day|hour|minute|second|"},
        };
        const QString part = QLatin1Char('|') + xml_.name() + QLatin1Char('|');
        for (const auto& entry : kParts) {
            if (entry.kind == value.property.kind && QLatin1String(entry.parts).contains(part)) {
                if (AttributesAmong({}))
                    Push(Frame::ValuePart, value.owner, value.property);
                return;
            }
        }
        Refuse(QStringLiteral("<%1> in <%2>").arg(xml_.name(), value.name));
    }

    // Elements of the ui element that only the form editor reads.
    bool EditorNote(const QString& name) const
    {
        for (const char* note : {"author", "comment", "exportmacro", "pixmapfunction", "tabstops", "slots",
                                 "layoutdefault", "layoutfunction", "includes"}) {
            if (name == QLatin1String(note))
                return true;
        }
        return false;
    }

    void Start()
    {
        const Frame parent = frames_.back();
        const QString name = xml_.name().toString();
        auto is = [&](const char* element) { return name == QLatin1String(element); };
        switch (parent.role) {
        case Frame::Document:
            if (is("ui") && AttributesAmong({"version", "language", "displayname", "stdsetdef", "stdSetDef",
                                             "idbasedtr", "connectslotsbyname"})) {
                // Qt's reader reads a form of version 4 or later (its
                // builder builds every one alike) and refuses an older one.
                const QString version = Attribute("version");
                if (!version.isNull() && QVersionNumber::fromString(version) < QVersionNumber(4))
                    return Refuse(QStringLiteral("a form of version \"%1\"").arg(version));
                return Push(Frame::Ui);
            }
            break;
        case Frame::Ui:
            if (is("widget"))
                return StartWidget();
            if (is("class"))
                return AttributesAmong({}) ? Push(Frame::Leaf) : void();
            if (is("layoutdefault")) {
                // The builder gives every layout these, as if it said them.
                if (!AttributesAmong({"spacing", "margin"}))
                    return;
                for (const char* number : {"spacing", "margin"}) {
                    const QString value = Attribute(number);
                    if (!value.isNull() && !NumberText(value, false, -1, kMaxFormExtent))
                        return Refuse(QStringLiteral("a <layoutdefault> with %1=\"%2\"")
                                          .arg(QLatin1String(number), value));
                }
                return Push(Frame::Note);
            }
            if (EditorNote(name))
                return Push(Frame::Note);
            if (is("customwidgets") || is("resources") || is("connections") || is("buttongroups"))
                return AttributesAmong({}) ? Push(Frame::Group) : void();
            break;
        case Frame::Widget:
            if (is("property"))
                return StartProperty(parent);
            if (is("attribute"))
                return StartAttribute(parent);
            if (is("widget"))
                return StartWidget();
            if (is("layout"))
                return StartLayout();
            if (is("zorder"))
                return AttributesAmong({}) ? Push(Frame::Leaf) : void();
            if (is("item") || is("row") || is("column")) {
                frames_.back().rows += is("row");
                frames_.back().columns += is("column");
                return StartWidgetItem(parent);
            }
            if (is("action") || is("addaction") || is("actiongroup"))
                return Refuse(QStringLiteral("an action in %1: the library builds no actions").arg(Where()));
            break;
        case Frame::WidgetItem:
            if (is("property"))
                return StartProperty(parent);
            break;
        case Frame::Layout:
            if (is("property"))
                return StartProperty(parent);
            if (is("item"))
                return StartItem();
            break;
        case Frame::Item:
            if (is("widget"))
                return StartWidget();
            if (is("layout"))
                return StartLayout();
            if (is("spacer"))
                return AttributesAmong({"name"}) ? Push(Frame::Spacer) : void();
            break;
        case Frame::Spacer:
            if (is("property"))
                return StartProperty(parent);
            break;
        case Frame::PropertyElement:
        case Frame::AttributeElement:
            return StartValue(parent);
        case Frame::Value:
            return StartValuePart(parent);
        case Frame::Group:
            if ((parent.name == QLatin1String("customwidgets") && is("customwidget")) ||
                (parent.name == QLatin1String("connections") && is("connection")))
                return AttributesAmong({}) ? Push(Frame::Group) : void();
            if (parent.name == QLatin1String("resources") && is("include"))
                return AttributesAmong({"location"}) ? Push(Frame::Leaf) : void();
            if ((parent.name == QLatin1String("customwidget") && (is("class") || is("extends") || is("header"))) ||
                (parent.name == QLatin1String("connection") &&
                 (is("sender") || is("signal") || is("receiver") || is("slot"))))
                return AttributesAmong(is("header") ? std::initializer_list<const char*>{"location"}
                                                    : std::initializer_list<const char*>{})
                           ? Push(Frame::Leaf)
                           : void();
            // Where the editor drew a connection, and what a custom widget
            // holds for the editor. (A page-adding method is not among them:
            // the builder would call it by name on the widget.)
            if ((parent.name == QLatin1String("connection") && is("hints")) ||
                (parent.name == QLatin1String("customwidget") && (is("container") || is("sizehint") || is("slots"))))
                return Push(Frame::Note);
            // A button group: the builder makes one, exclusive or not, for the
            // buttons that name it.
            if (parent.name == QLatin1String("buttongroups") && is("buttongroup"))
                return AttributesAmong({"name"}) ? Push(Frame::Group) : void();
            if (parent.name == QLatin1String("buttongroup") && is("property") && AttributesAmong({"name"})) {
                static const Property kExclusive = {"buttongroup", "exclusive", Kind::Bool, 0, 0, nullptr};
                if (Attribute("name") == QLatin1String("exclusive"))
                    return Push(Frame::PropertyElement, QStringLiteral("QButtonGroup"), kExclusive);
                return Refuse(QStringLiteral("a property \"%1\" of a button group").arg(Attribute("name")));
            }
            break;
        case Frame::Note:
            return Push(Frame::Note);
        case Frame::ValuePart:
        case Frame::Leaf:
            break;
        }
        Refuse(QStringLiteral("<%1> in %2").arg(name, parent.role == Frame::Document ? QStringLiteral("the document")
                                                                                        : Where()));
    }

    // The text of a value or a part of one, within the property's bounds.
    void CheckValueText(const Frame& frame)
    {
        const Property& property = frame.property;
        const QString& text = frame.text;
        const QString what = QStringLiteral("a property \"%1\" of %2").arg(QLatin1String(property.name), frame.owner);
        // Every later reader, and the builder, gets the value in the one
        // spelling that Qt's reader reads as the form's does.
        auto respell = [&](const QString& spelt) {
            if (!spelt.isNull() && spelt != text)
                respelt_[frame.start] = spelt;
        };
        auto bounded = [&](bool fraction, double low, double high) {
            QString spelt;
            if (!NumberText(text, fraction, low, high, &spelt))
                return Refuse(QStringLiteral("%1 of \"%2\", not a number from %3 to %4")
                                  .arg(what, text, QString::number(low, 'f', 0), QString::number(high, 'f', 0)));
            respell(spelt);
        };
        // Qt's reader takes "true" as true and any other text as false.
        auto boolean = [&] { respell(text == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false")); };
        if (frame.role == Frame::ValuePart) {
            const QString& part = frame.name;
            auto is = [&](const char* name) { return part == QLatin1String(name); };
            if (property.kind == Kind::Rect && (is("x") || is("y")))
                bounded(false, -kMaxFormExtent, kMaxFormExtent);
            else if (property.kind == Kind::Rect || property.kind == Kind::Size ||
                     (property.kind == Kind::SizePolicy && (is("horstretch") || is("verstretch"))))
                bounded(false, property.low, property.high);
            else if (property.kind == Kind::SizePolicy)
                bounded(false, 0, 15);   // the old spelling: a policy by its number
            else if (is("pointsize"))
                bounded(false, 1, 72);
            else if (is("weight"))
                bounded(false, 0, 99);
            else if (is("bold") || is("italic") || is("underline") || is("strikeout") || is("antialiasing") ||
                     is("kerning"))
                boolean();
            else if (is("stylestrategy") && !EnumeratorKeys(text, QMetaEnum::fromType<QFont::StyleStrategy>(), false))
                Refuse(QStringLiteral("%1 of \"%2\"").arg(what, text));
            else if (is("year"))
                bounded(false, 100, 9999);
            else if (is("month") || is("day") || is("hour") || is("minute") || is("second"))
                bounded(false, 0, 59);
            return;   // a family is looked up by name; an icon's state names a picture: FormResources.h
        }
        switch (property.kind) {
        case Kind::StyleSheet:
            // Its own reasons: a sheet has rules of its own.
            if (why_.isNull())
                why_ = FormStyleSheetRefused(text);
            break;
        case Kind::Bool:
            boolean();
            break;
        case Kind::Number:
            bounded(false, property.low, property.high);
            break;
        case Kind::Double:
            bounded(true, property.low, property.high);
            break;
        case Kind::Enum:
        case Kind::Set: {
            if (property.anyKey)
                break;
            const bool set = frame.name == QLatin1String("set");
            auto admitted = [&](const QString& keys) {
                return property.keysOf.isValid() ? EnumeratorKeys(keys, property.keysOf, set)
                                                 : KeysAdmitted(keys, property.keys, set);
            };
            if (set) {
                // Each key read without the blanks around it.
                if (!admitted(text))
                    return Refuse(QStringLiteral("%1 of \"%2\"").arg(what, text));
                QStringList keys = text.split(QLatin1Char('|'));
                for (QString& key : keys)
                    key = key.trimmed();
                respell(keys.join(QLatin1Char('|')));
                break;
            }
            // An enum's key is looked up without whatever scope it was
            // given ("Foo::RichText" and "x.RichText" are RichText).
            const QString key = EnumKeyAsBuilt(text);
            if (!admitted(key))
                return Refuse(QStringLiteral("%1 of \"%2\"").arg(what, text));
            if (!admitted(text))
                respell(key);
            break;
        }
        case Kind::Cursor:
            if (frame.name == QLatin1String("cursor") ? !NumberText(text, false, 0, Qt::LastCursor)
                                                      : !EnumeratorKeys(text, QMetaEnum::fromType<Qt::CursorShape>(),
                                                                        false))
                Refuse(QStringLiteral("%1 of \"%2\"").arg(what, text));
            break;
        case Kind::Rect:
        case Kind::Size:
        case Kind::SizePolicy:
        case Kind::Font:
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
        case Kind::Locale:
            if (!text.isEmpty())
                Refuse(QStringLiteral("%1 with text of its own").arg(what));
            break;
        case Kind::Text:
            // A text with a length bound: high characters at most.
            if (property.high > 0 && text.size() > property.high)
                Refuse(QStringLiteral("%1 of %2 characters, over %3")
                           .arg(what)
                           .arg(text.size())
                           .arg(QString::number(property.high, 'f', 0)));
            // A spacer is no object the library finds: its name is free.
            if (qstrcmp(property.name, "objectName") == 0 && qstrcmp(property.owner, "spacer") != 0 &&
                !NameKept(text))
                Refuse(QStringLiteral("%1 of \"%2\", not the name it is given").arg(what, text));
            break;   // read as rich text: FormLimits.h
        case Kind::IconSet:
        case Kind::Pixmap:
            break;   // read for resources: FormResources.h
        }
    }

    // A slider's property admitted, given to the slider it is of.
    void TakeSliderValue(const Frame& value)
    {
        if (!why_.isNull() || frames_.size() < 2 || frames_.back().role != Frame::PropertyElement)
            return;
        Frame& widget = frames_[frames_.size() - 2];
        if (widget.role == Frame::Widget && OfClass(MetaOf(kWidgetClasses, widget.owner), "QSlider"))
            widget.slider.Take(value.property.name, value.text);
    }

    void End()
    {
        const Frame frame = frames_.back();
        frames_.pop_back();
        switch (frame.role) {
        case Frame::Value:
            CheckValueText(frame);
            return TakeSliderValue(frame);
        case Frame::ValuePart:
            return CheckValueText(frame);
        case Frame::PropertyElement:
        case Frame::AttributeElement:
            if (!frame.valued)
                return Refuse(QStringLiteral("a property \"%1\" of %2 without a value")
                                  .arg(QLatin1String(frame.property.name), frame.owner));
            break;
        case Frame::Note:
            return;
        case Frame::Widget:
            // The builder makes a cell for each row and column given, as for
            // a table's row and column counts.
            if (frame.rows * frame.columns > kBudgetTableCells)
                return Refuse(QStringLiteral("a table of %1 rows and %2 columns, over %3 cells")
                                  .arg(frame.rows)
                                  .arg(frame.columns)
                                  .arg(kBudgetTableCells));
            if (frame.slider.Ticks() > kMaxFormSliderTicks)
                return Refuse(QStringLiteral("a slider \"%1\" showing %2 ticks, over %3 (from %4 to %5, a tick "
                                             "interval of %6, a page step of %7)")
                                  .arg(frame.objectName)
                                  .arg(frame.slider.Ticks())
                                  .arg(kMaxFormSliderTicks)
                                  .arg(frame.slider.minimum)
                                  .arg(frame.slider.maximum)
                                  .arg(frame.slider.tickInterval)
                                  .arg(frame.slider.pageStep));
            break;
        case Frame::Leaf:
            if (frame.name == QLatin1String("include") && !frame.text.isEmpty())
                return Refuse(QStringLiteral("an <include> with text"));
            if (frames_.back().name == QLatin1String("customwidget")) {
                if (frame.name == QLatin1String("class"))
                    frames_.back().customClass = frame.text;
                else if (frame.name == QLatin1String("extends"))
                    frames_.back().customExtends = frame.text;
            }
            return;
        case Frame::Group:
            if (frame.name == QLatin1String("customwidget")) {
                for (const auto& custom : kCustomWidgets) {
                    if (frame.customClass == QLatin1String(custom.name) &&
                        frame.customExtends == QLatin1String(custom.extends))
                        return;
                }
                return Refuse(QStringLiteral("a custom widget \"%1\" extending \"%2\"")
                                  .arg(frame.customClass, frame.customExtends));
            }
            break;
        default:
            break;
        }
        if (!frame.text.isEmpty())
            Refuse(QStringLiteral("text in <%1>").arg(frame.name));
    }

    QXmlStreamReader xml_;
    std::vector<Frame> frames_;
    QString why_;
    int starts_ = 0;   // element starts read
    std::map<int, QString> respelt_;
};

// Cosmetic properties Designer writes that the widget a form gets cannot
// show as the form means them: dropped before the table reads the form,
// each with a line in the log, so the form loads without them. A palette is
// replaced by the skin's colours and style sheets on every widget; the
// library's list is a table of rows, which has no gap between items and no
// rubber band. How a list lays its items out (icon mode, flow, wrapping)
// changes what it shows: those stay refused.
const struct {
    const char* owner;   // a form's class; null for every widget
    const char* name;
} kDroppedProperties[] = {
    {nullptr, "palette"},
    {"QListWidget", "spacing"},
    {"QListWidget", "selectionRectVisible"},
};

bool DroppedProperty(const QString& owner, const QStringRef& name)
{
    for (const auto& row : kDroppedProperties) {
        if ((!row.owner || owner == QLatin1String(row.owner)) && name == QLatin1String(row.name))
            return true;
    }
    return false;
}

} // namespace

QString FormVocabularyRefused(const QByteArray& form, QByteArray* spelt)
{
    Reader reader(form);
    const QString why = reader.Refused();
    if (spelt && why.isNull())
        *spelt = reader.Respelt().empty() ? form : WithTexts(form, reader.Respelt());
    return why;
}

QByteArray DropCosmeticProperties(const QByteArray& form, QStringList* dropped)
{
    // Which property elements go, by the index of their start among all
    // starts: found first, so that a form with none goes on as it was.
    std::vector<int> gone;
    {
        QXmlStreamReader reader(form);
        std::vector<QString> open;   // per open element: a widget's class, or a null text
        int index = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && !open.empty()) {
                open.pop_back();
            } else if (token == QXmlStreamReader::StartElement) {
                const QStringRef name = reader.name();
                const QXmlStreamAttributes attributes = reader.attributes();
                if (name == QLatin1String("property") && !open.empty() && !open.back().isNull() &&
                    DroppedProperty(open.back(), attributes.value(QLatin1String("name")))) {
                    gone.push_back(index);
                    if (dropped)
                        dropped->append(QStringLiteral("a property \"%1\" of %2")
                                            .arg(attributes.value(QLatin1String("name")), open.back()));
                }
                // A widget without a class is refused by the table anyway.
                open.push_back(name == QLatin1String("widget") ? attributes.value(QLatin1String("class")).toString()
                                                              : QString());
                ++index;
            }
        }
        if (reader.hasError() || gone.empty())
            return form;
    }
    return WithoutElements(form, gone);
}

std::vector<std::pair<QString, const QMetaObject*>> FormWidgetClasses()
{
    std::vector<std::pair<QString, const QMetaObject*>> classes;
    for (const WidgetClass& entry : kWidgetClasses)
        classes.emplace_back(QLatin1String(entry.name), entry.meta);
    return classes;
}

std::vector<FormNumberProperty> FormNumberProperties(const QString& className)
{
    std::vector<FormNumberProperty> numbers;
    const QMetaObject* meta = MetaOf(kWidgetClasses, className);
    if (!meta)
        return numbers;
    QSet<QString> seen;
    auto add = [&](const Property& property) {
        const QString name = QLatin1String(property.name);
        if (seen.contains(name))
            return;
        seen.insert(name);
        static const struct {
            Kind kind;
            const char* element;
        } kNumbers[] = {{Kind::Number, "number"}, {Kind::Double, "double"}, {Kind::Rect, "rect"},
                        {Kind::Size, "size"}};
        for (const auto& number : kNumbers) {
            if (number.kind == property.kind)
                numbers.push_back({name, QLatin1String(number.element), property.low, property.high});
        }
    };
    // The table's rows first, as the reader finds them.
    for (const Property& property : kProperties) {
        if (className == QLatin1String(property.owner) || OfClass(meta, property.owner))
            add(property);
    }
    const QMetaObject* built = BuiltOf(className);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString name = QLatin1String(meta->property(i).name());
        Property reflected = kNoProperty;
        QString why;
        if (seen.contains(name) || Withheld(meta, name) || !Reflected(meta, name, &reflected, &why))
            continue;
        if (built && built->indexOfProperty(name.toLatin1().constData()) < 0)
            continue;
        add(reflected);
    }
    return numbers;
}

bool FormClassBuiltByQt(const QString& className)
{
    return Listed(std::begin(kBuiltByQt), std::end(kBuiltByQt), className);
}

} // namespace AUILib

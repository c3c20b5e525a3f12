/*
 * Checks a Qt Designer form's XML against a fixed table of the elements, widget and layout
 * classes, properties and value ranges the library accepts, and returns the first reason for
 * refusal, or a null string if the walk finds none. Reader walks the stream with a stack of Frame
 * records. Start decides, from the parent frame's role, which child element may open, and pushes a
 * frame for it. Character data collects on the innermost frame, and End pops that frame to check
 * what it gathered: value text, a property's single value, or a custom widget's declared class
 * pair. The walk stops at the first refusal, and FormVocabularyRefused is its only entry.
 */
#include "FormVocabulary.h"

#include "FormLimits.h"
#include "FormStyleSheet.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

namespace AUILib {

namespace {

// Each kind picks the element a value must be written as (through kElements in StartValue, by enum
// order) and the check CheckValueText applies to it, so adding a kind means extending both.
enum class Kind { Text, StyleSheet, Bool, Number, Double, Enum, Set, Rect, Size, SizePolicy, Font, IconSet, Pixmap };

// "Qt has no maximum": what Designer writes for a maximum size.
constexpr double kNoMaximum = 16777215;
// Inclusive bound, either way, for the spin boxes' values.
constexpr double kMaxNumber = 1000000;
// Inclusive bound, either way, for a slider's minimum, maximum and value.
constexpr double kSliderReach = 5000;
// Upper bound for a slider's steps and tick interval and for a scroll bar's value.
constexpr double kSliderStep = 10000;

// Shared by every orientation enum below: a spacer, a line, a button box, a scroll bar, a slider
// and a splitter.
const char* const kOrientations = "Qt::Horizontal|Qt::Vertical";
// Read both as a label's alignment set and as an item's alignment attribute in StartItem.
const char* const kAlignments = "Qt::AlignLeft|Qt::AlignRight|Qt::AlignHCenter|Qt::AlignJustify|Qt::AlignTop|"
                                "Qt::AlignBottom|Qt::AlignVCenter|Qt::AlignCenter|Qt::AlignLeading|Qt::AlignTrailing";
// A spacer's sizeType and sizePolicy use it directly; a sizepolicy value's hsizetype and vsizetype
// attributes are checked against it after the "QSizePolicy::" prefix is added.
const char* const kPolicies = "QSizePolicy::Fixed|QSizePolicy::Minimum|QSizePolicy::Maximum|QSizePolicy::Preferred|"
                              "QSizePolicy::Expanding|QSizePolicy::MinimumExpanding|QSizePolicy::Ignored";

// One row of the table: which element class may set which property, the value kind it must carry,
// and the bounds or keys that value is checked against.
struct Property {
    const char* owner;   // a class; "QWidget" for every widget, "QLayout" for every layout, "spacer"
    const char* name;
    Kind kind;
    // Inclusive bounds, read through NumberText: for Number and Double by the value itself, for
    // Rect, Size and SizePolicy by their parts (a rectangle's x and y excepted). They are 0 where
    // the kind reads no bounds.
    double low;
    double high;
    const char* keys;    // of an enum or a set, '|' between them
    // Keys in any letter case: a property no Qt class has, which only the
    // library reads, exactly, as Qt would (another case is no key to it).
    bool anyCase = false;
};

// Every property a form may set, by class.
const Property kProperties[] = {
    // Every widget.
    {"QWidget", "geometry", Kind::Rect, 0, kMaxFormExtent, nullptr},
    {"QWidget", "minimumSize", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"QWidget", "maximumSize", Kind::Size, 0, kNoMaximum, nullptr},
    {"QWidget", "sizeIncrement", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"QWidget", "sizePolicy", Kind::SizePolicy, 0, 255, nullptr},
    {"QWidget", "enabled", Kind::Bool, 0, 0, nullptr},
    {"QWidget", "font", Kind::Font, 0, 0, nullptr},
    {"QWidget", "styleSheet", Kind::StyleSheet, 0, 0, nullptr},
    {"QWidget", "toolTip", Kind::Text, 0, 0, nullptr},
    {"QWidget", "windowTitle", Kind::Text, 0, 0, nullptr},
    {"QWidget", "windowIcon", Kind::IconSet, 0, 0, nullptr},
    // Every layout.
    {"QLayout", "leftMargin", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QLayout", "topMargin", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QLayout", "rightMargin", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QLayout", "bottomMargin", Kind::Number, 0, kMaxFormExtent, nullptr},
    {"QLayout", "spacing", Kind::Number, -1, kMaxFormExtent, nullptr},
    {"QLayout", "sizeConstraint", Kind::Enum, 0, 0,
     "QLayout::SetDefaultConstraint|QLayout::SetNoConstraint|QLayout::SetMinimumSize|QLayout::SetFixedSize|"
     "QLayout::SetMaximumSize|QLayout::SetMinAndMaxSize"},
    {"spacer", "orientation", Kind::Enum, 0, 0, kOrientations},
    {"spacer", "sizeHint", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"spacer", "sizeType", Kind::Enum, 0, 0, kPolicies},
    {"spacer", "sizePolicy", Kind::Enum, 0, 0, kPolicies},
    {"QLabel", "text", Kind::Text, 0, 0, nullptr},
    {"QLabel", "textFormat", Kind::Enum, 0, 0, "Qt::PlainText|Qt::RichText|Qt::AutoText"},
    {"QLabel", "wordWrap", Kind::Bool, 0, 0, nullptr},
    {"QLabel", "alignment", Kind::Set, 0, 0, kAlignments},
    {"QLabel", "openExternalLinks", Kind::Bool, 0, 0, nullptr},
    {"QLabel", "pixmap", Kind::Pixmap, 0, 0, nullptr},
    {"HyperLinkElement", "text", Kind::Text, 0, 0, nullptr},
    {"Line", "orientation", Kind::Enum, 0, 0, kOrientations, true},
    {"QPushButton", "text", Kind::Text, 0, 0, nullptr},
    {"QPushButton", "default", Kind::Bool, 0, 0, nullptr},
    {"QPushButton", "iconSize", Kind::Size, 0, kMaxFormExtent, nullptr},
    {"QCheckBox", "text", Kind::Text, 0, 0, nullptr},
    {"QCheckBox", "checked", Kind::Bool, 0, 0, nullptr},
    {"QRadioButton", "text", Kind::Text, 0, 0, nullptr},
    {"QRadioButton", "checked", Kind::Bool, 0, 0, nullptr},
    {"QComboBox", "editable", Kind::Bool, 0, 0, nullptr},
    {"QDateEdit", "calendarPopup", Kind::Bool, 0, 0, nullptr},
    {"QDialogButtonBox", "orientation", Kind::Enum, 0, 0, kOrientations},
    // The buttons the dialog wraps.
    {"QDialogButtonBox", "standardButtons", Kind::Set, 0, 0,
     "QDialogButtonBox::Reset|QDialogButtonBox::Yes|QDialogButtonBox::Ok|QDialogButtonBox::Retry|"
     "QDialogButtonBox::Ignore|QDialogButtonBox::No|QDialogButtonBox::Abort|QDialogButtonBox::Cancel"},
    {"QDoubleSpinBox", "value", Kind::Double, -kMaxNumber, kMaxNumber, nullptr},
    {"QSpinBox", "value", Kind::Number, -kMaxNumber, kMaxNumber, nullptr},
    {"QSpinBox", "maximum", Kind::Number, -kMaxNumber, kMaxNumber, nullptr},
    {"QGroupBox", "title", Kind::Text, 0, 0, nullptr},
    {"QLineEdit", "text", Kind::Text, 0, 0, nullptr},
    {"QLineEdit", "placeholderText", Kind::Text, 0, 0, nullptr},
    {"QLineEdit", "readOnly", Kind::Bool, 0, 0, nullptr},
    {"QLineEdit", "echoMode", Kind::Enum, 0, 0,
     "QLineEdit::Normal|QLineEdit::NoEcho|QLineEdit::Password|QLineEdit::PasswordEchoOnEdit"},
    {"QPlainTextEdit", "plainText", Kind::Text, 0, 0, nullptr},
    {"QPlainTextEdit", "readOnly", Kind::Bool, 0, 0, nullptr},
    {"QTextEdit", "plainText", Kind::Text, 0, 0, nullptr},
    {"QProgressBar", "value", Kind::Number, 0, 100, nullptr},
    {"QProgressBar", "textVisible", Kind::Bool, 0, 0, nullptr},
    {"QScrollArea", "widgetResizable", Kind::Bool, 0, 0, nullptr},
    {"QScrollBar", "orientation", Kind::Enum, 0, 0, kOrientations},
    {"QScrollBar", "value", Kind::Number, 0, kSliderStep, nullptr},
    // A slider paints a tick per interval of its range.
    {"QSlider", "orientation", Kind::Enum, 0, 0, kOrientations},
    {"QSlider", "minimum", Kind::Number, -kSliderReach, kSliderReach, nullptr},
    {"QSlider", "maximum", Kind::Number, -kSliderReach, kSliderReach, nullptr},
    {"QSlider", "value", Kind::Number, -kSliderReach, kSliderReach, nullptr},
    {"QSlider", "singleStep", Kind::Number, 0, kSliderStep, nullptr},
    {"QSlider", "pageStep", Kind::Number, 0, kSliderStep, nullptr},
    {"QSlider", "tickInterval", Kind::Number, 0, kSliderStep, nullptr},
    {"QSlider", "tickPosition", Kind::Enum, 0, 0,
     "QSlider::NoTicks|QSlider::TicksAbove|QSlider::TicksLeft|QSlider::TicksBelow|QSlider::TicksRight|"
     "QSlider::TicksBothSides"},
    {"QSplitter", "orientation", Kind::Enum, 0, 0, kOrientations},
    {"QSplitter", "handleWidth", Kind::Number, -1, kMaxFormHandleWidth, nullptr},
    {"QStackedWidget", "currentIndex", Kind::Number, -1, kMaxFormChildren, nullptr},
    {"QTabWidget", "currentIndex", Kind::Number, -1, kMaxFormChildren, nullptr},
    {"QTableWidget", "rowCount", Kind::Number, 0, kMaxFormTableLines, nullptr},
    {"QTableWidget", "columnCount", Kind::Number, 0, kMaxFormTableLines, nullptr},
    {"QTreeView", "headerHidden", Kind::Bool, 0, 0, nullptr},
};

// The widget classes a form may name: those the library makes, the dialog,
// and the few Qt classes its forms hold that the library leaves unmade.
const char* const kWidgetClasses[] = {
    "QDialog",    "QMainWindow",    "QWidget",      "QLabel",         "HyperLinkElement", "DrawElement",
    "Line",       "QPushButton",    "QCheckBox",    "QRadioButton",   "QComboBox",        "QComboBoxFS",
    "QDateEdit",  "QDialogButtonBox", "QDoubleSpinBox", "QSpinBox",   "QGroupBox",        "QLineEdit",
    "QPlainTextEdit", "QTextEdit",  "QProgressBar", "QScrollArea",    "QScrollBar",       "QSlider",
    "QSplitter",  "QStackedWidget", "QTabWidget",   "QTableWidget",   "QListWidget",      "QTreeView",
    "QFrame",     "QToolButton",
};

// The only layout classes StartLayout admits; any other class attribute, or a missing one, is
// refused.
const char* const kLayoutClasses[] = {"QVBoxLayout", "QHBoxLayout", "QGridLayout", "QFormLayout"};

// The library's own classes as its forms declare them, over the Qt class
// each extends.
const struct {
    // A customwidget declaration passes only if both its class and its extends text match one pair
    // here exactly.
    const char* name;
    const char* extends;
} kCustomWidgets[] = {
    {"HyperLinkElement", "QLabel"},
    {"DrawElement", "QWidget"},
    {"QComboBoxFS", "QComboBox"},
};

// Exact, case-sensitive match against each entry. A missing attribute gives an empty name, which
// matches none of the names listed.
template <typename List>
bool Listed(const List& list, const QString& name)
{
    for (const char* entry : list) {
        if (name == QLatin1String(entry))
            return true;
    }
    return false;
}

// Returns the first row that names the property and belongs either to the element's class or to
// the common owner. Passing "QWidget" applies the every-widget rows to any widget class:
// "geometry" on a QLabel matches the QWidget row. A spacer passes no common owner, so only spacer
// rows match it. A null result makes the caller refuse.
const Property* FindProperty(const QString& owner, const char* common, const QString& name)
{
    for (const Property& property : kProperties) {
        if ((owner == QLatin1String(property.owner) || (common && qstrcmp(common, property.owner) == 0)) &&
            name == QLatin1String(property.name))
            return &property;
    }
    return nullptr;
}

// Whether text is one key of keys, or for a set several joined by '|'.
// Qt's builder looks keys up as written, with case: a key in another letter
// case is no key to it (a label's format becomes -1, which no check reads as
// any format), so keys compare here with case too, as every later check
// reads them.
bool KeysAdmitted(const QString& text, const char* keys, bool set, bool anyCase = false)
{
    // For a set, each '|'-separated piece must be some key. "Qt::AlignLeft|Qt::AlignTop" passes,
    // but "Qt::AlignLeft|" leaves an empty last piece that matches no key, so it fails. Empty text
    // fails too, since its one piece is empty.
    const QStringList admitted = QString::fromLatin1(keys).split(QLatin1Char('|'));
    const QStringList given = set ? text.split(QLatin1Char('|')) : QStringList{text};
    for (const QString& key : given) {
        bool found = false;
        for (const QString& one : admitted)
            found = found || key.compare(one, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        if (!found)
            return false;
    }
    return true;
}

// The text must be digits with an optional leading minus: at most 12 whole digits, and for a
// fraction up to 20 decimals. No plus sign, spaces or exponent are allowed, so "1e3" fails before
// any range check. "-1" passes for a layout's spacing, whose low is -1.
bool NumberText(const QString& text, bool fraction, double low, double high)
{
    // Compiled once, on first use, and kept for every later call.
    static const QRegularExpression kWhole(QStringLiteral("^-?[0-9]{1,12}$"));
    static const QRegularExpression kFraction(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,20})?$"));
    if (!(fraction ? kFraction : kWhole).match(text).hasMatch())
        return false;
    // The pattern already guarantees a decimal number, and 12 digits fit a double exactly, so the
    // bounds compare the written value.
    const double value = text.toDouble();
    return value >= low && value <= high;
}

// What one element may hold and say, as the table reads it.
struct Frame {
    // The kind of element a frame stands for. Start reads it on the parent to decide which
    // children may open, and End reads it to decide what to check.
    enum Role {
        Document,
        Ui,
        Widget,
        Layout,
        Item,
        Spacer,
        PropertyElement,
        AttributeElement,
        Value,        // the value element of a property
        ValuePart,    // a part of a rectangle, size, size policy or font
        Leaf,         // a text and nothing else (class, zorder, a connection's parts)
        Group,        // customwidgets, resources, connections and their entries
    };
    Frame(Role role, const QString& name, const QString& owner, const Property* property)
        : role(role), name(name), owner(owner), property(property)
    {
    }

    // Chosen once at push; it never changes while the frame is open.
    Role role;
    QString name;                 // the element
    QString owner;                // class of a widget or layout
    const Property* property;     // of a property and its value
    // Non-whitespace character data read directly inside this element, checked or stored when it
    // ends.
    QString text;
    bool valued = false;          // a property's value element was read
    QString customClass;          // of a customwidget: its class and what it extends
    QString customExtends;
};

// Single-use walker over one form: the stream, the open frames and the first refusal.
class Reader {
public:
    explicit Reader(const QByteArray& form) : xml_(form) {}

    // Runs the walk once and gives back the reason, if any.
    QString Refused()
    {
        // A root frame, so that the outermost element also has a parent for Start to consult.
        frames_.emplace_back(Frame::Document, QString(), QString(), nullptr);
        // Stops at the first refusal; later elements are not read.
        while (why_.isNull() && !xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                Start();
                break;
            case QXmlStreamReader::EndElement:
                End();
                break;
            case QXmlStreamReader::Characters:
                // Text belongs to the innermost open element. Text between a widget's children
                // lands on the widget's frame and is refused when it ends.
                if (!xml_.isWhitespace())
                    frames_.back().text += xml_.text();
                break;
            default:
                break;
            }
        }
        // Null when no check refused anything.
        return why_;
    }

private:
    // Keeps only the first reason; every later call is ignored. A style sheet's reason is stored
    // directly in CheckValueText, without this prefix.
    void Refuse(const QString& why)
    {
        if (why_.isNull())
            why_ = QStringLiteral("not in the forms' table: ") + why;
    }

    // Describes the frame on top for messages, such as <widget class="QLabel">. The property and
    // attribute checks call it while the owning element is still on top.
    QString Where() const
    {
        const Frame& frame = frames_.back();
        return frame.owner.isEmpty() ? QStringLiteral("<%1>").arg(frame.name)
                                     : QStringLiteral("<%1 class=\"%2\">").arg(frame.name, frame.owner);
    }

    // Every attribute of the element one of names.
    bool AttributesAmong(std::initializer_list<const char*> names)
    {
        // Any attribute outside names refuses, reporting the first unknown one. An empty list
        // therefore admits no attributes at all.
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

    // Callers read a null result as an absent attribute, so a present but empty one, such as
    // row="", still goes through the checks and fails them.
    QString Attribute(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }

    // The frame takes the current element's name, which later messages and the group rules in
    // Start read.
    void Push(Frame::Role role, const QString& owner = QString(), const Property* property = nullptr)
    {
        frames_.emplace_back(role, xml_.name().toString(), owner, property);
    }

    // Like every Start helper, it pushes only when it accepts. A refusal ends the loop in Refused,
    // so the frame that was not pushed is never popped.
    void StartWidget()
    {
        if (!AttributesAmong({"class", "name", "native"}))
            return;
        const QString className = Attribute("class");
        if (!Listed(kWidgetClasses, className))
            return Refuse(QStringLiteral("a widget of class \"%1\"").arg(className));
        const QString native = Attribute("native");
        // native is optional; when present it must read exactly "true".
        if (!native.isNull() && native != QLatin1String("true"))
            return Refuse(QStringLiteral("a widget with native=\"%1\"").arg(native));
        Push(Frame::Widget, className);
    }

    void StartLayout()
    {
        if (!AttributesAmong({"class", "name"}))
            return;
        const QString className = Attribute("class");
        if (!Listed(kLayoutClasses, className))
            return Refuse(QStringLiteral("a layout of class \"%1\"").arg(className));
        Push(Frame::Layout, className);
    }

    // Grid coordinates and spans must be whole numbers from 0 to kMaxFormGridLines; the alignment
    // must be a set of alignment keys.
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

    // Only widget, layout and spacer frames reach this. The owner's role picks the lookup: a
    // widget's class plus the every-widget rows, a layout's class plus the every-layout rows, or
    // the spacer rows alone. stdset is admitted but its value is not read.
    void StartProperty(const Frame& owner)
    {
        if (!AttributesAmong({"name", "stdset"}))
            return;
        const QString name = Attribute("name");
        const Property* property = nullptr;
        if (owner.role == Frame::Widget)
            property = FindProperty(owner.owner, "QWidget", name);
        else if (owner.role == Frame::Layout)
            property = FindProperty(owner.owner, "QLayout", name);
        else
            property = FindProperty(QStringLiteral("spacer"), nullptr, name);
        if (!property)
            return Refuse(QStringLiteral("a property \"%1\" of %2").arg(name, Where()));
        Push(Frame::PropertyElement, owner.owner, property);
    }

    // The value element of a property of the given kind.
    void StartValue(const Frame& holder)
    {
        const Property* property = holder.property;
        const QString element = xml_.name().toString();
        // Indexed by Kind, so its order must follow the enum. Text and StyleSheet both map to
        // "string", and Kind::Font, the eleventh, maps to "font".
        static const char* const kElements[] = {"string", "string", "bool",       "number", "double",
                                                "enum",   "set",    "rect",       "size",   "sizepolicy",
                                                "font",   "iconset", "pixmap"};
        const char* expected = kElements[static_cast<int>(property->kind)];
        // Only text kinds also accept a cstring element.
        const bool text = property->kind == Kind::Text || property->kind == Kind::StyleSheet;
        // Qt gives a property the same text from a string and a cstring.
        if (element != QLatin1String(expected) && !(text && element == QLatin1String("cstring")))
            return Refuse(QStringLiteral("a property \"%1\" of %2 given as <%3>")
                              .arg(QLatin1String(property->name), holder.owner, element));
        // Of two values Qt takes one: the property has exactly one.
        if (holder.valued)
            return Refuse(QStringLiteral("a property \"%1\" of %2 given twice over")
                              .arg(QLatin1String(property->name), holder.owner));
        // holder is the copy Start took, so the flag is set on the frame still on the stack, where
        // End and any second value element will read it.
        frames_.back().valued = true;
        // Attributes allowed per value: notr on a string text, the two size types on a sizepolicy,
        // resource on an iconset, none on anything else.
        bool attributes = true;
        if (text && element == QLatin1String("string"))
            attributes = AttributesAmong({"notr"});
        else if (property->kind == Kind::SizePolicy)
            attributes = AttributesAmong({"hsizetype", "vsizetype"});
        else if (property->kind == Kind::IconSet)
            attributes = AttributesAmong({"resource"});
        else
            attributes = AttributesAmong({});
        if (!attributes)
            return;
        if (property->kind == Kind::SizePolicy) {
            for (const char* direction : {"hsizetype", "vsizetype"}) {
                const QString policy = Attribute(direction);
                // The attribute holds a bare name, so it is prefixed before matching: "Expanding"
                // becomes "QSizePolicy::Expanding" and passes, while "expanding" fails, since case
                // counts.
                if (!policy.isNull() && !KeysAdmitted(QStringLiteral("QSizePolicy::") + policy, kPolicies, false))
                    return Refuse(QStringLiteral("a size policy %1=\"%2\"").arg(QLatin1String(direction), policy));
            }
        }
        Push(Frame::Value, holder.owner, property);
    }

    // A value element may hold only the parts listed for its kind. Kinds absent here, such as
    // numbers, enums and strings, admit no child element at all.
    void StartValuePart(const Frame& value)
    {
        static const struct {
            Kind kind;
            const char* parts;
        } kParts[] = {
            {Kind::Rect, "|x|y|width|height|"},
            {Kind::Size, "|width|height|"},
            {Kind::SizePolicy, "|horstretch|verstretch|"},
            {Kind::Font, "|pointsize|weight|bold|"},
            {Kind::IconSet, "|normaloff|"},
        };
        // The bars on both sides make only whole names match: <width> in a size finds "|width|",
        // but <wid> finds nothing.
        const QString part = QLatin1Char('|') + xml_.name() + QLatin1Char('|');
        for (const auto& entry : kParts) {
            if (entry.kind == value.property->kind && QLatin1String(entry.parts).contains(part)) {
                if (AttributesAmong({}))
                    Push(Frame::ValuePart, value.owner, value.property);
                return;
            }
        }
        Refuse(QStringLiteral("<%1> in <%2>").arg(xml_.name(), value.name));
    }

    void Start()
    {
        // A copy rather than a reference, because the helpers push onto frames_ and a growing
        // vector may move its elements.
        const Frame parent = frames_.back();
        const QString name = xml_.name().toString();
        auto is = [&](const char* element) { return name == QLatin1String(element); };
        switch (parent.role) {
        case Frame::Document:
            // The root must be <ui>, carrying no attribute but an optional version, which must
            // then read "4.0".
            if (is("ui") && AttributesAmong({"version"})) {
                const QString version = Attribute("version");
                if (!version.isNull() && version != QLatin1String("4.0"))
                    return Refuse(QStringLiteral("a form of version \"%1\"").arg(version));
                return Push(Frame::Ui);
            }
            break;
        case Frame::Ui:
            if (is("widget"))
                return StartWidget();
            if (is("class"))
                return AttributesAmong({}) ? Push(Frame::Leaf) : void();
            if (is("customwidgets") || is("resources") || is("connections"))
                return AttributesAmong({}) ? Push(Frame::Group) : void();
            break;
        case Frame::Widget:
            if (is("property"))
                return StartProperty(parent);
            // Only a "title" attribute is admitted. It is checked as a text value through the
            // static kTitle row, whose address stays valid for the frame.
            if (is("attribute")) {
                if (!AttributesAmong({"name"}))
                    return;
                if (Attribute("name") != QLatin1String("title"))
                    return Refuse(QStringLiteral("an attribute \"%1\" of %2").arg(Attribute("name"), Where()));
                static const Property kTitle = {"QWidget", "title", Kind::Text, 0, 0, nullptr};
                return Push(Frame::AttributeElement, parent.owner, &kTitle);
            }
            if (is("widget"))
                return StartWidget();
            if (is("layout"))
                return StartLayout();
            if (is("zorder"))
                return AttributesAmong({}) ? Push(Frame::Leaf) : void();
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
            // A spacer may carry only a name attribute; its properties are looked up among the
            // spacer rows.
            if (is("spacer"))
                return AttributesAmong({"name"}) ? Push(Frame::Spacer) : void();
            break;
        case Frame::Spacer:
            if (is("property"))
                return StartProperty(parent);
            break;
        // Any child of a property or attribute counts as its value element, and StartValue refuses
        // the ones its kind does not allow.
        case Frame::PropertyElement:
        case Frame::AttributeElement:
            return StartValue(parent);
        case Frame::Value:
            return StartValuePart(parent);
        case Frame::Group:
            // Groups nest in fixed pairs: customwidgets holds customwidget, and connections holds
            // connection. Resources holds only include leaves, customwidget holds class, extends
            // and header, and connection holds sender, signal, receiver and slot.
            if ((parent.name == QLatin1String("customwidgets") && is("customwidget")) ||
                (parent.name == QLatin1String("connections") && is("connection")))
                return AttributesAmong({}) ? Push(Frame::Group) : void();
            if (parent.name == QLatin1String("resources") && is("include"))
                return AttributesAmong({"location"}) ? Push(Frame::Leaf) : void();
            if ((parent.name == QLatin1String("customwidget") && (is("class") || is("extends") || is("header"))) ||
                (parent.name == QLatin1String("connection") &&
                 (is("sender") || is("signal") || is("receiver") || is("slot"))))
                return AttributesAmong({}) ? Push(Frame::Leaf) : void();
            break;
        // Parts and leaves admit no children.
        case Frame::ValuePart:
        case Frame::Leaf:
            break;
        }
        // Every case that did not return ends here with the element and its parent in the reason.
        Refuse(QStringLiteral("<%1> in %2").arg(name, parent.role == Frame::Document ? QStringLiteral("the document")
                                                                                        : Where()));
    }

    // The text of a value or a part of one, within the property's bounds.
    void CheckValueText(const Frame& frame)
    {
        // Called from End for a value or a value part that has just been popped, so it reads the
        // popped frame's own text.
        const Property& property = *frame.property;
        const QString& text = frame.text;
        const QString what = QStringLiteral("a property \"%1\" of %2").arg(QLatin1String(property.name), frame.owner);
        // The message prints the bounds with no decimals, for example "not a number from -1 to
        // ..." for a layout's spacing.
        auto bounded = [&](bool fraction, double low, double high) {
            if (!NumberText(text, fraction, low, high))
                Refuse(QStringLiteral("%1 of \"%2\", not a number from %3 to %4")
                           .arg(what, text, QString::number(low, 'f', 0), QString::number(high, 'f', 0)));
        };
        auto boolean = [&] {
            if (text != QLatin1String("true") && text != QLatin1String("false"))
                Refuse(QStringLiteral("%1 of \"%2\", neither true nor false").arg(what, text));
        };
        // A rectangle's x and y may run from -kMaxFormExtent to kMaxFormExtent. Other rectangle,
        // size and size-policy parts use the row's bounds, so a maximumSize width of 16777215
        // passes and a horstretch runs from 0 to 255. Font parts have fixed ranges, and an
        // iconset's normaloff is not checked here.
        if (frame.role == Frame::ValuePart) {
            const QString& part = frame.name;
            if (property.kind == Kind::Rect && (part == QLatin1String("x") || part == QLatin1String("y")))
                bounded(false, -kMaxFormExtent, kMaxFormExtent);
            else if (property.kind == Kind::Rect || property.kind == Kind::Size || property.kind == Kind::SizePolicy)
                bounded(false, property.low, property.high);
            else if (part == QLatin1String("pointsize"))
                bounded(false, 1, 72);
            else if (part == QLatin1String("weight"))
                bounded(false, 0, 99);
            else if (part == QLatin1String("bold"))
                boolean();
            return;   // an icon's state names a picture: FormResources.h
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
        case Kind::Set:
            // Keys compare with case unless the row says otherwise, matching how every later check
            // reads them.
            if (!KeysAdmitted(text, property.keys, property.kind == Kind::Set, property.anyCase))
                Refuse(QStringLiteral("%1 of \"%2\"").arg(what, text));
            break;
        case Kind::Rect:
        case Kind::Size:
        case Kind::SizePolicy:
        case Kind::Font:
            // Compound values are made of parts only; text of their own is refused.
            if (!text.isEmpty())
                Refuse(QStringLiteral("%1 with text of its own").arg(what));
            break;
        case Kind::Text:
        case Kind::IconSet:
        case Kind::Pixmap:
            break;   // read as rich text and for resources: FormLimits.h, FormResources.h
        }
    }

    // The frame is copied before the pop, so it can still be read once it has left the stack.
    void End()
    {
        const Frame frame = frames_.back();
        frames_.pop_back();
        switch (frame.role) {
        case Frame::Value:
        case Frame::ValuePart:
            // Value text is content, so it skips the generic no-text rule at the end.
            return CheckValueText(frame);
        case Frame::PropertyElement:
        case Frame::AttributeElement:
            // A property or attribute must have ended with exactly one value; a second one was
            // already refused in StartValue.
            if (!frame.valued)
                return Refuse(QStringLiteral("a property \"%1\" of %2 without a value")
                                  .arg(QLatin1String(frame.property->name), frame.owner));
            break;
        case Frame::Leaf:
            // An include must be empty; its location attribute carries the reference.
            if (frame.name == QLatin1String("include") && !frame.text.isEmpty())
                return Refuse(QStringLiteral("an <include> with text"));
            // After the pop, back() is the leaf's parent. A customwidget's class and extends texts
            // are stored on it for the check when it ends.
            if (frames_.back().name == QLatin1String("customwidget")) {
                if (frame.name == QLatin1String("class"))
                    frames_.back().customClass = frame.text;
                else if (frame.name == QLatin1String("extends"))
                    frames_.back().customExtends = frame.text;
            }
            // Other leaf text (class, zorder, connection parts, header) is accepted as written.
            return;
        case Frame::Group:
            // Both texts must match one kCustomWidgets pair. Class "QComboBoxFS" extending
            // "QComboBox" passes, while the same class extending "QWidget", or a declaration with
            // no class, is refused.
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
        // Widgets, layouts, items, spacers, groups and the ui root may not hold text of their own.
        if (!frame.text.isEmpty())
            Refuse(QStringLiteral("text in <%1>").arg(frame.name));
    }

    QXmlStreamReader xml_;
    // The bottom is always the document frame, so End always leaves a parent on the stack.
    std::vector<Frame> frames_;
    // Null until the first refusal; once set, the walk in Refused stops.
    QString why_;
};

} // namespace

// A fresh Reader for each form, so no state carries between calls.
QString FormVocabularyRefused(const QByteArray& form) { return Reader(form).Refused(); }

} // namespace AUILib

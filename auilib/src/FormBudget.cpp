#include "FormBudget.h"

#include "FormEnumProps.h"
#include "FormLimits.h"
#include "FormStyleSheet.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFormat>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AUILib {

namespace {

// "No maximum", as Designer writes it.
constexpr double kNoMaximum = 16777215;

// Widgets Qt makes for one widget element of a class, itself included: the
// heavier controls carry viewports, headers, scroll bars, popups and
// buttons, which are built, polished and matched against style sheets too.
long long WidgetWeight(const QString& className)
{
    static const struct {
        const char* name;
        int weight;
    } kWeights[] = {
        {"QTableWidget", 12}, {"QListWidget", 10},   {"QTreeView", 10},       {"QComboBox", 8},
        {"QComboBoxFS", 8},   {"QTextEdit", 6},     {"QPlainTextEdit", 6},   {"QScrollArea", 6},
        {"QSpinBox", 3},      {"QDoubleSpinBox", 3}, {"QDateEdit", 3},       {"QTabWidget", 4},
        {"QDialogButtonBox", 9}, {"QSplitter", 2},
    };
    for (const auto& entry : kWeights) {
        if (className == QLatin1String(entry.name))
            return entry.weight;
    }
    return 1;
}

// The scale Qt gives a relative font size step (<font size>, headings,
// "larger" sizes) over the font it stands in.
double AdjustedScale(int adjustment)
{
    static const double kScales[] = {1.2, 1.5, 2.0, 2.4};
    if (adjustment <= 0)
        return 1.0;
    return kScales[std::min(adjustment, 4) - 1];
}

// Characters shown at one font size: the size the text gives them itself
// (0: the widget's) and its relative step.
struct Run {
    long long characters = 0;
    double points = 0;
    int adjustment = 0;
};

// The font size a format gives its characters itself, in points, or 0.
double PointsOf(const QTextFormat& format)
{
    if (format.hasProperty(QTextFormat::FontPointSize))
        return format.doubleProperty(QTextFormat::FontPointSize);
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    return 0;
}

// A text as it is shown: its characters, and for rich text the largest
// font size it asks for itself and its largest relative step, and its
// characters run by run of one size.
struct Text {
    long long characters = 0;
    bool tip = false;              // shown in a tip window, in its own font
    double points = 0;    // given in the markup, or 0
    int adjustment = 0;
    std::vector<Run> runs;
};

// The longest run of characters with no place to break a line between
// them, as Qt's text layout finds those places, without the blanks that
// end it (a line may end in them).
int LongestUnbrokenRun(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int longest = 0;
    int from = 0;
    auto run = [&](int to) {
        int end = to;
        while (end > from && text.at(end - 1).isSpace())
            --end;
        longest = std::max(longest, end - from);
        from = to;
    };
    for (int at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        run(at);
    run(static_cast<int>(text.size()));
    return longest;
}

// Combining marks stacked on one letter past the few real scripts stack
// (a vowel and a tone mark in Thai, a virama and a vowel sign in
// Devanagari, two accents in Vietnamese): Qt shapes each against the
// others of its cluster, and 48 labels of 8,000 characters in clusters of a
// letter and 30 marks took 1.5 s, three times as long as plain letters.
long long StackedMarks(const QString& text)
{
    const int kReal = 3;
    long long stacked = 0;
    int run = 0;
    for (const uint point : text.toUcs4()) {
        const QChar::Category category = QChar::category(point);
        const bool mark = QChar::combiningClass(point) != 0 || category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        run = mark ? run + 1 : 0;
        stacked += run > kReal;
    }
    return stacked;
}

Text MeasureText(const QString& text, QString* breach, bool wrappedAnywhere, bool plain)
{
    Text measured;
    // A mark stacked past them counts twice: itself and its cluster's
    // shaping.
    measured.characters = text.size() + StackedMarks(text);
    // A text edit breaks a line within a word that does not fit, after
    // looking for the word's end: for each line, over the rest of the word.
    // 16 plain text edits of one 16,000 character word took 19 s.
    if (wrappedAnywhere && breach->isNull()) {
        QString shown = text;
        if (!plain && text.contains(QLatin1Char('<'))) {
            QTextDocument doc;
            doc.setHtml(text);
            shown = doc.toPlainText();
        }
        const int run = LongestUnbrokenRun(shown);
        if (run > kMaxTextEditRun)
            *breach = QStringLiteral("a text edit's text with %1 characters unbroken, over %2")
                          .arg(run)
                          .arg(kMaxTextEditRun);
    }
    if (!text.contains(QLatin1Char('<'))) {
        measured.runs.push_back(Run{measured.characters, 0, 0});
        return measured;
    }
    QTextDocument doc;
    doc.setHtml(text);
    for (const QTextFormat& format : doc.allFormats()) {
        measured.points = std::max(measured.points, PointsOf(format));
        if (format.hasProperty(QTextFormat::FontSizeAdjustment))
            measured.adjustment = std::max(measured.adjustment, format.intProperty(QTextFormat::FontSizeAdjustment));
    }
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            measured.runs.push_back(Run{fragment.fragment().length(), PointsOf(format),
                                        format.intProperty(QTextFormat::FontSizeAdjustment)});
        }
    }
    if (measured.points > kBudgetLargestPoints && breach->isNull())
        *breach = QStringLiteral("rich text with a font over %1 points").arg(kBudgetLargestPoints);
    return measured;
}

// Widgets that place their child widgets themselves: pages shown one at a
// time, a splitter's panes, a scroll area's contents.
bool PlacesItsChildren(const QString& className)
{
    static const char* const kContainers[] = {"QTabWidget", "QStackedWidget", "QSplitter", "QScrollArea",
                                              "QToolBox"};
    return std::any_of(std::begin(kContainers), std::end(kContainers),
                       [&](const char* name) { return className == QLatin1String(name); });
}

// Where a widget given directly inside another (not in a layout) stands:
// its geometry, at least its minimum size. One without a geometry stands at
// the parent's origin at its minimum size (once shown Qt gives it its size
// hint, which its texts' budgets bound).
struct Placement {
    bool placed = false;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double minimumWidth = 0;
    double minimumHeight = 0;
};

bool Overlap(const Placement& a, const Placement& b)
{
    const double aw = std::max(a.width, a.minimumWidth);
    const double ah = std::max(a.height, a.minimumHeight);
    const double bw = std::max(b.width, b.minimumWidth);
    const double bh = std::max(b.height, b.minimumHeight);
    return aw > 0 && ah > 0 && bw > 0 && bh > 0 && a.x < b.x + bw && b.x < a.x + aw && a.y < b.y + bh &&
           b.y < a.y + ah;
}

struct Widget {
    int parent = -1;
    long long weight = 1;
    double points = 0;         // its own font's, or 0
    double sheetPoints = 0;    // the largest font its sheet sets, or 0
    Placement placement;
    bool placesChildren = false;
    long long sheetWork = 0;   // of its own sheet
    long long rows = 0;
    long long columns = 0;
    long long rowItems = 0;      // of a table: rows and columns given as such
    long long columnItems = 0;
    bool table = false;
    bool textEdit = false;       // a text edit or a plain one
    QString wrapMode;            // of a text edit: its line wrap mode,
    double wrapAt = 0;           // and the column or width it may fix
    bool scaled = false;         // a label scaling its contents
    bool pictured = false;       // given a picture
    double maximumWidth = kNoMaximum;
    double maximumHeight = kNoMaximum;
    std::vector<Text> texts;
    long long reach = 0;       // weighted widgets at and below it
    bool toolButton = false;
    bool arrow = false;          // a tool button's arrow is drawn
    QString buttonStyle;         // a tool button's style: where its arrow goes
    double iconWidth = 0;        // as given, or 0
    double iconHeight = 0;
    QString horizontalPolicy;    // as given, or empty
    QString verticalPolicy;
    bool shown = false;          // placed, with the part of it shown in its parent:
    double shownWidth = 0;
    double shownHeight = 0;
};

// Whether a widget of this size policy, in a layout, may be given more
// than its size hint: every policy but a fixed or a maximum one.
bool Grows(const QString& policy, bool byDefault)
{
    if (policy.isEmpty())
        return byDefault;
    return !(policy.endsWith(QLatin1String("Fixed")) || policy.endsWith(QLatin1String("Maximum")) ||
             policy == QLatin1String("0") || policy == QLatin1String("4"));
}

// The side of the square a tool button's arrow may be drawn in. Beside or
// under a text it is drawn at the icon's size; alone, at the whole button's,
// which a layout may stretch (a page or a pane is stretched whatever its
// policy) and a geometry may set. A tool button is fixed in size by default.
double ArrowSide(const Widget& widget, const std::vector<Widget>& widgets)
{
    if (!widget.arrow || widget.buttonStyle.endsWith(QLatin1String("TextOnly")))
        return 0;
    const double icon = std::max({widget.iconWidth, widget.iconHeight, 32.0});
    if (widget.buttonStyle.endsWith(QLatin1String("TextBesideIcon")) ||
        widget.buttonStyle.endsWith(QLatin1String("TextUnderIcon")))
        return icon + 4;
    const Placement& placement = widget.placement;
    const bool stretched = widget.parent < 0 || widgets[static_cast<std::size_t>(widget.parent)].placesChildren;
    auto side = [&](double given, double minimum, double maximum, const QString& policy) {
        double extent;
        // A placed widget given no size is shown at its size hint.
        if (placement.placed && !stretched)
            extent = given > 0 ? std::max(given, minimum) : std::max(minimum, icon + 16);
        else if (stretched || Grows(policy, false))
            extent = kMaxFormExtent;
        else
            extent = std::max(minimum, icon + 16);
        return std::min({extent, maximum, static_cast<double>(kMaxFormExtent)});
    };
    return std::min(side(placement.width, placement.minimumWidth, widget.maximumWidth, widget.horizontalPolicy),
                    side(placement.height, placement.minimumHeight, widget.maximumHeight, widget.verticalPolicy));
}

// The part of [at, at + extent) within [0, within).
double ShownOf(double at, double extent, double within)
{
    return std::max(0.0, std::min(at + extent, within) - std::max(at, 0.0));
}

// The most a label scaling its picture may be given, in square pixels: its
// maximum size, and for one placed by its geometry, that geometry, at
// least its minimum size. No widget is larger than a dialog may be.
long long ScaledArea(const Widget& widget, const std::vector<Widget>& widgets)
{
    double width = std::min<double>(widget.maximumWidth, kMaxFormExtent);
    double height = std::min<double>(widget.maximumHeight, kMaxFormExtent);
    const Placement& placement = widget.placement;
    if (placement.placed && widget.parent >= 0 && !widgets[static_cast<std::size_t>(widget.parent)].placesChildren) {
        width = std::min(width, std::max(placement.width, placement.minimumWidth));
        height = std::min(height, std::max(placement.height, placement.minimumHeight));
    }
    return static_cast<long long>(std::max(0.0, width) * std::max(0.0, height));
}

} // namespace

FormCost CostOfForm(const QByteArray& built)
{
    FormCost cost;
    std::vector<Widget> widgets;
    std::vector<int> openWidgets;     // indices of the widget elements open
    std::vector<QString> elements;    // names of the open elements
    QString property;                 // the innermost open property or attribute of a widget
    int propertyOf = -1;              // its widget
    std::size_t propertyDepth = 0;    // open elements with it
    QString text;
    QXmlStreamReader reader(built);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            const bool directlyInWidget = !elements.empty() && elements.back() == QLatin1String("widget");
            const bool inWidgetItem = elements.size() >= 2 && elements[elements.size() - 2] == QLatin1String("widget") &&
                                      (elements.back() == QLatin1String("item") ||
                                       elements.back() == QLatin1String("row") ||
                                       elements.back() == QLatin1String("column"));
            elements.push_back(name);
            text.clear();
            if (name == QLatin1String("widget")) {
                Widget widget;
                widget.parent = openWidgets.empty() ? -1 : openWidgets.back();
                const QString className = attributes.value(QLatin1String("class")).toString();
                widget.weight = WidgetWeight(className);
                widget.table = className == QLatin1String("QTableWidget");
                widget.textEdit =
                    className == QLatin1String("QTextEdit") || className == QLatin1String("QPlainTextEdit");
                widget.placesChildren = PlacesItsChildren(className);
                widget.toolButton = className == QLatin1String("QToolButton");
                widget.placement.placed = directlyInWidget;
                openWidgets.push_back(static_cast<int>(widgets.size()));
                widgets.push_back(std::move(widget));
            } else if ((directlyInWidget || inWidgetItem) && propertyOf < 0 &&
                       (name == QLatin1String("property") || name == QLatin1String("attribute"))) {
                // A property of the widget, or of one of its items: each
                // item's texts are shown at the widget's font, or the
                // item's own.
                property = attributes.value(QLatin1String("name")).toString();
                propertyOf = openWidgets.back();
                propertyDepth = elements.size();
            } else if (propertyOf >= 0 && name == QLatin1String("sizepolicy") &&
                       property == QLatin1String("sizePolicy")) {
                Widget& widget = widgets[static_cast<std::size_t>(propertyOf)];
                if (attributes.hasAttribute(QLatin1String("hsizetype")))
                    widget.horizontalPolicy = attributes.value(QLatin1String("hsizetype")).toString().trimmed();
                if (attributes.hasAttribute(QLatin1String("vsizetype")))
                    widget.verticalPolicy = attributes.value(QLatin1String("vsizetype")).toString().trimmed();
            } else if (directlyInWidget && widgets[static_cast<std::size_t>(openWidgets.back())].table) {
                // The builder makes a row or column for each given.
                Widget& table = widgets[static_cast<std::size_t>(openWidgets.back())];
                table.rowItems += name == QLatin1String("row");
                table.columnItems += name == QLatin1String("column");
            }
            continue;
        }
        if (token == QXmlStreamReader::Characters) {
            if (!reader.isWhitespace())
                text += reader.text();
            continue;
        }
        if (token != QXmlStreamReader::EndElement || elements.empty())
            continue;
        const QString name = elements.back();
        elements.pop_back();
        if (name == QLatin1String("widget")) {
            openWidgets.pop_back();
        } else if (propertyOf >= 0 && elements.size() + 1 == propertyDepth) {
            propertyOf = -1;
            property.clear();
        } else if (propertyOf >= 0) {
            Widget& widget = widgets[static_cast<std::size_t>(propertyOf)];
            // Of a property given twice the larger counts.
            const double number = text.trimmed().toDouble();
            Placement& placement = widget.placement;
            if (name == QLatin1String("pointsize") && property == QLatin1String("font")) {
                widget.points = std::max(widget.points, number);
            } else if (name == QLatin1String("pixelsize") && property == QLatin1String("font")) {
                widget.points = std::max(widget.points, number * 0.75);
            } else if (property == QLatin1String("geometry") &&
                       (name == QLatin1String("x") || name == QLatin1String("y") ||
                        name == QLatin1String("width") || name == QLatin1String("height"))) {
                (name == QLatin1String("x")       ? placement.x
                 : name == QLatin1String("y")     ? placement.y
                 : name == QLatin1String("width") ? placement.width
                                                  : placement.height) = number;
            } else if (property == QLatin1String("minimumSize") &&
                       (name == QLatin1String("width") || name == QLatin1String("height"))) {
                (name == QLatin1String("width") ? placement.minimumWidth : placement.minimumHeight) = number;
            } else if (property == QLatin1String("maximumSize") &&
                       (name == QLatin1String("width") || name == QLatin1String("height"))) {
                (name == QLatin1String("width") ? widget.maximumWidth : widget.maximumHeight) = number;
            } else if (property == QLatin1String("sizePolicy") &&
                       (name == QLatin1String("hsizetype") || name == QLatin1String("vsizetype"))) {
                (name == QLatin1String("hsizetype") ? widget.horizontalPolicy : widget.verticalPolicy) =
                    text.trimmed();
            } else if (property == QLatin1String("arrowType") && name == QLatin1String("enum")) {
                widget.arrow = !text.trimmed().endsWith(QLatin1String("NoArrow"));
            } else if (property == QLatin1String("toolButtonStyle") && name == QLatin1String("enum")) {
                widget.buttonStyle = text.trimmed();
            } else if (property == QLatin1String("iconSize") &&
                       (name == QLatin1String("width") || name == QLatin1String("height"))) {
                (name == QLatin1String("width") ? widget.iconWidth : widget.iconHeight) = number;
            } else if (property == QLatin1String("lineWrapMode") && name == QLatin1String("enum")) {
                widget.wrapMode = text.trimmed();
            } else if (property == QLatin1String("lineWrapColumnOrWidth") && name == QLatin1String("number")) {
                widget.wrapAt = number;
            } else if (property == QLatin1String("scaledContents") && name == QLatin1String("bool")) {
                widget.scaled = widget.scaled || text.trimmed() == QLatin1String("true");
            } else if (property == QLatin1String("pixmap") && name == QLatin1String("pixmap")) {
                widget.pictured = true;
            } else if (name == QLatin1String("number") && widget.table) {
                if (property == QLatin1String("rowCount"))
                    widget.rows = std::max(widget.rows, text.trimmed().toLongLong());
                else if (property == QLatin1String("columnCount"))
                    widget.columns = std::max(widget.columns, text.trimmed().toLongLong());
            } else if ((name == QLatin1String("string") || name == QLatin1String("cstring")) && !text.isEmpty()) {
                if (property == QLatin1String("styleSheet")) {
                    widget.sheetWork += StyleSheetWork(text);
                    widget.sheetPoints = std::max(widget.sheetPoints, StyleSheetFontPoints(text));
                } else
                {
                    const bool edited = widget.textEdit && (property == QLatin1String("plainText") ||
                                                            property == QLatin1String("html") ||
                                                            property == QLatin1String("placeholderText"));
                    widget.texts.push_back(MeasureText(text, &cost.breach, edited,
                                                       property != QLatin1String("html")));
                    widget.texts.back().tip = property == QLatin1String("toolTip") ||
                                              property == QLatin1String("whatsThis") ||
                                              property == QLatin1String("statusTip");
                }
            }
        }
        text.clear();
    }

    // Parents come before their children: what a widget reaches is summed
    // from the last widget back, its font is found from the first on.
    for (std::size_t i = widgets.size(); i-- > 0;) {
        Widget& widget = widgets[i];
        widget.reach += widget.weight;
        if (widget.parent >= 0)
            widgets[static_cast<std::size_t>(widget.parent)].reach += widget.reach;
    }
    // A sheet's font reaches every widget below it, over the widgets' own.
    for (Widget& widget : widgets) {
        if (widget.parent < 0)
            continue;
        const Widget& parent = widgets[static_cast<std::size_t>(widget.parent)];
        if (widget.points == 0)
            widget.points = parent.points;
        widget.sheetPoints = std::max(widget.sheetPoints, parent.sheetPoints);
    }
    for (const Widget& widget : widgets) {
        // A text edit lays out a line for every few characters at a fixed
        // column or width of a few: 25 of 16,000 characters at a column of
        // 1 took 1.8 s.
        if (widget.textEdit && cost.breach.isNull() &&
            (EnumKeyAsBuilt(widget.wrapMode) == QLatin1String("FixedColumnWidth") ||
             EnumKeyAsBuilt(widget.wrapMode) == QLatin1String("FixedPixelWidth")) &&
            widget.wrapAt < kMinTextEditWrap)
            cost.breach = QStringLiteral("a text edit wrapping at a fixed column or width of %1, under %2")
                              .arg(widget.wrapAt)
                              .arg(kMinTextEditWrap);
        cost.widgets += widget.weight;
        if (widget.scaled && widget.pictured)
            cost.scaledArea += ScaledArea(widget, widgets);
        cost.tableCells += std::max({0LL, widget.rows, widget.rowItems}) *
                           std::max({0LL, widget.columns, widget.columnItems});
        cost.sheetWork += widget.sheetWork * widget.reach;
        const double widgetBase =
            std::max({widget.points, widget.sheetPoints, static_cast<double>(kBudgetDefaultPoints)});
        for (const Text& shown : widget.texts) {
            const double base = shown.tip ? kBudgetDefaultPoints : widgetBase;
            const double points = std::max(base, shown.points) * AdjustedScale(shown.adjustment);
            // A plain text edit lays out only the blocks it shows, but a
            // narrow one shows a block of words in as many lines as a
            // label would: 56 of them 40 pixels wide took 2.3 s at a third.
            cost.textWork += static_cast<long long>(std::ceil(static_cast<double>(shown.characters) * points));
            for (const Run& run : shown.runs) {
                if ((run.points > 0 ? run.points : base) * AdjustedScale(run.adjustment) >= kBudgetLargePoints)
                    cost.largeCharacters += run.characters;
            }
        }
    }
    // What widgets placed by their geometries paint, each the part of it
    // its parent shows (a parent laid out may be as large as a dialog):
    // siblings may not overlap, so side by side they paint no more than
    // their parent, but each widget nested in another paints its area
    // again over it. 20 push buttons of 4000 by 4000 pixels nested in each
    // other took over 10 s.
    for (Widget& widget : widgets) {
        if (!widget.placement.placed || widgets[static_cast<std::size_t>(widget.parent)].placesChildren)
            continue;
        const Widget& parent = widgets[static_cast<std::size_t>(widget.parent)];
        const double parentWidth = parent.shown ? parent.shownWidth : kMaxFormExtent;
        const double parentHeight = parent.shown ? parent.shownHeight : kMaxFormExtent;
        const Placement& placement = widget.placement;
        widget.shownWidth = ShownOf(placement.x,
                                    std::min(std::max(placement.width, placement.minimumWidth), widget.maximumWidth),
                                    parentWidth);
        widget.shownHeight =
            ShownOf(placement.y, std::min(std::max(placement.height, placement.minimumHeight), widget.maximumHeight),
                    parentHeight);
        widget.shown = true;
        cost.placedArea += static_cast<long long>(widget.shownWidth * widget.shownHeight);
    }
    // A tool button's arrow is drawn scaled to its square, anew at every
    // paint: one of 4000 by 4000 pixels took 8 s and 344 MB.
    for (const Widget& widget : widgets) {
        const double side = widget.toolButton ? ArrowSide(widget, widgets) : 0;
        cost.arrowArea += static_cast<long long>(side * side);
    }
    // Widgets placed side by side by their geometries may not overlap: each
    // paints all of its area under the others (3,100 group boxes of the
    // largest extent over each other took 26 s).
    std::vector<std::vector<const Placement*>> placedIn(widgets.size());
    for (const Widget& widget : widgets) {
        if (widget.placement.placed && !widgets[static_cast<std::size_t>(widget.parent)].placesChildren)
            placedIn[static_cast<std::size_t>(widget.parent)].push_back(&widget.placement);
    }
    for (const auto& siblings : placedIn) {
        for (std::size_t i = 0; i < siblings.size() && cost.breach.isNull(); ++i) {
            for (std::size_t j = i + 1; j < siblings.size(); ++j) {
                if (Overlap(*siblings[i], *siblings[j])) {
                    cost.breach = QStringLiteral("widgets placed by geometry over each other");
                    break;
                }
            }
        }
    }
    return cost;
}

QString FormBudgetExceeded(const FormCost& cost)
{
    if (!cost.breach.isNull())
        return cost.breach;
    const struct {
        long long used;
        long long budget;
        const char* what;
    } kParts[] = {
        {cost.widgets, kBudgetWidgets, "widgets (weighted by the widgets Qt makes for each)"},
        {cost.tableCells, kBudgetTableCells, "table cells"},
        {cost.sheetWork, kBudgetSheetWork, "style-sheet selectors and declarations times the widgets they reach"},
        {cost.largeCharacters, kBudgetLargeCharacters, "text characters at 16 points or more"},
        {cost.textWork, kBudgetTextWork, "text characters times their point size"},
        {cost.scaledArea, kBudgetScaledArea, "square pixels of pictures scaled to their labels"},
        {cost.placedArea, kBudgetPlacedArea, "square pixels painted by widgets placed by geometry"},
        {cost.arrowArea, kBudgetArrowArea, "square pixels of tool button arrows"},
    };
    for (const auto& part : kParts) {
        if (part.used > part.budget)
            return QStringLiteral("over the form's budget of %1 %2: %3")
                .arg(part.budget)
                .arg(QLatin1String(part.what))
                .arg(part.used);
    }
    return QString();
}

} // namespace AUILib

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
    bool brokenAnywhere = false;   // a plain text edit's text, laid out in lines broken anywhere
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

struct Widget {
    int parent = -1;
    long long weight = 1;
    double points = 0;         // its own font's, or 0
    double sheetPoints = 0;    // the largest font its sheet sets, or 0
    long long sheetWork = 0;   // of its own sheet
    long long rows = 0;
    long long columns = 0;
    long long rowItems = 0;      // of a table: rows and columns given as such
    long long columnItems = 0;
    bool table = false;
    bool textEdit = false;       // a text edit or a plain one
    bool plainTextEdit = false;  // a plain one
    QString wrapMode;            // of a text edit: its line wrap mode,
    double wrapAt = 0;           // and the column or width it may fix
    std::vector<Text> texts;
    long long reach = 0;       // weighted widgets at and below it
};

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
                widget.plainTextEdit = className == QLatin1String("QPlainTextEdit");
                widget.textEdit = className == QLatin1String("QTextEdit") || widget.plainTextEdit;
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
            if (name == QLatin1String("pointsize") && property == QLatin1String("font")) {
                widget.points = std::max(widget.points, number);
            } else if (name == QLatin1String("pixelsize") && property == QLatin1String("font")) {
                widget.points = std::max(widget.points, number * 0.75);
            } else if (property == QLatin1String("lineWrapMode") && name == QLatin1String("enum")) {
                widget.wrapMode = text.trimmed();
            } else if (property == QLatin1String("lineWrapColumnOrWidth") && name == QLatin1String("number")) {
                widget.wrapAt = number;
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
                    widget.texts.back().brokenAnywhere =
                        widget.plainTextEdit && property == QLatin1String("plainText");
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
        cost.tableCells += std::max({0LL, widget.rows, widget.rowItems}) *
                           std::max({0LL, widget.columns, widget.columnItems});
        cost.sheetWork += widget.sheetWork * widget.reach;
        const double widgetBase =
            std::max({widget.points, widget.sheetPoints, static_cast<double>(kBudgetDefaultPoints)});
        for (const Text& shown : widget.texts) {
            const double base = shown.tip ? kBudgetDefaultPoints : widgetBase;
            const double points = std::max(base, shown.points) * AdjustedScale(shown.adjustment);
            // A plain text edit lays out only the blocks it shows, but it
            // breaks a block's lines anywhere and lays the whole block out
            // again at every size it is given: a narrow one holds a
            // character or two to a line, far more lines than a label,
            // which breaks between words only. 25 of 16,000 characters 16
            // pixels wide took 4 to 5 s to load and show (Qt's builder
            // alone 1.7 s), about eight times as long as wrapped labels of
            // as many characters; so a plain text edit's text counts
            // kBudgetPlainTextEditWeight times.
            const long long weight = shown.brokenAnywhere ? kBudgetPlainTextEditWeight : 1;
            cost.textWork +=
                weight * static_cast<long long>(std::ceil(static_cast<double>(shown.characters) * points));
            for (const Run& run : shown.runs) {
                if ((run.points > 0 ? run.points : base) * AdjustedScale(run.adjustment) >= kBudgetLargePoints)
                    cost.largeCharacters += run.characters;
            }
        }
    }
    return cost;
}

QString FirstPartOverBudget(std::initializer_list<BudgetPart> parts)
{
    for (const BudgetPart& part : parts) {
        if (part.used > part.budget)
            return QStringLiteral("over the form's budget of %1 %2: %3")
                .arg(part.budget)
                .arg(QLatin1String(part.what))
                .arg(part.used);
    }
    return QString();
}

QString FormBudgetExceeded(const FormCost& cost)
{
    if (!cost.breach.isNull())
        return cost.breach;
    return FirstPartOverBudget({
        {cost.widgets, kBudgetWidgets, "widgets (weighted by the widgets Qt makes for each)"},
        {cost.tableCells, kBudgetTableCells, "table cells"},
        {cost.sheetWork, kBudgetSheetWork, "style-sheet selectors and declarations times the widgets they reach"},
        {cost.largeCharacters, kBudgetLargeCharacters, "text characters at 16 points or more"},
        {cost.textWork, kBudgetTextWork, "text characters times their point size"},
    });
}

} // namespace AUILib

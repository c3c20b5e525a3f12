#include "FormBudget.h"

#include "FormStyleSheet.h"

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

// A text as it is shown: its characters, and for rich text the largest
// font size it asks for itself and its largest relative step.
struct Text {
    long long characters = 0;
    bool laidOutAsShown = false;   // a plain text edit's text
    double points = 0;    // given in the markup, or 0
    int adjustment = 0;
};

Text MeasureText(const QString& text, QString* breach, bool laidOutAsShown)
{
    Text measured;
    measured.characters = text.size();
    measured.laidOutAsShown = laidOutAsShown;
    if (!text.contains(QLatin1Char('<')))
        return measured;
    QTextDocument doc;
    doc.setHtml(text);
    for (const QTextFormat& format : doc.allFormats()) {
        if (format.hasProperty(QTextFormat::FontPointSize))
            measured.points = std::max(measured.points, format.doubleProperty(QTextFormat::FontPointSize));
        if (format.hasProperty(QTextFormat::FontPixelSize))
            measured.points = std::max(measured.points, format.intProperty(QTextFormat::FontPixelSize) * 0.75);
        if (format.hasProperty(QTextFormat::FontSizeAdjustment))
            measured.adjustment = std::max(measured.adjustment, format.intProperty(QTextFormat::FontSizeAdjustment));
    }
    if (measured.points > kBudgetLargestPoints && breach->isNull())
        *breach = QStringLiteral("rich text with a font over %1 points").arg(kBudgetLargestPoints);
    return measured;
}

struct Widget {
    int parent = -1;
    long long weight = 1;
    int points = 0;            // its own font's, or 0
    long long sheetWork = 0;   // of its own sheet
    long long rows = 0;
    long long columns = 0;
    bool table = false;
    bool plainEdit = false;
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
    QString text;
    QXmlStreamReader reader(built);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            const bool directlyInWidget = !elements.empty() && elements.back() == QLatin1String("widget");
            elements.push_back(name);
            text.clear();
            if (name == QLatin1String("widget")) {
                Widget widget;
                widget.parent = openWidgets.empty() ? -1 : openWidgets.back();
                const QString className = attributes.value(QLatin1String("class")).toString();
                widget.weight = WidgetWeight(className);
                widget.table = className == QLatin1String("QTableWidget");
                widget.plainEdit = className == QLatin1String("QPlainTextEdit");
                openWidgets.push_back(static_cast<int>(widgets.size()));
                widgets.push_back(std::move(widget));
            } else if (directlyInWidget &&
                       (name == QLatin1String("property") || name == QLatin1String("attribute"))) {
                property = attributes.value(QLatin1String("name")).toString();
                propertyOf = openWidgets.back();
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
        } else if ((name == QLatin1String("property") || name == QLatin1String("attribute")) && propertyOf >= 0 &&
                   !elements.empty() && elements.back() == QLatin1String("widget")) {
            propertyOf = -1;
            property.clear();
        } else if (propertyOf >= 0) {
            Widget& widget = widgets[static_cast<std::size_t>(propertyOf)];
            // Of a property given twice the larger counts.
            if (name == QLatin1String("pointsize") && property == QLatin1String("font")) {
                widget.points = std::max(widget.points, text.trimmed().toInt());
            } else if (name == QLatin1String("number") && widget.table) {
                if (property == QLatin1String("rowCount"))
                    widget.rows = std::max(widget.rows, text.trimmed().toLongLong());
                else if (property == QLatin1String("columnCount"))
                    widget.columns = std::max(widget.columns, text.trimmed().toLongLong());
            } else if ((name == QLatin1String("string") || name == QLatin1String("cstring")) && !text.isEmpty()) {
                if (property == QLatin1String("styleSheet"))
                    widget.sheetWork += StyleSheetWork(text);
                else
                    widget.texts.push_back(MeasureText(text, &cost.breach, widget.plainEdit &&
                                                                              property == QLatin1String("plainText")));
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
    for (Widget& widget : widgets) {
        if (widget.points == 0 && widget.parent >= 0)
            widget.points = widgets[static_cast<std::size_t>(widget.parent)].points;
    }
    for (const Widget& widget : widgets) {
        cost.widgets += widget.weight;
        cost.tableCells += std::max(0LL, widget.rows) * std::max(0LL, widget.columns);
        cost.sheetWork += widget.sheetWork * widget.reach;
        const double base = std::max(widget.points, kBudgetDefaultPoints);
        for (const Text& shown : widget.texts) {
            const double points = std::max(base, shown.points) * AdjustedScale(shown.adjustment);
            // A plain text edit lays out only the blocks it shows: 62 of
            // 16 KB each showed in a third of the time of as many wrapped
            // labels.
            const double share = shown.laidOutAsShown ? 0.5 : 1.0;
            cost.textWork +=
                static_cast<long long>(std::ceil(static_cast<double>(shown.characters) * points * share));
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
        {cost.textWork, kBudgetTextWork, "text characters times their point size"},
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

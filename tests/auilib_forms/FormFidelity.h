// A dialog the library built from a form, set beside what Qt's own form
// builder builds from the same form: every widget the form names is there,
// of the Qt class the form gives (or the library's own class for it), with
// the values the form gives it, the same items and layout margins, and a
// window that needs no less room. Each difference is one line of text.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLayout>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QUiLoader>
#include <QVariant>
#include <QWidget>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace FormFidelity {

struct FormWidget {
    QString name;
    QString className;
    QStringList properties;
};

// The widget elements of a form, with the properties each is given.
inline std::vector<FormWidget> WidgetsOf(const QByteArray& form)
{
    std::vector<FormWidget> widgets;
    std::vector<int> open;   // index into widgets of each open widget element, -1 for other elements
    QXmlStreamReader xml(form);
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("widget")) {
                widgets.push_back({xml.attributes().value(QLatin1String("name")).toString(),
                                   xml.attributes().value(QLatin1String("class")).toString(), {}});
                open.push_back(static_cast<int>(widgets.size()) - 1);
                continue;
            }
            if (xml.name() == QLatin1String("property") && !open.empty() && open.back() >= 0)
                widgets[open.back()].properties << xml.attributes().value(QLatin1String("name")).toString();
            open.push_back(-1);
        } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
            open.pop_back();
        }
    }
    return widgets;
}

// The Qt class a form class stands for, and the library's own widget class
// where the library builds one that is not of it.
inline QString QtClassOf(const QString& formClass)
{
    if (formClass == QLatin1String("Line"))
        return QStringLiteral("QFrame");
    if (formClass == QLatin1String("HyperLinkElement"))
        return QStringLiteral("QLabel");
    if (formClass == QLatin1String("DrawElement"))
        return QStringLiteral("QWidget");
    if (formClass == QLatin1String("QComboBoxFS"))
        return QStringLiteral("QComboBox");
    return formClass;
}

inline const char* LibraryClassOf(const QString& formClass)
{
    if (formClass == QLatin1String("QSpinBox"))
        return "AUILib::SpinEditQt";
    if (formClass == QLatin1String("QListWidget"))
        return "AUILib::ListBoxQt";
    return nullptr;
}

// Values QVariant cannot compare (pictures, cursors), and those a layout or
// a window system sets rather than the form.
inline bool Comparable(const QString& property, const QVariant& value)
{
    static const char* const kPlaced[] = {"geometry", "pos", "size", "frameGeometry"};
    for (const char* placed : kPlaced) {
        if (property == QLatin1String(placed))
            return false;
    }
    switch (static_cast<int>(value.type())) {
    case QVariant::Icon:
    case QVariant::Pixmap:
    case QVariant::Cursor:
    case QVariant::Palette:
        return false;
    default:
        return true;
    }
}

inline QAbstractItemModel* ItemsOf(QWidget* widget)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->model();
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view->model();
    return nullptr;
}

inline QString Describe(const QVariant& value)
{
    if (value.type() == QVariant::Font)
        return value.value<QFont>().toString();
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

inline void CompareItems(const QString& where, QAbstractItemModel* library, QAbstractItemModel* reference,
                         QStringList* differences)
{
    if (!reference)
        return;
    if (!library) {
        *differences << QStringLiteral("%1: no items").arg(where);
        return;
    }
    // A list's one column against the library list's first column.
    const int columns = reference->columnCount();
    if (library->rowCount() != reference->rowCount() || library->columnCount() < columns) {
        *differences << QStringLiteral("%1: %2 x %3 items, not %4 x %5")
                            .arg(where)
                            .arg(library->rowCount())
                            .arg(library->columnCount())
                            .arg(reference->rowCount())
                            .arg(columns);
        return;
    }
    static const int kRoles[] = {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::CheckStateRole, Qt::ToolTipRole,
                                 Qt::FontRole};
    for (int row = 0; row < reference->rowCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex want = reference->index(row, column);
            const QModelIndex have = library->index(row, column);
            for (const int role : kRoles) {
                const QVariant wanted = want.data(role);
                if (wanted.isValid() && have.data(role) != wanted)
                    *differences << QStringLiteral("%1: item (%2, %3) role %4 is \"%5\", not \"%6\"")
                                        .arg(where)
                                        .arg(row)
                                        .arg(column)
                                        .arg(role)
                                        .arg(Describe(have.data(role)), Describe(wanted));
            }
            if (library->flags(have) != reference->flags(want))
                *differences << QStringLiteral("%1: item (%2, %3) flags %4, not %5")
                                    .arg(where)
                                    .arg(row)
                                    .arg(column)
                                    .arg(static_cast<int>(library->flags(have)))
                                    .arg(static_cast<int>(reference->flags(want)));
        }
    }
}

// The library's window and Qt's, built from the same form.
inline QStringList Differences(const QByteArray& form, QWidget* library, QWidget* reference)
{
    QStringList differences;
    bool root = true;
    for (const FormWidget& widget : WidgetsOf(form)) {
        QWidget* want = root ? reference : reference->findChild<QWidget*>(widget.name);
        QWidget* have = root ? library : library->findChild<QWidget*>(widget.name);
        const QString where = QStringLiteral("%1 \"%2\"").arg(widget.className, widget.name);
        root = false;
        if (!want)
            continue;
        if (!have) {
            differences << QStringLiteral("%1: not built").arg(where);
            continue;
        }
        const char* own = LibraryClassOf(widget.className);
        if (!have->inherits(QtClassOf(widget.className).toLatin1().constData()) && !(own && have->inherits(own))) {
            differences << QStringLiteral("%1: built as %2").arg(where, QLatin1String(have->metaObject()->className()));
            continue;
        }
        for (const QString& name : widget.properties) {
            const QByteArray key = name.toLatin1();
            if (want->metaObject()->indexOfProperty(key.constData()) < 0)
                continue;   // Qt keeps it as a dynamic property too
            if (have->metaObject()->indexOfProperty(key.constData()) < 0) {
                differences << QStringLiteral("%1: property \"%2\" lost").arg(where, name);
                continue;
            }
            const QVariant wanted = want->property(key.constData());
            const QVariant got = have->property(key.constData());
            if (Comparable(name, wanted) && got != wanted)
                differences << QStringLiteral("%1: property \"%2\" is \"%3\", not \"%4\"")
                                   .arg(where, name, Describe(got), Describe(wanted));
        }
        CompareItems(where, ItemsOf(have), ItemsOf(want), &differences);
        if (want->layout() && have->layout() && want->layout()->contentsMargins() != have->layout()->contentsMargins())
            differences << QStringLiteral("%1: its layout's margins differ").arg(where);
    }
    const QSize least = library->minimumSizeHint().expandedTo(library->minimumSize());
    const QSize wanted = reference->minimumSizeHint().expandedTo(reference->minimumSize());
    if (least.width() < wanted.width() || least.height() < wanted.height())
        differences << QStringLiteral("the window needs %1 x %2, not %3 x %4")
                           .arg(least.width())
                           .arg(least.height())
                           .arg(wanted.width())
                           .arg(wanted.height());
    return differences;
}

// What Qt's own builder makes of a form; pictures are looked up in folder.
inline std::unique_ptr<QWidget> Reference(const QByteArray& form, const QString& folder)
{
    QUiLoader loader;
    loader.setWorkingDirectory(QDir(folder));
    loader.setTranslationEnabled(false);
    QBuffer buffer;
    buffer.setData(form);
    buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

} // namespace FormFidelity

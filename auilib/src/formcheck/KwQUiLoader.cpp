#include "KwQUiLoader.h"

#include "AUILibObjectFactory.h"
#include "BaseGUIObject.h"
#include "BaseImpl.h"
#include "Button.h"
#include "FormVocabulary.h"
#include "ListBox.h"
#include "ListBoxImplQt.h"
#include "ListBoxQt.h"
#include "Translator.h"
#include "WideQt.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace AUILib {

namespace {

// Keeps control alive until widget goes, and reports the widget's end.
void KeepWhileWidgetLives(QWidget* widget, const std::shared_ptr<BaseGUIObject>& control)
{
    QObject::connect(widget, &QObject::destroyed, widget, [control]() { control->OnDestroyed.Emit(control.get()); });
}

} // namespace

QWidget* KwQUiLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    if (className == QLatin1String("QDialog")) {
        QWidget* window = dialog_->GetWndPtr();
        if (windowGiven_ || !window)
            return nullptr;
        windowGiven_ = true;
        // With the flags it shows with, before anything is built in it
        // (Dialog::impl::FlagsToApply).
        window->setParent(parent, Qt::WindowFlags(static_cast<int>(dialog_->FlagsToApply())));
        dialog_->flagsGiven_ = true;
        return window;
    }
    std::shared_ptr<BaseGUIObject> control;
    try {
        control = AUILibObjectFactory::Instance()->Create(className.toStdString());
    } catch (const std::exception&) {
        return nullptr;   // a control that cannot be made is a class the library does not know
    }
    if (!control) {
        // A class the library has no control for, which the forms' table
        // admits: Qt's own widget, so it shows with what it holds.
        return FormClassBuiltByQt(className) ? QUiLoader::createWidget(className, parent, name) : nullptr;
    }
    // A page of a tab or stacked widget is made with no parent, as Qt's
    // builder makes it (its layout then takes a window's margins, as the
    // form editor shows them); the container places it.
    const bool page = qobject_cast<QTabWidget*>(parent) || qobject_cast<QStackedWidget*>(parent);
    if (!control->Create(page ? nullptr : parent))
        return nullptr;
    QWidget* widget = control->GetBaseImpl()->GetWndPtr();
    if (!widget)
        return nullptr;
    if (className == QLatin1String("QListWidget"))
        lists_.push_back(control);
    const std::wstring wideName = ToWide(name);
    control->SetName(wideName);
    if (!dialog_->controls_.emplace(wideName, control).second)
        KeepWhileWidgetLives(widget, control);   // a repeated name: not in the map
    widget->setParent(page ? nullptr : parent);
    return widget;
}

namespace {

// Copies the element the reader stands on, with all it holds.
void CopyElement(QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    int depth = 0;
    do {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        writer.writeCurrentToken(reader);
    } while (depth > 0 && !reader.atEnd() && (reader.readNext(), !reader.hasError()));
}

// For each list widget of the form, in its order: a form of that list
// alone, with its items and its current row.
std::vector<std::pair<QString, QByteArray>> ListForms(const QByteArray& form)
{
    std::vector<std::pair<QString, QByteArray>> lists;
    QXmlStreamReader reader(form);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("widget") ||
            reader.attributes().value(QLatin1String("class")) != QLatin1String("QListWidget"))
            continue;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        QByteArray list;
        QXmlStreamWriter writer(&list);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("ui"));
        writer.writeAttribute(QStringLiteral("version"), QStringLiteral("4.0"));
        writer.writeStartElement(QStringLiteral("widget"));
        writer.writeAttribute(QStringLiteral("class"), QStringLiteral("QListWidget"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("list"));
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("item") ||
                (reader.name() == QLatin1String("property") &&
                 reader.attributes().value(QLatin1String("name")) == QLatin1String("currentRow")))
                CopyElement(reader, writer);
            else
                reader.skipCurrentElement();   // nested widgets come as the reader goes on
        }
        writer.writeEndDocument();
        lists.emplace_back(name, list);
    }
    return lists;
}

} // namespace

void KwQUiLoader::FillListItems(const QByteArray& form)
{
    if (lists_.empty())
        return;
    size_t next = 0;
    for (const auto& entry : ListForms(form)) {
        if (next >= lists_.size())
            break;
        auto* listBox = dynamic_cast<ListBox*>(lists_[next].get());
        auto* impl = listBox ? dynamic_cast<ListBoxImpl*>(listBox->GetBaseImpl().get()) : nullptr;
        ListBoxQt* table = impl ? impl->Table() : nullptr;
        if (!table || table->objectName() != entry.first)
            continue;   // not built: the next list box is the next list's
        ++next;
        // Qt's own builder reads the items, as it reads a combo box's.
        // Its texts are the form's, already translated; a picture name it
        // resolves reaches the program's resources and never a file.
        QUiLoader builder;
        builder.setTranslationEnabled(false);
        builder.setWorkingDirectory(QDir(QStringLiteral(":/")));
        QBuffer buffer;
        buffer.setData(entry.second);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<QWidget> built(builder.load(&buffer));
        auto* list = qobject_cast<QListWidget*>(built.get());
        if (!list)
            continue;
        static const int kRoles[] = {Qt::DecorationRole, Qt::ToolTipRole,   Qt::StatusTipRole,
                                     Qt::WhatsThisRole,  Qt::FontRole,      Qt::TextAlignmentRole,
                                     Qt::BackgroundRole, Qt::ForegroundRole, Qt::CheckStateRole};
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem* item = list->item(row);
            const int at = listBox->AddItem(ToWide(item->text()));
            table = impl->GetWidget();
            QTableWidgetItem* cell = table && at >= 0 ? table->item(at, 0) : nullptr;
            if (!cell)
                continue;
            for (const int role : kRoles) {
                const QVariant value = item->data(role);
                if (value.isValid())
                    cell->setData(role, value);
            }
            cell->setFlags(item->flags());
        }
        if ((table = impl->GetWidget()))
            table->SetCurrentRow(list->currentRow());
    }
}

QString GetControlEnumProp(QByteArray formXml, QString widgetName, QString propertyName)
{
    QXmlStreamReader reader(formXml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isStartElement() && reader.name() == QLatin1String("widget") &&
            reader.attributes().hasAttribute(QLatin1String("class")) &&
            reader.attributes().value(QLatin1String("name")) == widgetName) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("property") &&
                    reader.attributes().value(QLatin1String("name")) == propertyName) {
                    if (reader.readNextStartElement() && reader.name() == QLatin1String("enum"))
                        return reader.readElementText();
                    break;
                }
                reader.skipCurrentElement();
            }
        }
        reader.readNext();
    }
    return QString();
}

void WrapButtonBoxButtons(ButtonBox::impl* box)
{
    QDialogButtonBox* widget = box ? box->GetWidget() : nullptr;
    if (!widget)
        return;
    // Only the form's connections of the box's own signals go: the box's
    // destroyed keeps its control alive and the buttons must still reach
    // the box.
    QObject::disconnect(widget, &QDialogButtonBox::accepted, nullptr, nullptr);
    QObject::disconnect(widget, &QDialogButtonBox::rejected, nullptr, nullptr);
    QObject::disconnect(widget, &QDialogButtonBox::clicked, nullptr, nullptr);
    QObject::disconnect(widget, &QDialogButtonBox::helpRequested, nullptr, nullptr);

    static const struct {
        QDialogButtonBox::StandardButton which;
        const wchar_t* text;
    } kButtons[] = {
        {QDialogButtonBox::Reset, L"Reset"}, {QDialogButtonBox::Yes, L"Yes"},       {QDialogButtonBox::Ok, L"OK"},
        {QDialogButtonBox::Retry, L"Retry"}, {QDialogButtonBox::Ignore, L"Ignore"}, {QDialogButtonBox::No, L"No"},
        {QDialogButtonBox::Abort, L"Abort"}, {QDialogButtonBox::Cancel, L"Cancel"},
    };
    for (const auto& row : kButtons) {
        QPushButton* button = widget->button(row.which);
        if (!button)
            continue;
        auto wrapped = std::make_shared<Button>(button);
        button->setText(ToQString(TrString(std::wstring(), std::wstring(L"AUILib::BBox") + row.text, row.text)));
        box->AppendButton(std::move(wrapped));
    }
    // Every other standard button Qt offers keeps the text Qt gave it.
    static const QDialogButtonBox::StandardButton kOthers[] = {
        QDialogButtonBox::Save,    QDialogButtonBox::SaveAll, QDialogButtonBox::Open,
        QDialogButtonBox::YesToAll, QDialogButtonBox::NoToAll, QDialogButtonBox::Close,
        QDialogButtonBox::Discard, QDialogButtonBox::Help,    QDialogButtonBox::Apply,
        QDialogButtonBox::RestoreDefaults,
    };
    for (const QDialogButtonBox::StandardButton which : kOthers) {
        if (QPushButton* button = widget->button(which))
            box->AppendButton(std::make_shared<Button>(button));
    }
}

} // namespace AUILib

/*
 * Builds the controls of a form as it is loaded. Each widget class the loader asks for is made
 * through the library's object factory, named, and stored by name in the dialog's controls map; a
 * QDialog request hands out the dialog's own window, once. GetControlEnumProp reads an enum
 * property of a named widget straight from the form XML. WrapButtonBoxButtons runs on a loaded
 * button box: it removes the connections to the box's own signals and wraps each standard button
 * the box holds in a Button control, giving the common ones translated texts.
 */
#include "KwQUiLoader.h"

#include "AUILibObjectFactory.h"
#include "BaseGUIObject.h"
#include "BaseImpl.h"
#include "Button.h"
#include "Translator.h"
#include "WideQt.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QXmlStreamReader>

namespace AUILib {

namespace {

// Keeps control alive until widget goes, and reports the widget's end.
void KeepWhileWidgetLives(QWidget* widget, const std::shared_ptr<BaseGUIObject>& control)
{
    // The shared pointer captured by the lambda is what holds the control; the connection, and the
    // pointer with it, goes when the widget is destroyed.
    QObject::connect(widget, &QObject::destroyed, widget, [control]() { control->OnDestroyed.Emit(control.get()); });
}

} // namespace

QWidget* KwQUiLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    // A QDialog element stands for the dialog itself. Its window is handed out once and reparented
    // with its own window flags kept; a second QDialog, or a dialog without a window, gets null.
    if (className == QLatin1String("QDialog")) {
        QWidget* window = dialog_->GetWndPtr();
        if (windowGiven_ || !window)
            return nullptr;
        windowGiven_ = true;
        window->setParent(parent, window->windowFlags());
        return window;
    }
    std::shared_ptr<BaseGUIObject> control;
    try {
        control = AUILibObjectFactory::Instance()->Create(className.toStdString());
    } catch (const std::exception&) {
        return nullptr;   // a control that cannot be made is a class the library does not know
    }
    if (!control || !control->Create(parent))
        return nullptr;
    QWidget* widget = control->GetBaseImpl()->GetWndPtr();
    if (!widget)
        return nullptr;
    const std::wstring wideName = ToWide(name);
    control->SetName(wideName);
    // The map keeps whichever control was stored first under each name.
    if (!dialog_->controls_.emplace(wideName, control).second)
        KeepWhileWidgetLives(widget, control);   // a repeated name: not in the map
    widget->setParent(parent);
    return widget;
}

// Returns the text of the enum element of property propertyName on the widget named widgetName, or
// an empty string when no such widget, property or enum is found. Example: for <widget
// class="QLabel" name="title"><property
// name="alignment"><enum>Qt::AlignCenter</enum></property></widget>, the name title with property
// alignment gives Qt::AlignCenter.
QString GetControlEnumProp(QByteArray formXml, QString widgetName, QString propertyName)
{
    QXmlStreamReader reader(formXml);
    while (!reader.atEnd() && !reader.hasError()) {
        // Only widget elements that carry a class attribute are matched.
        if (reader.isStartElement() && reader.name() == QLatin1String("widget") &&
            reader.attributes().hasAttribute(QLatin1String("class")) &&
            reader.attributes().value(QLatin1String("name")) == widgetName) {
            // Walks the widget's direct children. Every element that is not the wanted property is
            // skipped whole, so properties of nested widgets are not read here.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("property") &&
                    reader.attributes().value(QLatin1String("name")) == propertyName) {
                    // The property's first child must be an enum; any other value ends the look at
                    // this widget, and the scan goes on through the rest of the form.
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

    // Each listed button present in the box is wrapped. Its text is what TrString returns when
    // called with an empty string, with AUILib::BBox followed by the label, and with the label
    // itself. Buttons are appended in the order of this table.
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
    // These buttons are wrapped too, after the listed ones, and reach AppendButton in the order of
    // this table.
    for (const QDialogButtonBox::StandardButton which : kOthers) {
        if (QPushButton* button = widget->button(which))
            box->AppendButton(std::make_shared<Button>(button));
    }
}

} // namespace AUILib

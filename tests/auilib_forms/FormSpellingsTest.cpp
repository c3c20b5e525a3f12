// A value spelt as Qt's own form reader reads it loads, with the meaning
// that reader gives it: a widget's native of any text, a bool of any text
// ("true" is true, anything else false), a number with blanks, a sign or
// leading zeros, an enum's key with any scope, a set's keys with blanks, a
// size policy's scoped key, a later form version, a line's orientation of
// any key. Each form is built by the library and by Qt's own builder: the
// widgets and values are the same. What Qt cannot read stays refused.
#include "FormFidelity.h"
#include "FormLimits.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableWidget>

#include <memory>

namespace {

// A dialog as the form editor writes it, holding the given items.
QByteArray Dialog(const QByteArray& items, const QByteArray& ui = "<ui version=\"4.0\">")
{
    // The ui argument replaces the whole opening tag, so the version cases can write "5.0", "4" or
    // no version at all. The items go inside the dialog's vertical layout.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + ui +
           "\n <class>Dialog</class>\n <widget class=\"QDialog\" name=\"Dialog\">\n"
           "  <layout class=\"QVBoxLayout\" name=\"verticalLayout\">\n" +
           items + "  </layout>\n </widget>\n <resources/>\n <connections/>\n</ui>\n";
}

QByteArray Widget(const char* className, const char* name, const QByteArray& properties,
                  const QByteArray& attributes = QByteArray())
{
    // The attributes are pasted right after the name, so they must begin with a blank, as Panel's
    // " native=\"1\"" does. The closing "    </widget>" appears once, which the header case relies
    // on when it uses replace to insert an attribute before it.
    return QByteArray("   <item>\n    <widget class=\"") + className + "\" name=\"" + name + "\"" + attributes +
           ">\n" + properties + "    </widget>\n   </item>\n";
}

QByteArray Property(const char* name, const QByteArray& value)
{
    // Writes the value element exactly as given, so spellings with blanks, signs or odd scopes
    // reach both readers untouched.
    return QByteArray("     <property name=\"") + name + "\">\n      " + value + "\n     </property>\n";
}

// Gives a label or check box some text, so that only the property under test differs between
// cases.
QByteArray Text(const char* text) { return Property("text", QByteArray("<string>") + text + "</string>"); }

// A plain widget holding a label, with the native attribute given.
QByteArray Panel(const QByteArray& native)
{
    // The inner label keeps the panel from being empty. The native text given becomes the panel's
    // own attribute, or none when it is empty.
    return Widget("QWidget", "panel",
                  "     <layout class=\"QHBoxLayout\" name=\"panelLayout\">\n      <item>\n"
                  "       <widget class=\"QLabel\" name=\"inside\">\n" +
                      Text("Inside") + "       </widget>\n      </item>\n     </layout>\n",
                  native);
}

QByteArray Line(const char* orientation)
{
    // Uses the form editor's Line class. ShapeDifferences compares its frame shape, since the
    // orientation key decides whether it is drawn across or down.
    return Widget("Line", "line", Property("orientation", QByteArray("<enum>") + orientation + "</enum>"));
}

// What the library builds beside what Qt's builder builds, beyond the values
// FormFidelity compares: a line's shape, a widget's native window, a
// table's headers.
QStringList ShapeDifferences(QWidget* library, QWidget* reference)
{
    // Walks the reference's children rather than the library's, so each named widget that Qt built
    // is checked once.
    QStringList differences;
    for (QWidget* wanted : reference->findChildren<QWidget*>()) {
        // Unnamed widgets cannot be paired by name, so they are passed over.
        if (wanted->objectName().isEmpty())
            continue;
        // Found by name anywhere below the library's window, not just among direct children.
        QWidget* built = library->findChild<QWidget*>(wanted->objectName());
        if (!built)
            continue;   // FormFidelity names it
        const QString name = wanted->objectName();
        // WA_NativeWindow follows the native attribute. E.g. native="1" must give the same answer
        // in both builds, whichever answer Qt gives.
        if (built->testAttribute(Qt::WA_NativeWindow) != wanted->testAttribute(Qt::WA_NativeWindow))
            differences << name + ": a native window differs";
        auto* frame = qobject_cast<QFrame*>(wanted);
        auto* builtFrame = qobject_cast<QFrame*>(built);
        // Only the widget named "line" is checked for shape. QFrame::Shape prints as a number,
        // e.g. 4 for HLine and 5 for VLine.
        if (name == QLatin1String("line") && frame && builtFrame && frame->frameShape() != builtFrame->frameShape())
            differences << QStringLiteral("%1: shape %2, not %3").arg(name).arg(builtFrame->frameShape()).arg(frame->frameShape());
        auto* table = qobject_cast<QTableWidget*>(wanted);
        auto* builtTable = qobject_cast<QTableWidget*>(built);
        // A hidden horizontal header is how horizontalHeaderVisible shows, so <bool>1</bool> must
        // hide or show it just as Qt does.
        if (table && builtTable && table->horizontalHeader()->isHidden() != builtTable->horizontalHeader()->isHidden())
            differences << name + ": its header's visibility differs";
    }
    return differences;
}

// Each case is checked by the rules, built by Qt's builder and loaded by the library, and the two
// widget trees must agree in values and shapes.
TEST(FormSpellings, EachSpellingQtReadsLoadsAsQtsBuilderBuildsIt)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // Every label gets the text "Label" before the property under test, so only that property
    // varies.
    auto label = [](const char* property, const QByteArray& value) {
        return Widget("QLabel", "label", Text("Label") + Property(property, value));
    };
    auto spin = [](const char* property, const QByteArray& value) {
        return Widget("QSpinBox", "spin", Property(property, value));
    };
    const struct {
        const char* what;
        QByteArray form;
    } cases[] = {
        // A widget's native: true, false or any other text, or none.
        {"native=\"true\"", Dialog(Panel(" native=\"true\""))},
        {"native=\"false\"", Dialog(Panel(" native=\"false\""))},
        {"native=\"1\"", Dialog(Panel(" native=\"1\""))},
        {"native=\"0\"", Dialog(Panel(" native=\"0\""))},
        {"no native", Dialog(Panel(QByteArray()))},
        // A bool: "true" is true, any other text false.
        {"<bool>true</bool>", Dialog(label("wordWrap", "<bool>true</bool>"))},
        {"<bool>false</bool>", Dialog(label("wordWrap", "<bool>false</bool>"))},
        {"<bool>True</bool>", Dialog(label("wordWrap", "<bool>True</bool>"))},
        {"<bool>1</bool>", Dialog(label("wordWrap", "<bool>1</bool>"))},
        {"<bool>0</bool>", Dialog(label("wordWrap", "<bool>0</bool>"))},
        {"<bool>TRUE</bool> for a default of true", Dialog(Widget("QCheckBox", "box", Text("Box") +
                                                                   Property("enabled", "<bool>TRUE</bool>")))},
        {"<bool/>", Dialog(Widget("QCheckBox", "box", Text("Box") + Property("checked", "<bool/>")))},
        {"<bool> true </bool>", Dialog(Widget("QCheckBox", "box", Text("Box") + Property("checked", "<bool> true </bool>")))},
        {"a font's styles as 1 and True",
         Dialog(label("font", "<font><pointsize> +11</pointsize><weight>075</weight><bold>1</bold><italic>True"
                              "</italic><underline>true</underline><kerning>0</kerning></font>"))},
        {"a header's visibility as 1",
         Dialog(Widget("QTableWidget", "table", QByteArray(),
                       QByteArray()).replace("    </widget>", "     <attribute name=\"horizontalHeaderVisible\">\n"
                                                               "      <bool>1</bool>\n     </attribute>\n    </widget>"))},
        // Numbers as QString reads them.
        {"a number with blanks", Dialog(spin("maximum", "<number> 50 </number>"))},
        {"a number with a plus", Dialog(spin("value", "<number>+7</number>"))},
        {"a number with leading zeros", Dialog(spin("maximum", "<number>00000000000000050</number>"))},
        {"a size with blanks and a plus",
         Dialog(label("minimumSize", "<size><width> +20</width><height>030</height></size>"))},
        {"doubles with blanks, a plus and an exponent",
         Dialog(Widget("QDoubleSpinBox", "number", Property("maximum", "<double>1E3</double>") +
                                                       Property("value", "<double> +.5</double>")))},
        // Enum keys with any scope, set keys with blanks, a scoped policy.
        {"an enum of another scope", Dialog(label("textFormat", "<enum>Foo::PlainText</enum>"))},
        {"an enum scoped with a dot", Dialog(label("textFormat", "<enum>x.RichText</enum>"))},
        {"a tick position of Qt's scope",
         Dialog(Widget("QSlider", "slider", Property("orientation", "<enum>Qt::Horizontal</enum>") +
                                                Property("tickPosition", "<enum>Qt::TicksBelow</enum>")))},
        {"a set with blanks", Dialog(label("alignment", "<set>Qt::AlignRight | Qt::AlignBottom</set>"))},
        {"a set as one key of another scope", Dialog(label("alignment", "<enum>Foo::AlignHCenter</enum>"))},
        {"a size policy's scoped keys",
         Dialog(label("sizePolicy", "<sizepolicy hsizetype=\"QSizePolicy::Expanding\" vsizetype=\"Fixed\">"
                                    "<horstretch> 2</horstretch><verstretch>0</verstretch></sizepolicy>"))},
        // A line: horizontal for Horizontal, vertical for any other key.
        {"a line of Qt::Vertical", Dialog(Line("Qt::Vertical"))},
        {"a line of Horizontal", Dialog(Line("Horizontal"))},
        {"a line of x.Horizontal", Dialog(Line("x.Horizontal"))},
        {"a line of qt::horizontal", Dialog(Line("qt::horizontal"))},
        {"a line of Diagonal", Dialog(Line("Diagonal"))},
        // Later versions of the form.
        {"version 5.0", Dialog(label("wordWrap", "<bool>true</bool>"), "<ui version=\"5.0\">")},
        {"version 4", Dialog(label("wordWrap", "<bool>true</bool>"), "<ui version=\"4\">")},
        {"no version", Dialog(label("wordWrap", "<bool>true</bool>"), "<ui>")},
    };
    // Cases run in one dialog directory, one after another, each through the full rules, reference
    // and load path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        // EXPECT rather than ASSERT, so a refusal is reported with its reason while the load below
        // still shows how the library fares.
        EXPECT_FALSE(AUILib::CheckedForm(c.form, &why).isEmpty()) << why.toStdString();
        // Qt's builder gets QDir::tempPath() as its second argument for every case here.
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(c.form, QDir::tempPath());
        ASSERT_TRUE(reference);
        // Every case reuses one file name, so each load reads the form just written.
        ASSERT_TRUE(dir.WriteEnciphered("spelt.ui.kw", c.form));
        // Made before the load so it catches any "AUILib: form" warning, which an admitted
        // spelling must not raise.
        WarningLog log;
        VetoDialog dialog(dir.PathOf("spelt.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        QWidget* window = dialog.GetWndPtr();
        // A null window fails here with the log printed, showing why the load gave nothing.
        ASSERT_TRUE(window) << log.Text();
        EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
        // FormFidelity's value checks and ShapeDifferences' checks of shapes, native windows and
        // headers join in one list, so one empty list stands for both.
        const QStringList differences =
            FormFidelity::Differences(c.form, window, reference.get()) + ShapeDifferences(window, reference.get());
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        // Lets deletions queued during this case run before the next case loads.
        RunDeferredDeletes();
    }
}

// The rules and the builder read each value in its one spelling: a bool as
// true or false, a number in digits, an enum's key without the scope Qt
// drops, a set's keys without blanks.
TEST(FormSpellings, TheCheckedFormGivesEachValueInItsOneSpelling)
{
    // Reads the rules' output rather than widgets. E.g. <bool>1</bool>, <bool>True</bool> and
    // <bool/> all come back as <bool>false</bool>, since only "true" is true.
    const struct {
        QByteArray value;
        QByteArray spelt;
    } cases[] = {
        {"<bool>1</bool>", "<bool>false</bool>"},
        {"<bool>True</bool>", "<bool>false</bool>"},
        {"<bool/>", "<bool>false</bool>"},
        {"<bool>true</bool>", "<bool>true</bool>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.constData());
        // Passes nullptr for the reason, as none of these forms is refused.
        const QByteArray checked =
            AUILib::CheckedForm(Dialog(Widget("QLabel", "label", Property("wordWrap", c.value))), nullptr);
        // Uses contains rather than equality, since the rest of the checked form's text is not
        // fixed here.
        EXPECT_TRUE(checked.contains(c.spelt)) << checked.constData();
    }
    // One form carries several spellings that are checked together: " +050 " must come back as 50,
    // "Foo::PlainText" as PlainText, the set without its blanks, <bold>1</bold> as false and "+9"
    // as 9.
    const QByteArray checked = AUILib::CheckedForm(
        Dialog(Widget("QSpinBox", "spin", Property("maximum", "<number> +050 </number>")) +
               Widget("QLabel", "label",
                      Property("textFormat", "<enum>Foo::PlainText</enum>") +
                          Property("alignment", "<set> Qt::AlignRight |Qt::AlignBottom</set>") +
                          Property("font", "<font><bold>1</bold><pointsize>+9</pointsize></font>"))),
        nullptr);
    // Each spelling must appear exactly as listed, e.g. the set's keys joined by a bare "|".
    for (const char* spelt : {"<number>50</number>", "<enum>PlainText</enum>", "<set>Qt::AlignRight|Qt::AlignBottom</set>",
                              "<bold>false</bold>", "<pointsize>9</pointsize>"})
        EXPECT_TRUE(checked.contains(spelt)) << spelt << "\n" << checked.constData();
}

// A value Qt cannot read stays refused, with its reason: Qt would take a
// number it cannot read as 0 and a key it does not know as -1.
TEST(FormSpellings, WhatQtCannotReadStaysRefused)
{
    // Every reason below starts with this prefix, and each reason's whole text is compared.
    const char* const table = "not in the forms' table: ";
    auto label = [](const char* property, const QByteArray& value) {
        return Dialog(Widget("QLabel", "label", Property(property, value)));
    };
    const struct {
        const char* what;
        QByteArray form;
        // The reason as it must read after the prefix, quoting the value as written, blanks
        // included, e.g. " +4097".
        const char* reason;
    } cases[] = {
        {"a number of letters", label("indent", "<number>1x</number>"),
         "a property \"indent\" of QLabel of \"1x\", not a number from -1 to 4096"},
        {"a number in hexadecimal", label("indent", "<number>0x10</number>"),
         "a property \"indent\" of QLabel of \"0x10\", not a number from -1 to 4096"},
        {"a whole number with a fraction", label("indent", "<number>5.0</number>"),
         "a property \"indent\" of QLabel of \"5.0\", not a number from -1 to 4096"},
        {"a number out of bounds however spelt", label("indent", "<number> +4097</number>"),
         "a property \"indent\" of QLabel of \" +4097\", not a number from -1 to 4096"},
        {"a font size out of bounds with zeros", label("font", "<font><pointsize>0073</pointsize></font>"),
         "a property \"font\" of QLabel of \"0073\", not a number from 1 to 72"},
        {"a key with a blank", label("textFormat", "<enum>Qt::RichText </enum>"),
         "a property \"textFormat\" of QLabel of \"Qt::RichText \""},
        {"a set key of another scope", label("alignment", "<set>Foo::AlignRight</set>"),
         "a property \"alignment\" of QLabel of \"Foo::AlignRight\""},
        {"a set with an empty key", label("alignment", "<set>Qt::AlignRight|</set>"),
         "a property \"alignment\" of QLabel of \"Qt::AlignRight|\""},
        {"a size policy of another scope",
         label("sizePolicy", "<sizepolicy hsizetype=\"Foo::Fixed\" vsizetype=\"Fixed\"/>"),
         "a size policy hsizetype=\"Foo::Fixed\""},
        {"a form older than version 4", Dialog(QByteArray(), "<ui version=\"3.3\">"), "a form of version \"3.3\""},
        {"a version of no number", Dialog(QByteArray(), "<ui version=\"abc\">"), "a form of version \"abc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        // A refusal is an empty result, and its reason is compared in full. E.g. " +4097" is read
        // as 4097, one over the bound of 4096, and "0073" as 73, one over a font's 72.
        EXPECT_TRUE(AUILib::CheckedForm(c.form, &why).isEmpty());
        EXPECT_EQ(why.toStdString(), std::string(table) + c.reason);
    }
    // Qt's builder refuses those forms too.
    for (const char* version : {"3.3", "abc"}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(FormFidelity::Reference(Dialog(QByteArray(), QByteArray("<ui version=\"") + version + "\">"),
                                             QDir::tempPath()));
    }
}

// The shape of a real form: a plain widget written native="1" in a dialog,
// between a label and a box of buttons. It loads, and shows as Qt's own
// builder shows it.
TEST(FormSpellings, ARealFormWithANativeWidgetShowsAsQtShowsIt)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // A dialog with no layout, where each child sits at its own geometry rect; the plain widget
    // carries native="1".
    const QByteArray form =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>OpenNewick</class>\n"
        " <widget class=\"QDialog\" name=\"OpenNewick\">\n"
        "  <property name=\"geometry\">\n   <rect>\n    <x>0</x>\n    <y>0</y>\n    <width>569</width>\n"
        "    <height>353</height>\n   </rect>\n  </property>\n"
        "  <property name=\"windowTitle\">\n   <string>Dialog</string>\n  </property>\n"
        "  <widget class=\"QWidget\" name=\"widget\" native=\"1\">\n"
        "   <property name=\"geometry\">\n    <rect>\n     <x>10</x>\n     <y>10</y>\n     <width>320</width>\n"
        "     <height>141</height>\n    </rect>\n   </property>\n  </widget>\n"
        "  <widget class=\"QLabel\" name=\"label\">\n"
        "   <property name=\"geometry\">\n    <rect>\n     <x>10</x>\n     <y>160</y>\n     <width>300</width>\n"
        "     <height>20</height>\n    </rect>\n   </property>\n"
        "   <property name=\"text\">\n    <string>Format:</string>\n   </property>\n  </widget>\n"
        "  <widget class=\"QDialogButtonBox\" name=\"buttonBox\">\n"
        "   <property name=\"geometry\">\n    <rect>\n     <x>200</x>\n     <y>310</y>\n     <width>341</width>\n"
        "     <height>32</height>\n    </rect>\n   </property>\n"
        "   <property name=\"orientation\">\n    <enum>Qt::Horizontal</enum>\n   </property>\n"
        "   <property name=\"standardButtons\">\n    <set>QDialogButtonBox::Cancel|QDialogButtonBox::Ok</set>\n"
        "   </property>\n  </widget>\n </widget>\n <resources/>\n <connections/>\n</ui>\n";
    QString why;
    // EXPECT rather than ASSERT, so the load still runs and shows how the library fares even if
    // the rules refuse.
    EXPECT_FALSE(AUILib::CheckedForm(form, &why).isEmpty()) << why.toStdString();
    ASSERT_TRUE(dir.WriteEnciphered("open_newick.ui.kw", form));
    WarningLog log;
    VetoDialog dialog(dir.PathOf("open_newick.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    QWidget* window = dialog.GetWndPtr();
    ASSERT_TRUE(window) << log.Text();
    // The native spelling "1" must raise no "AUILib: form" warning.
    EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
    std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QDir::tempPath());
    ASSERT_TRUE(reference);
    const QStringList differences = FormFidelity::Differences(form, window, reference.get());
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    // The panel is found by its name "widget" in both builds, and its geometry and native
    // attribute are compared directly.
    auto* panel = window->findChild<QWidget*>(QStringLiteral("widget"));
    auto* wanted = reference->findChild<QWidget*>(QStringLiteral("widget"));
    ASSERT_TRUE(panel && wanted);
    EXPECT_EQ(panel->geometry(), wanted->geometry());
    EXPECT_EQ(panel->testAttribute(Qt::WA_NativeWindow), wanted->testAttribute(Qt::WA_NativeWindow));
    // The geometry rect asks for 569 by 353, and both builds must end at one size.
    EXPECT_EQ(window->size(), reference->size());
    // As shown: the plain widget's picture and the label's are Qt's.
    for (const char* name : {"widget", "label"}) {
        SCOPED_TRACE(name);
        QWidget* shown = window->findChild<QWidget*>(QLatin1String(name));
        QWidget* qt = reference->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(shown && qt);
        // Both grabs are converted to ARGB32, so a difference in pixel format alone cannot fail a
        // comparison of equal pixels.
        EXPECT_EQ(shown->grab().toImage().convertToFormat(QImage::Format_ARGB32),
                  qt->grab().toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace

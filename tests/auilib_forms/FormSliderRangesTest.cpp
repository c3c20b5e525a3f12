// A slider's range, value and steps load at any value Qt takes, as Qt's own
// builder sets them; what a slider paints, the ticks it shows, is bounded:
// none without a tick position, else its range over its tick interval (over
// its page step with none), counted as the builder applies the properties,
// in the order written and in every spelling the table admits.
#include "AgnosticUIException.h"
#include "FormFidelity.h"
#include "FormLimits.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>

#include <climits>
#include <memory>
#include <string>

namespace {

// Writes one integer property. Taking long long lets the INT_MIN and INT_MAX cases pass through
// QByteArray::number unchanged, e.g. Number("maximum", 32767) gives <property
// name="maximum"><number>32767</number></property>.
QByteArray Number(const char* name, long long value)
{
    return "<property name=\"" + QByteArray(name) + "\"><number>" + QByteArray::number(value) +
           "</number></property>";
}

// Puts the position text into the enum as written, so the cases can try both the scoped
// "QSlider::TicksBothSides" and the bare "TicksBelow" spellings.
QByteArray Ticks(const char* position)
{
    return "<property name=\"tickPosition\"><enum>" + QByteArray(position) + "</enum></property>";
}

// A dialog holding one slider "s" with the given properties, as a mixer's
// strip holds its gain.
QByteArray SliderForm(const QByteArray& properties)
{
    // The orientation comes first and the given properties follow in the caller's order, which is
    // the order the builder applies them. The cases that set maximum before minimum depend on that
    // order.
    return "<ui version=\"4.0\"><class>d</class><widget class=\"QDialog\" name=\"d\"><layout class=\"QVBoxLayout\" "
           "name=\"layout\"><item><widget class=\"QSlider\" name=\"s\"><property name=\"orientation\"><enum>"
           "Qt::Vertical</enum></property>" +
           properties + "</widget></item></layout></widget></ui>";
}

TEST(FormSliderRanges, RangesLoadAsQtBuildsThemWhileTheTicksShownAreBounded)
{
    // A case is refused exactly when ticks is above zero. A count is the range over the interval
    // plus one, e.g. 0 to 32767 at an interval of 1 gives 32767 / 1 + 1 = 32768, and the whole int
    // range at Qt's default page step of 10 gives 4294967295 / 10 + 1 = 429496730.
    const struct {
        const char* what;
        QByteArray properties;
        // Needs long long: a tick per value over the whole int range is 4294967295 + 1 =
        // 4294967296, one past what a 32-bit unsigned count holds.
        long long ticks;   // refused as showing this many; 0: admitted
    } cases[] = {
        // No ticks: a range alone paints nothing.
        {"a gain of 0 to 32767", Number("maximum", 32767) + Number("value", 16384) + Number("pageStep", 1000), 0},
        {"a gain of -32767 to 0, maximum first", Number("maximum", 0) + Number("minimum", -32767) +
                                                     Number("value", -100) + Number("tickInterval", 1),
         0},
        {"the whole int range, no ticks said so",
         Number("minimum", INT_MIN) + Number("maximum", INT_MAX) + Number("value", INT_MIN) +
             Number("singleStep", 1) + Number("tickInterval", 1) + Ticks("QSlider::NoTicks"),
         0},
        {"a tick per 10,000 of 0 to 32767",
         Number("maximum", 32767) + Number("tickInterval", 10000) + Ticks("TicksBelow"), 0},
        {"no interval: a tick per page step", Ticks("QSlider::TicksBothSides") + Number("maximum", 32767) +
                                                  Number("singleStep", 1) + Number("pageStep", 4096),
         0},
        {"negative steps, which Qt makes positive",
         Number("maximum", 32767) + Number("pageStep", -100) + Number("tickInterval", -5) + Ticks("TicksAbove"), 0},
        {"a minimum past the maximum moves it",
         Number("maximum", -1000000) + Number("minimum", 1000000) + Number("tickInterval", 1) + Ticks("TicksLeft"), 0},
        {"a maximum under the minimum moves it",
         Number("minimum", 50000) + Number("maximum", -50000) + Number("tickInterval", 1) + Ticks("TicksRight"), 0},
        {"the last interval of two counts",
         Number("maximum", 32767) + Number("tickInterval", 1) + Number("tickInterval", 10000) + Ticks("TicksBelow"),
         0},
        {"ten thousand values a tick apiece",
         Number("minimum", -5000) + Number("maximum", 5000) + Number("pageStep", 1) + Ticks("TicksBothSides"), 0},
        // Ticks past the bound.
        {"a tick per value of 0 to 32767",
         Number("maximum", 32767) + Number("tickInterval", 1) + Ticks("QSlider::TicksBothSides"), 32768},
        {"ticks shown before the range is given",
         Ticks("TicksAbove") + Number("tickInterval", 1) + Number("maximum", 32767), 32768},
        {"no interval nor page step: a tick per value",
         Number("maximum", 10001) + Number("pageStep", 0) + Ticks("TicksBelow"), 10002},
        {"the whole int range, a tick per page step", Number("minimum", INT_MIN) + Number("maximum", INT_MAX) +
                                                          Ticks("TicksBelow"),
         429496730},
        {"the whole int range, a tick per value",
         Number("minimum", INT_MIN) + Number("maximum", INT_MAX) + Number("tickInterval", 1) + Ticks("TicksBelow"),
         4294967296},
        {"the first interval of two does not count",
         Number("maximum", 32767) + Number("tickInterval", 10000) + Number("tickInterval", 1) + Ticks("TicksBelow"),
         32768},
        {"a minimum under the maximum keeps it",
         Number("maximum", 1000000) + Number("minimum", -1000000) + Number("tickInterval", 1) + Ticks("TicksLeft"),
         2000001},
        {"a maximum moved under the minimum, then raised",
         Number("minimum", -1000000) + Number("maximum", -2000000) + Number("maximum", 1000000) +
             Number("tickInterval", 1) + Ticks("TicksRight"),
         3000001},
    };
    GermanStrings strings(false);
    // Holds the enciphered form file that each case rewrites under the same name.
    LanguageFileDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray form = SliderForm(c.properties);
        QString why;
        // CheckedForm gives the form as the rules admit it, or an empty array with the refusal put
        // in why. The same text then goes to the dialog, so both routes must reach one verdict.
        const QByteArray checked = AUILib::CheckedForm(form, &why);
        // Written for refused cases too, since the dialog must refuse the same file.
        ASSERT_TRUE(dir.WriteEnciphered("slider.ui.kw", form));
        if (c.ticks > 0) {
            // Only the start is fixed, because the text after the parenthesis is left to the
            // library; with ticks of 32768 it begins: showing 32768 ticks, over 10001 (.
            const QString reason = QStringLiteral("not in the forms' table: a slider \"s\" showing %1 ticks, over 10001 (")
                                       .arg(c.ticks);
            EXPECT_TRUE(checked.isEmpty());
            EXPECT_TRUE(why.startsWith(reason)) << why.toStdString();
            // Collects warnings from here on, so the count sees only this load's refusal, which
            // must be logged exactly once.
            WarningLog log;
            // Loading a refused form must throw rather than give a window.
            EXPECT_THROW(VetoDialog dialog(dir.PathOf("slider.ui.kw")), AUILib::AgnosticUIException);
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: ") + reason), 1) << log.Text();
            RunDeferredDeletes();
            continue;
        }
        // An admitted case must pass the rules. Among them, -5000 to 5000 at a page step of 1
        // gives 10000 / 1 + 1 = 10001 ticks, exactly at the bound.
        ASSERT_FALSE(checked.isEmpty()) << why.toStdString();
        {
            // Scoped so the dialog and its guard are gone before the deferred deletes at the end
            // of the iteration.
            VetoDialog dialog(dir.PathOf("slider.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            // Qt's own builder reads the same text, and its slider is what the library's must
            // match.
            const std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QString());
            ASSERT_TRUE(reference);
            auto* shown = dialog.GetWndPtr()->findChild<QSlider*>(QStringLiteral("s"));
            auto* wanted = reference->findChild<QSlider*>(QStringLiteral("s"));
            ASSERT_TRUE(shown && wanted);
            // Compared as QVariants, so any value Qt moves must be moved alike. E.g. minimum
            // 1000000 after maximum -1000000 leaves both at 1000000 in Qt, and the library's
            // slider must agree.
            for (const char* property :
                 {"minimum", "maximum", "value", "singleStep", "pageStep", "tickInterval", "tickPosition"})
                EXPECT_EQ(shown->property(property), wanted->property(property)) << property;
            // Joined into one string, so a failure prints every difference FormFidelity finds.
            EXPECT_EQ(FormFidelity::Differences(form, dialog.GetWndPtr(), reference.get()).join('\n').toStdString(),
                      "");
            // Shown and grabbed once, so an admitted slider's ticks are really painted; a null
            // grab would mean nothing was drawn.
            dialog.DoModeless();
            QApplication::processEvents();
            EXPECT_FALSE(dialog.GetWndPtr()->grab().isNull());
        }
        RunDeferredDeletes();
    }
}

} // namespace

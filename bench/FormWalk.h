// The walk of the admitted values, bench_forms' last part: for each widget
// class the forms' table admits, 20 widgets side by side (5 by 4 in a dialog
// of 4096 by 4096 pixels) and 20 nested in each other by geometry, with
// every number at its dearest admitted value and every enumeration at its
// dearest admitted key, each judged against an empty dialog shown at the
// same size.
//
// The enumerations are found by Qt's reflection on the class (designable,
// writable, of an enum or flags type), and a key is one the form check
// admits on a dialog of one widget. Measuring each key on its own would take
// hours (a dialog of 4096 by 4096 pixels costs a quarter of a second to show
// before any widget is in it), so keys are measured in rounds: round r sets
// every enumeration to its r-th value at once, where a set of flags' values
// are its keys dealt out among the rounds and, last, all of them together.
// A round dearer than the round without enumerations by more than the
// noise is measured again property by property; each enumeration then takes
// its dearest value, where that is dearer than its default, and the class is
// judged with all of them together and every number at its dearest.
//
// What a widget draws: a text and an icon. A label wraps its text and a text
// edit holds one, each of 16,000 characters (a hyperlink's and a plain text
// edit's of as many as the check admits, 2,048 and 1,665; see LongText): a
// key that acts on text (how a label lets a person select it, how an edit
// wraps) costs with the text's length, and a label's text is only admitted
// that long when it wraps. A class that loads in no shape is reported
// unmeasured, and fails the walk.
//
// A window shows as large as the screen's free area lets it (the loader
// bounds it there), so the walk needs a screen that holds 4096 by 4096
// pixels, and refuses to measure on a smaller one; bench/auilib-report.sh
// runs bench_forms on one (bench/large-screen.sh). Each line says the size
// its window was shown at, read from the window once shown.
//
// Beside each loaded shape's first run, Qt's own builder (QUiLoader) loads,
// shows and paints the same plain form the same way (QtPeerForm.h), and an
// empty dialog likewise: a class's line prints, beside what the library
// took over its empty dialog, what Qt's builder took for the same form over
// its own, from the same run.
#pragma once

#include "DialogImplQt.h"
#include "FormBudget.h"
#include "FormLimits.h"
#include "FormVocabulary.h"
#include "QtPeerForm.h"
#include "../tests/auilib_forms/FormBudgetShapes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace form_walk {

const int kWidgets = 20;
const int kColumns = 5;
// A widget's own extent side by side: its cell's in a grid of 5 by 4 in
// 4096 pixels, less the layout's margins and spacing.
const int kSideBySideExtent = 780;
// A label's or text edit's text, as long as the reported costly case.
const int kLongText = 16000;
const double kGoalMs = 2000;
const double kGoalKib = 500 * 1024;

// The loader's last refusal, which the benchmark's message handler notes.
inline QString& LastRefusal()
{
    static QString refusal;
    return refusal;
}

// One value of an enumeration as a form gives it: <enum> or <set>.
struct EnumValue {
    QString property;
    bool set = false;
    QString value;

    QByteArray Element() const
    {
        const QByteArray tag = set ? "set" : "enum";
        return "<property name=\"" + property.toLatin1() + "\"><" + tag + ">" + value.toLatin1() + "</" + tag +
               "></property>";
    }
};

// An enumeration of a class and the values the walk tries: each key the
// check admits; for flags, dealt into sets (see Deal) and all together.
struct Enumeration {
    QString property;
    bool flags = false;
    QStringList keys;          // admitted
    QStringList refusedKeys;   // by the check, on a dialog of one widget
    std::vector<EnumValue> values;
};

// What one walk form holds besides its widgets' own extents.
struct Shape {
    QString className;
    const QMetaObject* meta = nullptr;
    bool nested = false;
    QString onlyNumber;   // null: every number; "-": none; else that one
    std::vector<EnumValue> enums;
};

struct Run {
    bool loaded = false;
    QString refusal;
    int extent = 0;          // of the widgets' own geometry and minimum size
    double cpuMs = 0;        // processor time to load, show, paint and discard, the first time
    double warmMs = 0;       // the same once more, with what Qt caches of it kept
    double peakKib = 0;      // the process's peak resident memory over what it had before
    QSize shown;             // the window's size once shown
    double qtMs = 0;         // Qt's builder's first run of the same form, right after the library's
    QSize qtShown;           // the size its window was shown at
};

inline QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// The dearest value in a range: its end farthest from 0.
inline QByteArray DearestNumber(const AUILib::FormNumberProperty& number)
{
    const double value = std::fabs(number.high) >= std::fabs(number.low) ? number.high : number.low;
    if (number.element == QLatin1String("number"))
        return QByteArray::number(static_cast<long long>(value));
    return QByteArray::number(value, 'g', 15);
}

// The long text a widget of the class is given: as long as the reported
// costly case, or as long as the check admits where it admits less: a
// hyperlink's text (FormLimits.h), and a plain text edit's, whose text
// counts kBudgetPlainTextEditWeight times in the form's text work
// (FormBudget.h), so that 20 of them share what the budget admits at the
// default size, less a character each for the dialog's own texts (1,665
// characters each).
inline int LongText(const QString& className)
{
    if (className == QLatin1String("HyperLinkElement"))
        return std::min(kLongText, AUILib::kMaxFormLinkText);
    if (className == QLatin1String("QPlainTextEdit")) {
        const long long perEdit = AUILib::kBudgetTextWork / (static_cast<long long>(kWidgets) *
                                                             AUILib::kBudgetDefaultPoints *
                                                             AUILib::kBudgetPlainTextEditWeight);
        return static_cast<int>(std::min<long long>(kLongText, perEdit - 1));
    }
    return kLongText;
}

inline bool HasProperty(const QMetaObject* meta, const char* name, int type)
{
    const int index = meta->indexOfProperty(name);
    return index >= 0 && meta->property(index).isWritable() && meta->property(index).userType() == type;
}

// What the widget is given to draw: a long text where it wraps (a label,
// told to wrap) or is edited (a text edit's plain text), a short one where
// a long one would stand on one line, and an icon.
inline QByteArray WhatItDraws(const QString& className, const QMetaObject* meta)
{
    auto property = [](const char* name, const QByteArray& value) {
        return "<property name=\"" + QByteArray(name) + "\">" + value + "</property>";
    };
    QByteArray what;
    const QByteArray longText = "<string>" + budget_shapes::Words(LongText(className)) + "</string>";
    if (HasProperty(meta, "wordWrap", QMetaType::Bool) && HasProperty(meta, "text", QMetaType::QString)) {
        what += property("wordWrap", "<bool>true</bool>") + property("text", longText);
    } else if (HasProperty(meta, "plainText", QMetaType::QString)) {
        what += property("plainText", longText);
    } else if (HasProperty(meta, "text", QMetaType::QString) && className != QLatin1String("QLineEdit")) {
        what += property("text", "<string>walk</string>");
    }
    if (meta->indexOfProperty("icon") >= 0)
        what += property("icon", "<iconset><normaloff>:/qt-project.org/styles/commonstyle/images/file-16.png"
                                 "</normaloff></iconset>");
    return what;
}

// One widget of the shape, its own extents (geometry, minimum size) at extent.
inline QByteArray Widget(const Shape& shape, int extent, const QByteArray& inside)
{
    QByteArray widget = "<widget class=\"" + shape.className.toLatin1() + "\">";
    for (const AUILib::FormNumberProperty& number : AUILib::FormNumberProperties(shape.className)) {
        const QByteArray element = number.element.toLatin1();
        const bool own = number.name == QLatin1String("geometry") || number.name == QLatin1String("minimumSize");
        if (!own && !shape.onlyNumber.isNull() && number.name != shape.onlyNumber)
            continue;
        QByteArray value;
        if (element == "rect" || element == "size") {
            const QByteArray side = QByteArray::number(own ? extent : static_cast<long long>(number.high));
            value = (element == "rect" ? "<x>0</x><y>0</y>" : "") + QByteArray("<width>") + side +
                    "</width><height>" + side + "</height>";
        } else {
            value = DearestNumber(number);
        }
        widget += "<property name=\"" + number.name.toLatin1() + "\"><" + element + ">" + value + "</" + element +
                  "></property>";
    }
    for (const EnumValue& value : shape.enums)
        widget += value.Element();
    return widget + WhatItDraws(shape.className, shape.meta) + inside + "</widget>";
}

inline QByteArray Form(const Shape& shape, int extent)
{
    if (shape.nested) {
        // Each a pixel smaller than the one around it: a style caches what
        // it draws at one size, and widgets of one size would share it.
        QByteArray inside;
        for (int i = kWidgets - 1; i >= 0; --i)
            inside = Widget(shape, extent - i, inside);
        return budget_shapes::Dialog(budget_shapes::LargestGeometry() + inside);
    }
    QByteArray body = budget_shapes::LargestGeometry() + "<layout class=\"QGridLayout\">";
    for (int i = 0; i < kWidgets; ++i)
        body += "<item row=\"" + QByteArray::number(i / kColumns) + "\" column=\"" +
                QByteArray::number(i % kColumns) + "\">" + Widget(shape, extent, QByteArray()) + "</item>";
    return budget_shapes::Dialog(body + "</layout>");
}

// Timed as Qt's builder's runs beside the walk's are.
using qt_peer::ProcessCpuMs;

// A field of /proc/self/status in KiB.
inline double StatusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Loads, shows and paints form once, measuring the processor time and the
// peak memory (the peak is reset first). On a display server the window
// is painted when the server says it is exposed: the wait for that is idle.
inline Run LoadShowPaintOnce(const QByteArray& form)
{
    Run run;
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const double before = StatusKib("VmRSS:");
    LastRefusal().clear();
    const double start = ProcessCpuMs();
    {
        AUILib::Dialog::impl dialog(nullptr, 0, nullptr);
        run.loaded = dialog.CreateFromUI(QString::fromUtf8(form).toStdWString(), 0, nullptr);
        if (run.loaded) {
            QWidget* window = dialog.GetWndPtr();
            qt_peer::ShowExposedAndPainted(window);
            run.shown = window->size();
            window->hide();
        }
        dialog.DiscardWindow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    run.cpuMs = ProcessCpuMs() - start;
    run.peakKib = std::max(0.0, StatusKib("VmHWM:") - before);
    run.refusal = LastRefusal();
    return run;
}

// The first run, which is what a user who opens the dialog waits for, with
// a second one's time beside it, to tell what Qt caches; between them, Qt's
// builder's first run of the same form.
inline Run LoadShowPaint(const QByteArray& form)
{
    Run first = LoadShowPaintOnce(form);
    if (first.loaded) {
        const qt_peer::Run qt = qt_peer::LoadShowPaint(form);
        first.qtMs = qt.cpuMs;
        first.qtShown = qt.shown;
        first.warmMs = LoadShowPaintOnce(form).cpuMs;
    }
    return first;
}

// The shape at extent once (checked first: a refusal costs nothing to
// load).
inline Run TryAt(const Shape& shape, int extent)
{
    const QByteArray form = Form(shape, extent);
    Run run;
    QString why;
    if (AUILib::CheckedForm(form, &why).isEmpty())
        run.refusal = why;
    else
        run = LoadShowPaintOnce(form);
    run.extent = extent;
    return run;
}

// The shape at the largest extent the rules and the builder admit, from
// largest down, its first run judged; or the refusal of the smallest.
inline Run Largest(const Shape& shape)
{
    const int largest = shape.nested ? AUILib::kMaxFormExtent : kSideBySideExtent;
    Run run;
    QString first;   // why the largest was refused
    for (int extent = largest; extent >= 2 * kWidgets; extent = extent * 4 / 5) {
        const QByteArray form = Form(shape, extent);
        QString why;
        if (AUILib::CheckedForm(form, &why).isEmpty()) {
            run.refusal = why;
        } else {
            run = LoadShowPaint(form);
            run.extent = extent;
            if (run.loaded)
                break;
        }
        if (first.isEmpty())
            first = run.refusal;
    }
    if (!first.isEmpty())
        run.refusal = first;
    return run;
}

// The empty dialog the walk's lines are judged against, the best of three
// runs: a low base makes what a shape costs over it no smaller. Qt's
// builder's, the best of two, beside it.
inline Run EmptyDialog()
{
    const QByteArray form = budget_shapes::Dialog(budget_shapes::LargestGeometry());
    Run best = LoadShowPaint(form);
    const Run again = LoadShowPaintOnce(form);
    const qt_peer::Run qtAgain = qt_peer::LoadShowPaint(form);
    if (again.loaded && again.cpuMs < best.cpuMs) {
        best.cpuMs = again.cpuMs;
        best.peakKib = again.peakKib;
        best.shown = again.shown;
    }
    if (qtAgain.built && qtAgain.cpuMs < best.qtMs)
        best.qtMs = qtAgain.cpuMs;
    return best;
}

// Deals a set's keys into count sets, each key in one.
inline QStringList Deal(const QStringList& keys, int count)
{
    QStringList sets;
    for (int i = 0; i < count && i < keys.size(); ++i) {
        QStringList set;
        for (int k = i; k < keys.size(); k += count)
            set << keys[k];
        sets << set.join(QLatin1Char('|'));
    }
    return sets;
}

// Every enumeration of the class Qt's reflection finds where a form may set
// it, with the keys the check admits, as the form editor writes them.
inline std::vector<Enumeration> Enumerations(const QString& className, const QMetaObject* meta)
{
    std::vector<Enumeration> found;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isDesignable() || !property.isWritable() || !property.isEnumType())
            continue;
        Enumeration enumeration;
        enumeration.property = QString::fromLatin1(property.name());
        enumeration.flags = property.isFlagType();
        const QMetaEnum keys = property.enumerator();
        for (int k = 0; k < keys.keyCount(); ++k) {
            const QString key = QString::fromLatin1(keys.scope()) + QStringLiteral("::") +
                                QString::fromLatin1(keys.key(k));
            const EnumValue value{enumeration.property, enumeration.flags, key};
            const QByteArray form = budget_shapes::Dialog("<widget class=\"" + className.toLatin1() + "\">" +
                                                          value.Element() + "</widget>");
            (AUILib::CheckedForm(form, nullptr).isEmpty() ? enumeration.refusedKeys : enumeration.keys) << key;
        }
        if (!enumeration.keys.isEmpty())
            found.push_back(enumeration);
    }
    return found;
}

// The number of rounds: as many as the enumeration with most keys has,
// at least six, so that a set's keys are dealt a few to a round.
inline int Rounds(const std::vector<Enumeration>& enumerations)
{
    int rounds = 6;
    for (const Enumeration& enumeration : enumerations) {
        if (!enumeration.flags)
            rounds = std::max(rounds, static_cast<int>(enumeration.keys.size()));
    }
    return rounds;
}

// Each enumeration's values: its keys, or for flags the keys dealt into one
// set fewer than the rounds and all of them together, where the check
// admits them together.
inline void ChooseValues(const QString& className, int rounds, std::vector<Enumeration>& enumerations)
{
    for (Enumeration& enumeration : enumerations) {
        QStringList values = enumeration.keys;
        if (enumeration.flags && enumeration.keys.size() > 1) {
            values = Deal(enumeration.keys, rounds - 1);
            const EnumValue all{enumeration.property, true, enumeration.keys.join(QLatin1Char('|'))};
            const QByteArray form =
                budget_shapes::Dialog("<widget class=\"" + className.toLatin1() + "\">" + all.Element() + "</widget>");
            if (!AUILib::CheckedForm(form, nullptr).isEmpty())
                values << all.value;
        }
        for (const QString& value : values)
            enumeration.values.push_back(EnumValue{enumeration.property, enumeration.flags, value});
    }
}

// What the rounds found of one enumeration: its dearest value and what it
// cost over the round without enumerations.
struct Dearest {
    const EnumValue* value = nullptr;
    double overMs = 0;
};

// A run dearer than the base by more than the noise of one run on a shared
// machine.
inline bool Dearer(double ms, double baseMs) { return ms - baseMs > std::max(100.0, 0.25 * baseMs); }

// Runs the rounds over base at extent; prints what they measured; returns
// the enumerations at their dearest values, where dearer than their defaults.
inline std::vector<EnumValue> DearestKeys(const Shape& base, int extent, const std::vector<Enumeration>& enumerations,
                                          int rounds, const char* what)
{
    std::vector<Dearest> dearest(enumerations.size());
    QStringList refused;
    int measured = 0;
    const double baseMs = std::min(TryAt(base, extent).cpuMs, TryAt(base, extent).cpuMs);
    auto consider = [&](size_t e, const EnumValue& value, double ms) {
        if (Dearer(ms, baseMs) && ms - baseMs > dearest[e].overMs)
            dearest[e] = Dearest{&value, ms - baseMs};
    };
    auto alone = [&](size_t e, const EnumValue& value) {
        Shape shape = base;
        shape.enums = {value};
        const Run run = TryAt(shape, extent);
        ++measured;
        if (!run.loaded)
            refused << value.property + QLatin1Char('=') + value.value;
        else
            consider(e, value, run.cpuMs);
    };
    for (int round = 0; round < rounds; ++round) {
        Shape shape = base;
        std::vector<size_t> in;
        for (size_t e = 0; e < enumerations.size(); ++e) {
            if (round < static_cast<int>(enumerations[e].values.size())) {
                shape.enums.push_back(enumerations[e].values[round]);
                in.push_back(e);
            }
        }
        if (in.empty())
            continue;
        const Run run = TryAt(shape, extent);
        ++measured;
        if (run.loaded && in.size() == 1) {
            consider(in[0], enumerations[in[0]].values[round], run.cpuMs);
        } else if (!run.loaded || Dearer(run.cpuMs, baseMs)) {
            // Refused together, or dear: which of them.
            for (size_t e : in)
                alone(e, enumerations[e].values[round]);
        }
    }
    std::vector<EnumValue> chosen;
    QStringList dear;
    for (size_t e = 0; e < enumerations.size(); ++e) {
        if (!dearest[e].value)
            continue;
        chosen.push_back(*dearest[e].value);
        dear << QStringLiteral("%1=%2 (+%3 ms)")
                    .arg(dearest[e].value->property, dearest[e].value->value)
                    .arg(dearest[e].overMs, 0, 'f', 0);
    }
    printf("walk %s %s, keys in %d rounds at %d pixels: %d runs over %.1f ms without enumerations; dearer than "
           "their defaults: %s%s%s\n",
           qPrintable(base.className), what, rounds, extent, measured, baseMs,
           dear.isEmpty() ? "none" : qPrintable(dear.join(QStringLiteral(", "))),
           refused.isEmpty() ? "" : "; refused at this extent: ", qPrintable(refused.join(QStringLiteral(", "))));
    return chosen;
}

// The screen the walk needs: one whose free area holds the largest dialog.
inline bool ScreenHoldsTheDialog()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize();
    if (room.width() >= AUILib::kMaxFormExtent && room.height() >= AUILib::kMaxFormExtent)
        return true;
    printf("walk: not walked: the screen's free area is %s, and a dialog of %d by %d pixels would show cut to it "
           "(bench/large-screen.sh runs a program on a screen that holds it)\n",
           qPrintable(SizeText(room)), AUILib::kMaxFormExtent, AUILib::kMaxFormExtent);
    printf("REPORT name=forms/walk size=- time_ms=- peer_ms=- ratio=- goal=- missing=1\n");
    return false;
}

// The walk: prints a line per shape measured and a REPORT line per class;
// whether every class met its goals.
inline bool WalkAdmittedValues()
{
    if (!ScreenHoldsTheDialog())
        return false;
    QElapsedTimer took;
    took.start();
    const Run first = EmptyDialog();
    printf("walk: an empty dialog of %d by %d pixels, shown at %s: %.1f ms, %.0f KiB; Qt's builder's, shown at "
           "%s: %.1f ms\n",
           AUILib::kMaxFormExtent, AUILib::kMaxFormExtent, qPrintable(SizeText(first.shown)), first.cpuMs,
           first.peakKib, qPrintable(SizeText(first.qtShown)), first.qtMs);
    printf("walk: each class's enumerations by reflection, the keys the check admits, measured in rounds "
           "(flags dealt into sets, then all together); a label wraps a text of %d characters, a text edit holds "
           "one, a plain text edit one of %d, a hyperlink wraps one of %d\n",
           kLongText, LongText(QStringLiteral("QPlainTextEdit")), LongText(QStringLiteral("HyperLinkElement")));
    bool met = true;
    for (const auto& entry : AUILib::FormWidgetClasses()) {
        const QString& className = entry.first;
        const QMetaObject* meta = entry.second;
        std::vector<Enumeration> enumerations = Enumerations(className, meta);
        const int rounds = Rounds(enumerations);
        ChooseValues(className, rounds, enumerations);
        QStringList listed;
        int keys = 0;
        for (const Enumeration& enumeration : enumerations) {
            keys += enumeration.keys.size();
            listed << QStringLiteral("%1 (%2%3)")
                          .arg(enumeration.property)
                          .arg(enumeration.keys.size())
                          .arg(enumeration.refusedKeys.isEmpty()
                                   ? QString()
                                   : QStringLiteral("; refused: ") + enumeration.refusedKeys.join(QLatin1Char(' ')));
        }
        printf("walk %s: %d enumerations, %d keys admitted: %s\n", qPrintable(className),
               static_cast<int>(enumerations.size()), keys, qPrintable(listed.join(QStringLiteral(", "))));
        // Judged against an empty dialog measured beside it: the machine's
        // load changes over the walk.
        const Run empty = EmptyDialog();
        double overMs = 0;
        double overKib = 0;
        double qtOverMs = 0;   // Qt's builder's, over its empty dialog, for the shape that set overMs
        bool judged = false;   // a shape of the class loaded and was measured
        for (const bool nested : {false, true}) {
            const char* where = nested ? "nested" : "side by side";
            Shape base{className, meta, nested, QString(), {}};
            Run all = Largest(base);
            if (!all.loaded) {
                // Every number at once is refused: the keys are tried with
                // none but the widgets' own extents.
                base.onlyNumber = QStringLiteral("-");
                all = Largest(base);
            }
            std::vector<EnumValue> dear;
            if (all.loaded)
                dear = DearestKeys(base, all.extent, enumerations, rounds, where);
            else
                printf("walk %s %s: refused at every extent, even without numbers: %s\n", qPrintable(className),
                       where, qPrintable(all.refusal));
            auto judge = [&](const QString& only) {
                Shape shape = base;
                shape.onlyNumber = only;
                shape.enums = dear;
                Run run = Largest(shape);
                QString keysSaid = dear.empty() ? QStringLiteral("every enumeration at its default")
                                                : QStringLiteral("every enumeration at its dearest");
                if (!run.loaded && !dear.empty()) {
                    printf("walk %s %s, %s, with the dearest keys together: refused at every extent: %s\n",
                           qPrintable(className), where, only.isNull() ? "every number" : qPrintable(only),
                           qPrintable(run.refusal));
                    shape.enums.clear();
                    run = Largest(shape);
                    keysSaid = QStringLiteral("every enumeration at its default");
                }
                const QString numbers = only.isNull() ? QStringLiteral("every number") : only;
                if (!run.loaded) {
                    printf("walk %s %s, %s: refused at every extent: %s\n", qPrintable(className), where,
                           qPrintable(numbers), qPrintable(run.refusal));
                    return;
                }
                judged = true;
                if (run.cpuMs - empty.cpuMs > overMs) {
                    overMs = run.cpuMs - empty.cpuMs;
                    qtOverMs = std::max(0.0, run.qtMs - empty.qtMs);
                }
                overKib = std::max(overKib, run.peakKib);
                printf("walk %s %s, %s, %s, at %d pixels, shown at %s: %.1f ms the first time, %.1f ms again (%.1f "
                       "over the empty dialog shown at %s, %.1f ms), %.0f KiB%s%s; Qt's builder, the same form "
                       "shown at %s: %.1f ms (%.1f over its empty dialog, %.1f ms)\n",
                       qPrintable(className), where, qPrintable(numbers), qPrintable(keysSaid), run.extent,
                       qPrintable(SizeText(run.shown)), run.cpuMs, run.warmMs, run.cpuMs - empty.cpuMs,
                       qPrintable(SizeText(empty.shown)), empty.cpuMs, run.peakKib,
                       run.refusal.isEmpty() ? "" : "; larger refused: ", qPrintable(run.refusal),
                       qPrintable(SizeText(run.qtShown)), run.qtMs, run.qtMs - empty.qtMs, empty.qtMs);
            };
            if (base.onlyNumber.isNull()) {
                judge(QString());
                continue;
            }
            // Refused with every number at its dearest: each on its own.
            for (const AUILib::FormNumberProperty& number : AUILib::FormNumberProperties(className)) {
                if (number.name != QLatin1String("geometry") && number.name != QLatin1String("minimumSize"))
                    judge(number.name);
            }
        }
        const int values = static_cast<int>(AUILib::FormNumberProperties(className).size()) + keys;
        if (!judged) {
            // Refused in every shape: the class's admitted values went
            // unmeasured, which the walk must not pass as cheap.
            printf("walk %s: not measured: every shape was refused\n", qPrintable(className));
            printf("REPORT name=forms/walk_%s size=%d time_ms=- peer_ms=- ratio=- goal=- missing=1\n",
                   qPrintable(className), values);
            fflush(stdout);
            met = false;
            continue;
        }
        const double ratio = std::max(overMs / kGoalMs, overKib / kGoalKib);
        printf("REPORT name=forms/walk_%s size=%d time_ms=%.3f peer_ms=%.0f ratio=%.3f goal=1.0 mem_kib=%.0f "
               "peer_mem_kib=%.0f qt_ms=%.3f\n",
               qPrintable(className), values, overMs, kGoalMs, ratio, overKib, kGoalKib, qtOverMs);
        fflush(stdout);
        if (ratio > 1)
            met = false;
    }
    printf("walk: took %.0f s\n", took.elapsed() / 1000.0);
    return met;
}

} // namespace form_walk

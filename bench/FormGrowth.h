// What a dialog costs when its window grows after the load, each beside
// its control (the same dialog without what makes it dear), on the screen
// at hand (bench/large-screen.sh gives one of 4352 by 4352 pixels):
//   - the fit of a dialog led by a scroll area held to 40 by 40 pixels,
//     whose contents ask for 4000 by 4000 and hold 10 or 70 nests of 12
//     expanding spin boxes (70 are refused at the load for their elements),
//     or two nests of labels scaling a picture, in one cell: the window is
//     fitted to 0.9 of the screen where that is within the budgets;
//   - a resize to 4352 by 4352 of a dialog of 200 by 100 pixels holding 10
//     or 30 such nests, or the labels, or of one nest at its own 760 by 760
//     (near the budget there);
//   - a resize to 4352 by 4352 of a dialog of 160 sliders one under
//     another, with a tick at every step (held there), beside the same
//     sliders without ticks;
//   - a drag of a 3000 by 1500 splitter's handle across its narrow pane,
//     which holds 10 nests of 14 spin boxes (refused at the load: the pane
//     is priced at the whole splitter's width);
//   - the dearest shape for the measuring itself: splitters nested as deep
//     as forms may nest them, each pane at its largest and at its least
//     laid out again for the price, over a stack of 10 pages of 300 plain
//     widgets; shown, resized to 4352 by 4352, resized in 100 steps on the
//     way there, and three of them (of 100 widgets a page, within the
//     widgets' budget) under a scroll area fitted to them,
//     each beside the same dialog without the splitters.
// Each case runs in a fresh process (ColdRun.h): loaded, shown and
// painted, grown, painted again. Goal: within 2 s of processor time and
// 500 MB of peak memory beyond its control.
#pragma once

#include "AgnosticUIException.h"
#include "ColdRun.h"
#include "Dialog.h"
#include "FormLimits.h"
#include "../tests/auilib_forms/FormBudgetShapes.h"
#include "../tests/support/LanguageFileDir.h"

#include <QApplication>
#include <QSplitter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace form_growth {

// Processes events until widget has painted once more.
inline void PaintedAgain(QWidget* widget)
{
    coldrun::UntilPainted(widget, [widget]() { widget->update(); });
}

enum class Growth { Fit, Resize, Drag, Steps };

// Splitters nested depth deep, each with a label beside the next, over a
// stack of pages of plain widgets; none at depth 0.
inline QByteArray SplittersOverStack(int depth, int pages, int perPage)
{
    using namespace budget_shapes;
    QByteArray inner = "<widget class=\"QStackedWidget\">";
    for (int page = 0; page < pages; ++page)
        inner += "<widget class=\"QWidget\">" + QByteArray("<widget class=\"QWidget\"/>").repeated(perPage) + "</widget>";
    inner += "</widget>";
    for (int level = 0; level < depth; ++level)
        inner = QByteArray("<widget class=\"QSplitter\">") + Enum("orientation", level % 2 ? "Qt::Vertical" : "Qt::Horizontal") +
                "<widget class=\"QLabel\">" + Text("text", "pane") + "</widget>" + inner + "</widget>";
    return inner;
}

struct Shape {
    std::string name;
    std::string control;   // empty for a control itself
    QByteArray form;
    Growth growth;
};

inline const std::vector<Shape>& Shapes()
{
    using namespace budget_shapes;
    // The splitter's narrow pane, free to be dragged across.
    auto splitter = [](const QByteArray& items) {
        QByteArray form = SplitterWithNarrowPane(3000, 1500, items);
        return form.replace(Extent("maximumSize", 40, 16777215), QByteArray());
    };
    // A widget in the next cell of a grid's first column.
    auto cell = [](const QByteArray& widget) {
        static int row = 0;
        return "<item row=\"" + QByteArray::number(row++) + "\" column=\"0\">" + widget + "</item>";
    };
    // As many sliders as a dialog stacks within 4,096 pixels, with a tick
    // every interval steps of 4,000 (none for 0).
    auto stackedSliders = [](int interval) {
        QByteArray slider = "<widget class=\"QSlider\">" + Enum("orientation", "Qt::Horizontal") +
                            Number("minimum", -4000) + Number("maximum", 0);
        if (interval > 0)
            slider += Enum("tickPosition", "QSlider::TicksBothSides") + Number("tickInterval", interval);
        return Dialog("<layout class=\"QVBoxLayout\">" + Number("spacing", 0) +
                      ("<item>" + slider + "</widget></item>").repeated(160) + "</layout>");
    };
    static const std::vector<Shape> shapes = {
        {"fit_control", "", ScrollAreaLedDialog(QByteArray()), Growth::Fit},
        {"fit_spin_nests_10", "fit_control", ScrollAreaLedDialog(SpinNests(10, 12)), Growth::Fit},
        {"fit_spin_nests_70", "fit_control", ScrollAreaLedDialog(SpinNests(70, 12)), Growth::Fit},
        {"fit_scaling_nests_2", "fit_control", ScrollAreaLedDialog(ScalingNests(2, 12)), Growth::Fit},
        {"resize_control", "", InOneCell(QByteArray()), Growth::Resize},
        {"resize_spin_nests_10", "resize_control", InOneCell(SpinNests(10, 15)), Growth::Resize},
        {"resize_spin_nests_30", "resize_control", InOneCell(SpinNests(30, 15)), Growth::Resize},
        {"resize_spin_nest_at_760", "resize_control",
         Dialog(Extent("geometry", 760, 760, "rect") + "<layout class=\"QGridLayout\">" + SpinNests(1, 15) +
                "</layout>"),
         Growth::Resize},
        {"resize_scaling_nests_2", "resize_control", InOneCell(ScalingNests(2, 15)), Growth::Resize},
        {"sliders_resize_control", "", stackedSliders(0), Growth::Resize},
        {"sliders_every_step_resize", "sliders_resize_control", stackedSliders(1), Growth::Resize},
        {"drag_control", "", splitter(QByteArray()), Growth::Drag},
        {"drag_spin_nests_10", "drag_control", splitter(SpinNests(10, 14)), Growth::Drag},
        {"stack_resize_control", "", InOneCell(cell(SplittersOverStack(0, 10, 300))), Growth::Resize},
        {"splitters_resize", "stack_resize_control", InOneCell(cell(SplittersOverStack(AUILib::kMaxFormSplitterNesting, 10, 300))),
         Growth::Resize},
        {"stack_steps_control", "", InOneCell(cell(SplittersOverStack(0, 10, 300))), Growth::Steps},
        {"splitters_steps", "stack_steps_control", InOneCell(cell(SplittersOverStack(AUILib::kMaxFormSplitterNesting, 10, 300))),
         Growth::Steps},
        {"stacks_fit_control", "", ScrollAreaLedDialog(cell(SplittersOverStack(0, 10, 100)) + cell(SplittersOverStack(0, 10, 100)) +
                                                  cell(SplittersOverStack(0, 10, 100))), Growth::Fit},
        {"splitters_fit", "stacks_fit_control",
         ScrollAreaLedDialog(cell(SplittersOverStack(AUILib::kMaxFormSplitterNesting, 10, 100)) +
                             cell(SplittersOverStack(AUILib::kMaxFormSplitterNesting, 10, 100)) +
                             cell(SplittersOverStack(AUILib::kMaxFormSplitterNesting, 10, 100))), Growth::Fit},
    };
    return shapes;
}

inline void Grow(const Shape& shape, coldrun::Meter& meter)
{
    LanguageFileDir dir;
    if (!dir.WriteEnciphered(QStringLiteral("grown.ui.kw"), shape.form))
        std::exit(3);
    meter.Start();
    std::unique_ptr<AUILib::Dialog> dialog;
    try {
        dialog = std::make_unique<AUILib::Dialog>(dir.PathOf(QStringLiteral("grown.ui.kw")), nullptr, 0, 0.9);
    } catch (const AUILib::AgnosticUIException&) {
        std::printf("refused\n");
        return;
    }
    QWidget* window = dialog->GetWndPtr();
    dialog->DoModeless();
    PaintedAgain(window);
    switch (shape.growth) {
    case Growth::Fit:
        dialog->ResizeDialogAccordingScreen(dialog.get());
        break;
    case Growth::Resize:
        window->resize(4352, 4352);
        break;
    case Growth::Steps: {
        const QSize from = window->size();
        const QSize to(4352, 4352);
        for (int step = 1; step <= 100; ++step) {
            window->resize(from + (to - from) * step / 100);
            QApplication::processEvents();
        }
        break;
    }
    case Growth::Drag:
        if (auto* split = window->findChild<QSplitter*>()) {
            const QList<int> sizes = split->sizes();
            QList<int> reversed(sizes.rbegin(), sizes.rend());
            split->setSizes(reversed);
        }
        break;
    }
    PaintedAgain(window);
    std::printf("shown at %d by %d\n", window->width(), window->height());
    window->hide();
}

inline coldrun::Cases Cases()
{
    coldrun::Cases cases;
    for (const Shape& shape : Shapes()) {
        const Shape* at = &shape;
        cases["growth_" + shape.name] = [at](coldrun::Meter& meter) { Grow(*at, meter); };
    }
    return cases;
}

// Runs every case in rounds and prints each shape against its control;
// false when one is over its goal or failed.
inline bool ReportGrowth(int rounds = 2)
{
    std::vector<std::string> names;
    for (const Shape& shape : Shapes())
        names.push_back("growth_" + shape.name);
    const std::map<std::string, coldrun::Result> results = coldrun::ColdRunsInterleaved(names, rounds);
    bool met = !results.empty();
    for (const Shape& shape : Shapes()) {
        if (shape.control.empty())
            continue;
        const auto mine = results.find("growth_" + shape.name);
        const auto control = results.find("growth_" + shape.control);
        if (mine == results.end() || control == results.end() || !mine->second.ok || !control->second.ok) {
            std::printf("growth %s: a run failed\n", shape.name.c_str());
            met = false;
            continue;
        }
        // Judged against the control with the goal's allowance added.
        coldrun::Result allowed = control->second;
        allowed.cpuMs += 2000;
        allowed.peakKib += 500 * 1024;
        const std::string what = "Form " + shape.name + " grown, against its control and 2 s";
        coldrun::Report(what.c_str(), ("forms/growth_" + shape.name).c_str(), shape.form.size(), mine->second,
                        allowed, 1);
        const std::string memory = "Form " + shape.name + " grown, peak memory against its control and 500 MB";
        coldrun::ReportMemory(memory.c_str(), ("forms/growth_" + shape.name + "_memory").c_str(), shape.form.size(),
                              mine->second.peakKib, allowed.peakKib, 1);
        if (mine->second.cpuMs > allowed.cpuMs || mine->second.peakKib > allowed.peakKib)
            met = false;
    }
    return met;
}

} // namespace form_growth

// Loads a form as a dialog, shows it, paints it, and opens what a sheet may
// size later (a tool tip, the form's own tool tips, each combo box's popup), measuring the process's
// processor time and the memory it keeps meanwhile; or notes the reason the
// form was refused. The bounds the tests hold a form to are hang guards,
// not goals: processor time (not wall time, the machine is shared), scaled
// up under the sanitizers.
#pragma once

#include "AgnosticUIException.h"
#include "FormTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QString>
#include <QToolTip>

#include <cstdio>
#include <ctime>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define FORM_COST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORM_COST_SANITIZED 1
#endif
#endif

// How much slower and larger the sanitizer build is allowed to be.
#ifdef FORM_COST_SANITIZED
constexpr double kFormCostScale = 30;
constexpr double kFormMemoryScale = 3;
#else
constexpr double kFormCostScale = 1;
constexpr double kFormMemoryScale = 1;
#endif

// The promise a form within the budget keeps: shown and painted within
// these, before the scale.
constexpr double kFormSecondsBound = 2.0;
constexpr double kFormMegabytesBound = 500;

inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Resident memory now, in megabytes.
inline double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct FormRun {
    bool loaded = false;
    std::string refusal;   // the logged reason, without the prefix
    double seconds = 0;    // processor time of the whole run
    double megabytes = 0;  // memory kept while the dialog was shown
};

inline FormRun LoadShowAndPaint(const std::wstring& path)
{
    FormRun run;
    WarningLog log;
    const double before = ResidentMegabytes();
    const double start = ProcessCpuSeconds();
    try {
        VetoDialog dialog(path);
        WindowGuard guard(dialog.GetWndPtr());
        run.loaded = true;
        QWidget* window = dialog.GetWndPtr();
        dialog.DoModeless();
        QApplication::processEvents();   // laid out and painted
        const QImage painted = window->grab().toImage();
        QToolTip::showText(window->mapToGlobal(QPoint(2, 2)), QStringLiteral("tip"), window);
        QApplication::processEvents();
        // The form's own tool tips, each as it would show over its widget.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->toolTip().isEmpty())
                continue;
            QToolTip::showText(widget->mapToGlobal(QPoint(1, 1)), widget->toolTip(), widget);
            QApplication::processEvents();
        }
        for (QComboBox* combo : window->findChildren<QComboBox*>()) {
            combo->showPopup();
            QApplication::processEvents();
            combo->hidePopup();
        }
        run.megabytes = ResidentMegabytes() - before;
        QToolTip::hideText();
    } catch (const AUILib::AgnosticUIException&) {
        const QString prefix = QStringLiteral("AUILib: form refused: ");
        run.refusal = log.Text();
        const auto at = run.refusal.find(prefix.toStdString());
        if (at != std::string::npos) {
            run.refusal = run.refusal.substr(at + static_cast<std::size_t>(prefix.size()));
            run.refusal = run.refusal.substr(0, run.refusal.find('\n'));
        }
    }
    RunDeferredDeletes();
    run.seconds = ProcessCpuSeconds() - start;
    return run;
}

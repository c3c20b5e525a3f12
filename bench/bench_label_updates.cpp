// What a shown dialog costs while the application keeps changing a label's
// text (a progress line, a counter), against Qt's own form builder's window
// of the same form doing the same: the library's window prices what it is
// about to paint whenever something in it moved, which must cost next to
// nothing beside Qt's own layout and paint when nothing dearer appears.
//
// The form: a status label over a grid of 120 ordinary widgets (labels,
// line edits, combo boxes, push buttons, check boxes, spin boxes) and a
// word-wrapped label, so that each text changed lays the window out again.
// Each round changes the text 300 times, each change laid out and painted;
// the two windows take turns, round by round, and the median processor time
// of each counts (not the warmest round alone). Goal: at most 1.3 times the
// peer's.
#include "AUILibConfig.h"
#include "AgnosticUIException.h"
#include "Dialog.h"
#include "Label.h"
#include "PeerReport.h"
#include "../tests/auilib_forms/FormBudgetShapes.h"
#include "../tests/support/LanguageFileDir.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QUiLoader>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChanges = 300;
constexpr int kRounds = 7;
constexpr double kGoal = 1.3;

QByteArray StatusForm()
{
    using namespace budget_shapes;
    const char* classes[] = {"QLabel", "QLineEdit", "QComboBox", "QPushButton", "QCheckBox", "QSpinBox"};
    QByteArray cells;
    for (int i = 0; i < 120; ++i) {
        const int row = i / 6 + 1;
        const int column = i % 6;
        QByteArray widget = QByteArray("<widget class=\"") + classes[column] + "\" name=\"w" + QByteArray::number(i) + "\">";
        if (column == 0 || column == 3 || column == 4)
            widget += Text("text", "Item " + QByteArray::number(i));
        cells += "<item row=\"" + QByteArray::number(row) + "\" column=\"" + QByteArray::number(column) + "\">" +
                 widget + "</widget></item>";
    }
    return Dialog(Extent("geometry", 780, 560, "rect") + "<layout class=\"QGridLayout\">"
                  "<item row=\"0\" column=\"0\" colspan=\"6\"><widget class=\"QLabel\" name=\"status\">" +
                  Text("text", "0") + "</widget></item>" + cells +
                  "<item row=\"25\" column=\"0\" colspan=\"6\"><widget class=\"QLabel\" name=\"notes\">"
                  "<property name=\"wordWrap\"><bool>true</bool></property>" +
                  Text("text", Words(2000)) + "</widget></item></layout>");
}

double ProcessorMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// setText kChanges times, each laid out and painted before the next.
double Round(QWidget* window, const std::function<void(const QString&)>& setText)
{
    const double start = ProcessorMs();
    for (int i = 0; i < kChanges; ++i) {
        setText(QString::number(static_cast<long long>(i) * 7919));
        QApplication::processEvents();
        window->repaint();
    }
    return ProcessorMs() - start;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AUILib::GetAUILibConfig();   // registers the controls

    const QByteArray form = StatusForm();
    LanguageFileDir dir;
    if (!dir.WriteEnciphered(QStringLiteral("status.ui.kw"), form)) {
        std::fprintf(stderr, "bench_label_updates: the form could not be written\n");
        return 2;
    }
    std::unique_ptr<AUILib::Dialog> dialog;
    try {
        dialog = std::make_unique<AUILib::Dialog>(dir.PathOf(QStringLiteral("status.ui.kw")), nullptr);
    } catch (const AUILib::AgnosticUIException&) {
        std::fprintf(stderr, "bench_label_updates: the library refused the form\n");
        return 2;
    }
    QWidget* window = dialog->GetWndPtr();
    auto* status = dialog->GetControlPtr<AUILib::Label*>(L"status");
    QUiLoader loader;
    QBuffer buffer;
    buffer.setData(form);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> peer(loader.load(&buffer));
    auto* peerStatus = peer ? peer->findChild<QLabel*>(QStringLiteral("status")) : nullptr;
    if (!window || !status || !peerStatus) {
        std::fprintf(stderr, "bench_label_updates: a window or its status label is missing\n");
        return 2;
    }
    dialog->DoModeless();
    peer->resize(window->size());
    peer->show();
    QApplication::processEvents();

    std::vector<double> ours;
    std::vector<double> peers;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(Round(window, [status](const QString& text) { status->SetText(text.toStdWString()); }));
        peers.push_back(Round(peer.get(), [peerStatus](const QString& text) { peerStatus->setText(text); }));
    }
    const double median = Median(ours);
    const double peerMedian = Median(peers);
    ReportAgainstPeer("A label's text changed 300 times in a shown dialog, against Qt's own build (median round)",
                      "forms/label_updates", kChanges, median, peerMedian, kGoal);
    return median <= peerMedian * kGoal ? 0 : 1;
}

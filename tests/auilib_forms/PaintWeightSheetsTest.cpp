// A price reads each style sheet once, whatever the widgets under it: while
// a SheetReadings stands, what the sheets that reach a widget say is kept.
// Random trees of widgets under random sheets (and the application's) are
// weighed with the readings kept and without, in random order, after random
// changes of the sheets between readings: every answer is the same.
#include "PaintWeights.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Sheets that style nothing of the tree, name a class of it, or name a part
// of a widget (taken to style every widget a sheet reaches).
const char* const kSheets[] = {
    "",
    "QCalendarWidget { color: #123456; }",
    "QLabel { color: #224466; }",
    "QSlider::groove:horizontal { height: 3px; }",
    "QComboBox::drop-down { width: 12px; }",
    "QWidget#nobody { border: 1px solid red; }",
};

QWidget* MakeChild(std::mt19937& random, QWidget* parent)
{
    switch (random() % 5) {
    case 0:
        return new QLabel(QStringLiteral("a text"), parent);
    case 1:
        return new QSlider(Qt::Horizontal, parent);
    case 2:
        return new QComboBox(parent);
    case 3:
        return new QToolButton(parent);
    default:
        return new QWidget(parent);
    }
}

std::vector<QWidget*> Tree(std::mt19937& random, QWidget* root)
{
    std::vector<QWidget*> widgets = {root};
    for (int i = 0; i < 60; ++i) {
        QWidget* parent = widgets[random() % widgets.size()];
        // Only plain holders take children, as in a form.
        if (parent->metaObject() != &QWidget::staticMetaObject)
            parent = root;
        widgets.push_back(MakeChild(random, parent));
    }
    return widgets;
}

struct Answer {
    int weight;
    bool onlyWhatShows;
    bool operator==(const Answer& other) const
    {
        return weight == other.weight && onlyWhatShows == other.onlyWhatShows;
    }
};

Answer Weigh(const QWidget* widget) { return {AUILib::PaintWeightOf(widget), AUILib::PaintsOnlyWhatShows(widget)}; }

TEST(PaintWeightSheets, EachSheetReadOnceGivesTheAnswersOfEveryReading)
{
    const QString applicationSheet = qApp->styleSheet();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto root = std::make_unique<QWidget>();
        std::vector<QWidget*> widgets = Tree(random, root.get());
        for (int round = 0; round < 6; ++round) {
            // Some sheets changed, the application's among them.
            for (int change = 0; change < 8; ++change)
                widgets[random() % widgets.size()]->setStyleSheet(QLatin1String(kSheets[random() % 6]));
            if (random() % 3 == 0)
                qApp->setStyleSheet(QLatin1String(kSheets[random() % 6]));
            for (QWidget* widget : widgets)
                widget->ensurePolished();
            std::vector<Answer> plain;
            for (const QWidget* widget : widgets)
                plain.push_back(Weigh(widget));
            std::vector<std::size_t> order(widgets.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), random);
            const AUILib::SheetReadings readings;
            // Twice: a reading nested in another keeps the outer's answers.
            for (int pass = 0; pass < 2; ++pass) {
                const AUILib::SheetReadings nested;
                for (std::size_t i : order)
                    ASSERT_EQ(Weigh(widgets[i]), plain[i]) << "round " << round << ", widget " << i << " of class "
                                                            << widgets[i]->metaObject()->className();
            }
        }
    }
    qApp->setStyleSheet(applicationSheet);
}

} // namespace

// What the user's pointer does beyond clicks: dragging a column border and
// tooltips of clipped texts and header sections.
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>

#include <functional>
#include <sstream>
#include <string>

namespace {

using AUILib::ListBox;

TEST_F(ListBoxTest, DraggingAColumnBorderStoresTheWidthAndProgramResizesDoNot)
{
    list->SetColumnsCount(2);
    list->SetColumnName(0, L"First");
    QApplication::processEvents();
    QHeaderView* header = table()->horizontalHeader();
    table()->setColumnWidth(0, 100);
    EXPECT_EQ(list->GetColumnsWidth()[0], -1);

    const int border = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border, y));
    // Offscreen, QTest moves only the cursor: the move is sent by hand.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 40, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 40, y));
    EXPECT_GT(header->sectionSize(0), 100);
    EXPECT_EQ(list->GetColumnsWidth()[0], header->sectionSize(0));
}

TEST_F(ListBoxTest, AutoTooltipShowsOnlyClippedTextsAndHeaderTips)
{
    list->SetColumnsCount(2);
    list->SetColumnWidth(0, 60);
    std::list<std::wstring> clipped{L"a text far too long for a column sixty pixels wide", L"b"};
    std::list<std::wstring> fits{L"ok", L"b"};
    list->AddItemEx(clipped);
    list->AddItemEx(fits);
    QApplication::processEvents();
    auto tipAt = [&](QPoint viewportPoint) {
        QToolTip::hideText();
        // The slot takes screen coordinates; client coordinates exclude the
        // header, which is what the viewport's are.
        const AUILib::Point client{viewportPoint.x(), viewportPoint.y()};
        const AUILib::Point screen = list->GetImpl()->ClientToScreen(client);
        return list->GetImpl()->ShowToolTipAt(screen);
    };
    EXPECT_FALSE(tipAt(CellCentre(0, 0)));  // off unless asked for
    list->EnableItemsAutoTooltip(true);
    EXPECT_TRUE(tipAt(CellCentre(0, 0)));
    EXPECT_EQ(QToolTip::text().toStdWString(), clipped.front());
    EXPECT_FALSE(tipAt(CellCentre(1, 0)));
    EXPECT_FALSE(tipAt(QPoint(5, 200)));  // no header shown
    QToolTip::hideText();
}

// What a table shows: the scroll bar and the row under points down its
// viewport.
std::string Shown(QTableWidget* table)
{
    std::ostringstream out;
    out << "bar " << table->verticalScrollBar()->value() << "/" << table->verticalScrollBar()->maximum() << " rows";
    for (int y = 0; y < table->viewport()->height(); y += 5)
        out << " " << table->indexAt(QPoint(5, y)).row();
    return out.str();
}

// A list scrolled to the end of its range and then made taller, or scrolled
// there by the user after a resize, shows what a plain table set up like it
// shows: the last rows at the bottom, the rows above them filling the rest.
TEST(ListBoxView, ATallerListAtTheEndOfItsRangeShowsWhatATableShows)
{
    DifferentialSide side;
    QWidget peerWindow;
    peerWindow.resize(300, 200);
    auto* peer = new QTableWidget(0, 1, &peerWindow);
    peer->setGeometry(0, 0, 300, 200);
    peer->setShowGrid(false);
    peer->setWordWrap(false);
    peer->horizontalHeader()->setVisible(false);
    peer->horizontalHeader()->setStretchLastSection(true);
    peer->verticalHeader()->setVisible(false);
    peer->verticalHeader()->setMinimumSectionSize(10);
    peer->verticalHeader()->setDefaultSectionSize(14);
    peer->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    peer->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    side.window->show();
    peerWindow.show();
    QApplication::processEvents();
    for (int row = 0; row < 31; ++row) {
        const QString text = QString("r%1").arg(row);
        side.list->AddItem(text.toStdWString());
        peer->insertRow(row);
        peer->setItem(row, 0, new QTableWidgetItem(text));
    }
    QApplication::processEvents();
    side.list->EnsureVisible(30);
    peer->scrollToItem(peer->item(30, 0));
    QApplication::processEvents();
    ASSERT_EQ(Shown(side.Table()), Shown(peer));

    const auto resize = [](int height) {
        return [height](QWidget& window, QTableWidget* table) {
            window.resize(300, height);
            table->resize(300, height);
        };
    };
    const auto userScroll = [](int value) {
        return [value](QWidget&, QTableWidget* table) {
            QScrollBar* bar = table->verticalScrollBar();
            bar->setValue(value < 0 ? bar->maximum() : value);
        };
    };
    const struct {
        const char* name;
        std::function<void(QWidget&, QTableWidget*)> step;
    } steps[] = {
        {"made taller at the end", resize(400)},
        {"made shorter", resize(150)},
        {"taller again", resize(300)},
        {"scrolled to the top", userScroll(0)},
        {"made shorter at the top", resize(120)},
        {"made taller at the top", resize(350)},
        {"scrolled to the end by the user", userScroll(-1)},
        {"made shorter at the end", resize(180)},
        {"scrolled to the end by the user again", userScroll(-1)},
        {"made taller at the end again", resize(420)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step(*side.window, side.Table());
        s.step(peerWindow, peer);
        QApplication::processEvents();
        EXPECT_EQ(Shown(side.Table()), Shown(peer));
    }
}

} // namespace

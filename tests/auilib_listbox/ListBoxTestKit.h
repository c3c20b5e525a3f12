// A list box placed in a shown window, with helpers to click its rows the
// way a user does (the handlers read the cursor position, so it is moved
// first) and to make pictures.
#pragma once

#include "ListBox.h"
#include "ListBoxImplQt.h"
#include "ListBoxQt.h"
#include "PngBytes.h"
#include "TableCheckBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <list>
#include <cstdint>
#include <memory>
#include <string>

inline QPoint CellCentre0(QTableWidget* table, int row)
{
    return table->visualRect(table->model()->index(row, 0)).center();
}

// A picture of one colour with a dark border, as PNG bytes.
inline QByteArray PicturePng(int edge, QColor colour)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QColor(20, 20, 20));
    painter.drawRect(0, 0, edge - 1, edge - 1);
    painter.end();
    return PngOf(image);
}

inline const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

class ListBoxTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window.reset(new QWidget);
        window->resize(360, 240);
        list = std::make_shared<AUILib::ListBox>();
        ASSERT_TRUE(list->Create(window.get()));
        table()->setGeometry(0, 0, 360, 240);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        list.reset();
        window.reset();
    }

    AUILib::ListBoxQt* table() const { return list->GetImpl()->GetWidget(); }

    void Fill(std::initializer_list<const wchar_t*> texts)
    {
        for (const wchar_t* text : texts)
            list->AddItem(text);
    }

    std::list<std::wstring> Column0() const
    {
        std::list<std::wstring> texts;
        for (int row = 0; row < list->Count(); ++row)
            texts.push_back(list->GetItem(row, 0));
        return texts;
    }

    QPoint CellCentre(int row, int column) const
    {
        return table()->visualRect(table()->model()->index(row, column)).center();
    }

    // A click as the user makes it: cursor on the point first.
    void Click(QPoint viewportPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCursor::setPos(table()->viewport()->mapToGlobal(viewportPoint));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, viewportPoint);
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Click(CellCentre(row, 0), modifiers);
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<AUILib::ListBox> list;
};

// A small seeded generator for the random runs; `salt` keeps each run's
// sequences its own, so that a seed found by one replays there unchanged.
class SeededRandom {
public:
    SeededRandom(std::uint64_t seed, std::uint64_t salt) : state_(seed * 0x9E3779B97F4A7C15ull + salt) {}
    int Below(int n)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<int>(state_ % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_;
};

// One side of a differential run: a shown 300 x 200 window with its list.
struct DifferentialSide {
    std::unique_ptr<QWidget> window;
    std::shared_ptr<AUILib::ListBox> list;
    AUILib::ListBoxQt* Table() const { return list->GetImpl()->GetWidget(); }

    DifferentialSide()
    {
        window.reset(new QWidget);
        window->resize(300, 200);
        list = std::make_shared<AUILib::ListBox>();
        list->Create(window.get());
        list->GetImpl()->Table()->setGeometry(0, 0, 300, 200);
    }
};

// A form that loads shows what the form editor drew: each fixture, built by
// the library, is set beside what Qt's own form builder makes of the same
// plain form (FormFidelity.h), with the values, items and room a user sees;
// what the library's controls cannot show is refused with its reason.
#include "AUILibObjectFactory.h"
#include "AppLook.h"
#include "BaseImpl.h"
#include "DarkLook.h"
#include "DoubleSpinEditQt.h"
#include "FormFidelity.h"
#include "FormTestSupport.h"
#include "FormVocabulary.h"
#include "SpinEditQt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

QByteArray PlainForm(const char* name)
{
    QFile file(QStringLiteral(AUILIB_FIXTURES_PLAIN "/auiresources/ui/%1.ui").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TextOf(QWidget* spin) { return spin->findChild<QLineEdit*>()->text(); }

void SetTextOf(QWidget* spin, const QString& text) { spin->findChild<QLineEdit*>()->setText(text); }

template <typename T>
T* Named(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// The library's dialog, shown as an application shows it, once its layout
// has settled (a dialog led by a scroll area is fitted on each layout pass).
void ShowSettled(VetoDialog& dialog)
{
    dialog.DoModeless();
    QWidget* window = dialog.GetWndPtr();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(!window->testAttribute(Qt::WA_PendingResizeEvent) && window->layout() &&
                !window->layout()->geometry().isEmpty());
}

} // namespace

TEST(FormFidelity, EachFormIsBuiltAsQtsOwnBuilderBuildsIt)
{
    GermanStrings strings(false);
    for (const char* name : {"fidelity_frames", "fidelity_spins", "fidelity_list", "fidelity_scroll",
                             "fidelity_table_export", "fidelity_form_cells"}) {
        SCOPED_TRACE(name);
        WarningLog log;
        const QByteArray form = PlainForm(name);
        ASSERT_FALSE(form.isEmpty());
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QStringLiteral(AUILIB_FIXTURES_PLAIN));
        ASSERT_TRUE(reference);
        VetoDialog dialog(FormPath(name));
        WindowGuard guard(dialog.GetWndPtr());
        ShowSettled(dialog);
        QWidget* window = dialog.GetWndPtr();
        const QStringList differences = FormFidelity::Differences(form, window, reference.get());
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        // As shown: never smaller than the room Qt's dialog needs.
        const QSize least = reference->minimumSizeHint().expandedTo(reference->minimumSize());
        EXPECT_GE(window->width(), least.width());
        EXPECT_GE(window->height(), least.height());
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form")), 0) << log.Text();
        EXPECT_EQ(log.Count(QStringLiteral("Empty widget item")), 0) << log.Text();
    }
}

// A frame and tool buttons are drawn as Qt draws them, with what they hold.
TEST(FormFidelity, FramesAndToolButtonsAreDrawnAsQtDrawsThem)
{
    GermanStrings strings(false);
    const QByteArray form = PlainForm("fidelity_frames");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<FusionLook> look(dark ? new DarkLook : new FusionLook(QApplication::style()->standardPalette()));
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QStringLiteral(AUILIB_FIXTURES_PLAIN));
        VetoDialog dialog(FormPath("fidelity_frames"));
        WindowGuard guard(dialog.GetWndPtr());
        QWidget* window = dialog.GetWndPtr();
        auto* frame = Named<QFrame>(window, "toolFrame");
        ASSERT_TRUE(frame);
        auto* add = Named<QToolButton>(window, "addButton");
        ASSERT_TRUE(add);
        EXPECT_TRUE(add->autoRaise());
        EXPECT_EQ(Named<QToolButton>(window, "removeButton")->toolButtonStyle(), Qt::ToolButtonTextOnly);
        auto* wanted = Named<QFrame>(reference.get(), "toolFrame");
        frame->resize(wanted->sizeHint());
        wanted->resize(wanted->sizeHint());
        frame->ensurePolished();
        // Laid out again at the size just given (the library laid the
        // dialog out once already, to price it).
        frame->layout()->invalidate();
        frame->layout()->activate();
        wanted->layout()->activate();
        const QImage drawn = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage qt = wanted->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(drawn, qt);
        // Something is drawn: the frame's picture is not one flat colour.
        EXPECT_NE(drawn.pixel(0, 0), drawn.pixel(add->geometry().center()));
    }
}

// The spin boxes show the form's values and step by its steps; the texts
// around the number stay as the user types.
TEST(FormFidelity, SpinBoxesTakeTheFormsValuesTextsAndSteps)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("fidelity_spins"));
    WindowGuard guard(dialog.GetWndPtr());
    QWidget* window = dialog.GetWndPtr();
    auto* quality = Named<AUILib::SpinEditQt>(window, "quality");
    auto* timeout = Named<AUILib::SpinEditQt>(window, "timeout");
    auto* retries = Named<AUILib::SpinEditQt>(window, "retries");
    auto* scale = Named<AUILib::DoubleSpinEditQt>(window, "scale");
    ASSERT_TRUE(quality && timeout && retries && scale);
    EXPECT_EQ(quality->GetCommittedValue(), 85);
    EXPECT_EQ(quality->GetMinimum(), 1);
    EXPECT_EQ(TextOf(quality), QStringLiteral("85 %"));
    EXPECT_EQ(TextOf(timeout), QStringLiteral("after 200 ms"));
    EXPECT_EQ(TextOf(retries), QStringLiteral("None"));
    // None of the form's values is left beside the widget (Qt keeps its
    // own "_q_" marks there).
    for (const QByteArray& name : quality->dynamicPropertyNames())
        EXPECT_TRUE(name.startsWith("_q_")) << name.constData();

    quality->stepBy(1);
    EXPECT_EQ(quality->GetCommittedValue(), 90);
    scale->stepBy(1);
    EXPECT_DOUBLE_EQ(scale->value(), 3.0);

    // Typing keeps the prefix and suffix; the special text stands for the minimum.
    const struct {
        const char* text;
        QValidator::State state;
        long long typed;
    } rows[] = {
        {"after 250 ms", QValidator::Acceptable, 250},
        {"afte 250 ms", QValidator::Invalid, 0},
        {"Never", QValidator::Acceptable, 0},
        {"after 6000 ms", QValidator::Invalid, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        QString input = QString::fromLatin1(row.text);
        int pos = input.size();
        EXPECT_EQ(timeout->validate(input, pos), row.state);
        if (row.state == QValidator::Acceptable) {
            EXPECT_EQ(timeout->GetValue(), row.typed);
            EXPECT_TRUE(input.startsWith(QLatin1String("after ")) || input == QLatin1String("Never"));
        }
    }
    dialog.DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    timeout->setFocus();
    SetTextOf(timeout, QStringLiteral("after 340 ms"));
    QTest::keyClick(timeout, Qt::Key_Return);
    EXPECT_EQ(timeout->GetCommittedValue(), 340);
    SetTextOf(timeout, QStringLiteral("Never"));
    QTest::keyClick(timeout, Qt::Key_Return);
    EXPECT_EQ(timeout->GetCommittedValue(), 0);
    EXPECT_EQ(TextOf(timeout), QStringLiteral("Never"));
    // As wide as its longest text, as Qt's spin box is.
    std::unique_ptr<QWidget> reference =
        FormFidelity::Reference(PlainForm("fidelity_spins"), QStringLiteral(AUILIB_FIXTURES_PLAIN));
    EXPECT_GE(timeout->sizeHint().width(), Named<QWidget>(reference.get(), "timeout")->sizeHint().width());
}

// A list widget's items and current row arrive in the list box, items'
// alignments as the editor writes them included.
TEST(FormFidelity, ListItemsAndTheirAlignmentsArrive)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("fidelity_list"));
    WindowGuard guard(dialog.GetWndPtr());
    auto* peers = Named<QTableWidget>(dialog.GetWndPtr(), "peers");
    ASSERT_TRUE(peers);
    ASSERT_EQ(peers->rowCount(), 3);
    EXPECT_EQ(peers->item(0, 0)->text(), QStringLiteral("Office printer"));
    EXPECT_EQ(peers->item(0, 0)->toolTip(), QStringLiteral("Shared on the second floor"));
    EXPECT_EQ(peers->item(1, 0)->textAlignment(), static_cast<int>(Qt::AlignCenter));
    EXPECT_EQ(peers->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(peers->item(2, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(peers->currentRow(), 1);
    EXPECT_TRUE(peers->property("uniformItemSizes").toBool());
    EXPECT_TRUE(peers->dynamicPropertyNames().isEmpty());
    auto* services = Named<QTableWidget>(dialog.GetWndPtr(), "services");
    ASSERT_TRUE(services && services->item(0, 1));
    EXPECT_EQ(services->item(0, 1)->textAlignment(), static_cast<int>(Qt::AlignTrailing | Qt::AlignVCenter));
    EXPECT_EQ(services->horizontalHeaderItem(0)->textAlignment(), static_cast<int>(Qt::AlignLeading | Qt::AlignVCenter));
}

// A dialog led by a scroll area is as large as all its layout holds: the
// buttons below the area are drawn below it, not over its content.
TEST(FormFidelity, ADialogLedByAScrollAreaHasRoomForAllItHolds)
{
    GermanStrings strings(false);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<FusionLook> look(dark ? new DarkLook : new FusionLook(QApplication::style()->standardPalette()));
        VetoDialog dialog(FormPath("fidelity_scroll"));
        WindowGuard guard(dialog.GetWndPtr());
        ShowSettled(dialog);
        QWidget* window = dialog.GetWndPtr();
        auto* group = Named<QGroupBox>(window, "videoGroup");
        auto* box = Named<QWidget>(window, "buttonBox");
        ASSERT_TRUE(group && box);
        // The fit ran: the window is held at one size.
        QTRY_COMPARE(window->minimumSize(), window->maximumSize());
        window->layout()->activate();
        const QRect groupRect(group->mapTo(window, QPoint()), group->size());
        const QRect boxRect(box->mapTo(window, QPoint()), box->size());
        EXPECT_FALSE(groupRect.intersects(boxRect));
        EXPECT_TRUE(window->rect().contains(boxRect));
        // The buttons draw nothing over the group: the window's picture
        // with them and without them (drawn fully transparent, the layout
        // untouched) differ, but not where the group is.
        const QImage with = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        auto* hidden = new QGraphicsOpacityEffect(box);
        hidden->setOpacity(0.0);
        box->setGraphicsEffect(hidden);
        const QImage without = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        box->setGraphicsEffect(nullptr);
        EXPECT_NE(with, without);
        EXPECT_EQ(with.copy(groupRect), without.copy(groupRect));
        window->close();
        RunDeferredDeletes();
    }
}

// Every property the forms' table admits for a class reaches the widget the
// library builds for it; one the library's widget does not take is refused.
TEST(FormFidelity, WhatTheTableAdmitsTheBuiltWidgetTakes)
{
    GermanStrings strings(false);
    int refused = 0;
    for (const auto& entry : AUILib::FormWidgetClasses()) {
        const QString& className = entry.first;
        if (className == QLatin1String("QDialog") || AUILib::FormClassBuiltByQt(className))
            continue;
        SCOPED_TRACE(className.toStdString());
        auto control = AUILib::AUILibObjectFactory::Instance()->Create(className.toStdString());
        ASSERT_TRUE(control);
        QWidget* widget = control->GetBaseImpl()->GetWndPtr();
        ASSERT_TRUE(widget);
        const QMetaObject* meta = entry.second;
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isDesignable() || !property.isWritable() ||
                widget->metaObject()->indexOfProperty(property.name()) >= 0)
                continue;
            QString value;
            if (property.isEnumType())
                value = QStringLiteral("<enum>%1::%2</enum>")
                            .arg(QLatin1String(property.enumerator().scope()), QLatin1String(property.enumerator().key(0)));
            else if (property.userType() == QMetaType::Bool)
                value = QStringLiteral("<bool>true</bool>");
            else if (property.userType() == QMetaType::Int)
                value = QStringLiteral("<number>1</number>");
            else if (property.userType() == QMetaType::QString)
                value = QStringLiteral("<string>x</string>");
            else if (property.userType() == QMetaType::QSize)
                value = QStringLiteral("<size><width>4</width><height>4</height></size>");
            else
                continue;
            const QByteArray form = QStringLiteral("<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\">"
                                                   "<widget class=\"%1\" name=\"w\"><property name=\"%2\">%3"
                                                   "</property></widget></widget></ui>")
                                        .arg(className, QLatin1String(property.name()), value)
                                        .toUtf8();
            EXPECT_FALSE(AUILib::FormVocabularyRefused(form).isNull()) << property.name();
            ++refused;
        }
        widget->deleteLater();
    }
    RunDeferredDeletes();
    // The list widget's icon mode, flow, grid and the like, a spin box's
    // number base: refused, not lost.
    EXPECT_GE(refused, 8);
    const QString why = AUILib::FormVocabularyRefused(
        "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><widget class=\"QListWidget\" name=\"l\">"
        "<property name=\"viewMode\"><enum>QListView::IconMode</enum></property></widget></widget></ui>");
    EXPECT_TRUE(why.contains(QStringLiteral("viewMode"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("does not take"))) << why.toStdString();
}

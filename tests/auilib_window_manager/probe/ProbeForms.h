// The forms the probe shows, by name, and the parts of each an application
// shows only after the window opened.
#pragma once

#include "FormBudgetShapes.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct ProbeForm {
    QByteArray text;     // empty when there is no such form
    QStringList later;   // names of the widgets shown later
    QString grown;       // the label the application gives a long text or a larger font
    int words = 0;       // the long text's words
};

// A plain form file, or a shape:
//   empty-grid            a grid with nothing in it
//   spin-nests-NxM        N nests of M spin boxes, one in another, in one
//                         grid cell; spin-nests-later-NxM the same, each
//                         nest shown later
//   wrapped-label-button  a dialog of 1900 by 1000 led by a scroll area
//   wrapped-label-combo   whose row is a wrapped label of 16,000
//                         characters beside a push button (a combo box)
//                         1500 pixels wide and as tall as the row
//   details-later         an ordinary dialog whose details section is
//                         shown later
//   wrapped-label-short   wrapped-label-button whose label holds ten
//                         characters until given 8,000 words
//   wrapped-label-pages   wrapped-label-button's row on a tab widget's
//                         second page
//   notes                 a notes dialog of 600 by 400 (a heading, a
//                         scroll area of one wrapped label, OK) whose label
//                         is given 40,000 words
inline ProbeForm FormNamed(const QString& name)
{
    ProbeForm form;
    if (name == QLatin1String("empty-grid")) {
        form.text = budget_shapes::InOneCell(QByteArray());
        return form;
    }
    const QRegularExpressionMatch nests =
        QRegularExpression(QStringLiteral("^spin-nests-(later-)?(\\d+)x(\\d+)$")).match(name);
    if (nests.hasMatch()) {
        const int count = nests.captured(2).toInt();
        const int perNest = nests.captured(3).toInt();
        if (nests.captured(1).isEmpty()) {
            form.text = budget_shapes::InOneCell(budget_shapes::SpinNests(count, perNest));
            return form;
        }
        form.text = budget_shapes::InOneCell(budget_shapes::NamedSpinNests(count, perNest, "nest"));
        for (int i = 0; i < count; ++i)
            form.later << QStringLiteral("nest%1").arg(i);
        return form;
    }
    if (name == QLatin1String("wrapped-label-button") || name == QLatin1String("wrapped-label-combo")) {
        const char* beside = name.endsWith(QLatin1String("button")) ? "QPushButton" : "QComboBox";
        form.text = budget_shapes::WrappedLabelBeside(1900, 1000, 16000,
                                                      budget_shapes::FixedWidthExpanding(beside, 1500));
        form.grown = QStringLiteral("wrapped");
        return form;
    }
    const QByteArray button = budget_shapes::FixedWidthExpanding("QPushButton", 1500);
    if (name == QLatin1String("wrapped-label-short")) {
        form.text = budget_shapes::WrappedLabelBeside(1900, 1000, 10, button);
        form.grown = QStringLiteral("wrapped");
        form.words = 8000;
        return form;
    }
    if (name == QLatin1String("wrapped-label-pages")) {
        form.text = budget_shapes::WrappedLabelOnSecondPage(1900, 1000, 16000, button);
        return form;
    }
    if (name == QLatin1String("notes")) {
        form.text = budget_shapes::NotesDialog(600, 400);
        form.grown = QStringLiteral("notes");
        form.words = 40000;
        return form;
    }
    if (name == QLatin1String("details-later")) {
        form.text = budget_shapes::DialogWithDetails();
        form.later << QStringLiteral("details");
        return form;
    }
    QFile file(name);
    if (file.open(QIODevice::ReadOnly))
        form.text = file.readAll();
    return form;
}

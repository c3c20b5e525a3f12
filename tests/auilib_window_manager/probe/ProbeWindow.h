// The window under test, built from a form either by the widget library (a
// dialog from the enciphered form, as an application loads one) or by Qt's
// own form builder, the control; gone with the object.
#pragma once

#include "AUILibConfig.h"
#include "AgnosticUIException.h"
#include "Dialog.h"
#include "FormFidelity.h"
#include "Label.h"
#include "LanguageFileDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class ProbeWindow {
public:
    ProbeWindow(const QByteArray& form, bool library) : library_(library)
    {
        if (library) {
            AUILib::SetCurrentLanguage(L"en-US", true);
            AUILib::SetWorkingDirPath(folder_.Path());
            if (!folder_.WriteEnciphered(QStringLiteral("probe.ui.kw"), form)) {
                failure_ = QStringLiteral("the form could not be written");
                return;
            }
            try {
                dialog_ = std::make_unique<AUILib::Dialog>(folder_.PathOf(QStringLiteral("probe.ui.kw")));
                window_ = dialog_->GetWndPtr();
            } catch (const AUILib::AgnosticUIException&) {
                failure_ = QStringLiteral("the library refused the form");
            }
        } else {
            window_ = FormFidelity::Reference(form, QString::fromStdWString(folder_.Path())).release();
            if (!window_)
                failure_ = QStringLiteral("Qt's form builder refused the form");
        }
    }
    ~ProbeWindow()
    {
        // The library's dialog deletes its window when closed; here it is
        // deleted before the dialog that built it, as the application object
        // outlives neither.
        delete window_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    QWidget* Window() const { return window_; }
    QString Failure() const { return failure_; }

    void Show()
    {
        if (library_)
            dialog_->DoModeless();
        else
            window_->show();
    }

    // Shows or hides the widget named name as an application does: through
    // its control of the library, or Qt's own call in the control build.
    // False when the form has no such widget.
    bool ShowPart(const QString& name, bool show)
    {
        if (library_) {
            const std::shared_ptr<AUILib::BaseGUIObject> control = dialog_->GetElementByName(name.toStdWString());
            if (!control)
                return false;
            control->Show(show, true);
            return true;
        }
        QWidget* part = window_->findChild<QWidget*>(name);
        if (!part)
            return false;
        part->setVisible(show);
        return true;
    }

    // The application's text, or its font of points, for the label named
    // name: through its control, or Qt's own call in the control build.
    // False when the form has no such label.
    bool SetText(const QString& name, const QString& text)
    {
        if (library_) {
            auto* label = dialog_->GetControlPtr<AUILib::Label*>(name.toStdWString());
            if (label)
                label->SetText(text.toStdWString());
            return label != nullptr;
        }
        auto* label = window_->findChild<QLabel*>(name);
        if (label)
            label->setText(text);
        return label != nullptr;
    }
    bool SetPoints(const QString& name, int points)
    {
        if (library_) {
            auto* label = dialog_->GetControlPtr<AUILib::Label*>(name.toStdWString());
            if (!label)
                return false;
            AUILib::FontData font;
            font.pointSize = points;
            label->SetFont(font);
            return true;
        }
        auto* label = window_->findChild<QLabel*>(name);
        if (!label)
            return false;
        QFont font = label->font();
        font.setPointSize(points);
        label->setFont(font);
        return true;
    }

    // The application's resize of the window, where it stands.
    void Resize(const QSize& size)
    {
        if (library_)
            dialog_->MoveWindow(window_->x(), window_->y(), size.width(), size.height(), true);
        else
            window_->resize(size);
    }

private:
    bool library_;
    LanguageFileDir folder_;
    std::unique_ptr<AUILib::Dialog> dialog_;
    QPointer<QWidget> window_;
    QString failure_;
};

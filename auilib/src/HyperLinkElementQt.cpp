#include "HyperLinkElementQt.h"

#include "FormResources.h"
#include "HyperLinkElement.h"
#include "WideQt.h"

#include <QDesktopServices>
#include <QEvent>
#include <QPointer>
#include <QUrl>

namespace AUILib {

bool HyperLinkElementQt::mouseOver_ = false;

void HyperLinkElementQt::SetLinkMarkup(RGBColor colour, bool underline) { SetMarkup(colour, underline, true); }

void HyperLinkElementQt::SetMarkup(RGBColor colour, bool underline, bool takeFormText)
{
    HyperLinkElement* link = GetOwner();
    if (!link)
        return;
    QString url = ToQString(link->GetURL());
    // Where a click hands the target to the desktop's opener, only a web
    // address or a resource of the program is made a link.
    if (openExternalLinks() && !url.isEmpty() && !OpenableLink(url))
        underline = false;
    if (url.isEmpty())
        url = QStringLiteral(" ");
    // A link from a form keeps the form's text until it is given one. The
    // markup set here is no form's text: the form's is the one it replaced.
    if (text() != markup_)
        formText_ = text();
    if (link->GetText().empty() && takeFormText)
        link->SetText(ToWide(formText_));
    const QString linkText = link->GetText().empty() ? formText_ : ToQString(link->GetText());
    const QString colourName = QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char(' '));
    QString markup;
    if (underline) {
        markup = QStringLiteral("<a href=\"") + url + QStringLiteral("\" style=\"color: ") + colourName +
                 QStringLiteral(";\">") + linkText + QStringLiteral("</a>");
    } else {
        markup = QStringLiteral("<font color = \"") + colourName + QStringLiteral("\">") + linkText +
                 QStringLiteral("< / font>");
    }
    markup_ = markup;
    setText(markup);
}

void HyperLinkElementQt::SetRestingMarkup()
{
    HyperLinkElement* link = GetOwner();
    if (!link)
        return;
    SetLinkMarkup(link->GetVisited() ? link->GetVisitedColor() : link->GetLinkColor(), link->GetUnderline());
}

bool HyperLinkElementQt::event(QEvent* e)
{
    HyperLinkElement* link = GetOwner();
    if (!link)
        return QLabel::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        link->SetVisited(true);
        break;
    case QEvent::Enter:
        SetLinkMarkup(link->GetHoverColor(), true);
        mouseOver_ = true;
        break;
    case QEvent::Leave:
        SetRestingMarkup();
        mouseOver_ = false;
        break;
    case QEvent::Paint:
        if (dirty_) {
            // The flag belongs to the whole process: the mouse may be over
            // another link.
            if (mouseOver_)
                SetLinkMarkup(link->GetHoverColor(), true);
            else
                SetRestingMarkup();
            dirty_ = false;
        }
        break;
    case QEvent::Polish:
        // The markup the show sets, set before the first size is asked of
        // the label (the control takes the form's text only at the show):
        // the show then finds it in place. Set only at the show, it had the
        // label's text laid out again at every width the dialog's layout
        // tries, after the dialog was laid out and priced with the form's
        // text.
        SetMarkup(link->GetLinkColor(), link->GetUnderline(), false);
        break;
    case QEvent::Show:
        SetLinkMarkup(link->GetLinkColor(), link->GetUnderline());
        break;
    case QEvent::Shortcut:
        if (openExternalLinks()) {
            const QString url = ToQString(link->GetURL());
            if (OpenableLink(url))
                QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
        } else {
            // A handler may close the window and take this widget with it.
            QPointer<HyperLinkElementQt> self(this);
            link->OnClick.Emit();
            if (!self)
                return true;
        }
        break;
    default:
        break;
    }
    return QLabel::event(e);
}

} // namespace AUILib

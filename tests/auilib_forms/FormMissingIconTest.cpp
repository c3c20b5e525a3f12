// A tool button whose icon names a picture the program does not have is left
// as Qt's own builder leaves it: Qt's SVG engine gives a null icon for an SVG
// picture it cannot read, so the button shows its text; Qt's picture engine
// gives an empty icon that is not null, so the button keeps an icon's room.
// Each name is dropped with its log line, and nothing outside the program's
// resources is read.
#include "FormFidelity.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

// A line edit with a tool button "..." beside it, as a dialog asking for a
// folder has one.
QByteArray FolderRow(const QByteArray& iconset)
{
    return "<ui version=\"4.0\"><class>d</class><widget class=\"QDialog\" name=\"d\"><layout class=\"QHBoxLayout\" "
           "name=\"row\"><item><widget class=\"QLineEdit\" name=\"path\"/></item><item><widget class=\"QToolButton\" "
           "name=\"choose\"><property name=\"text\"><string>...</string></property><property name=\"icon\">" +
           iconset + "</property></widget></item></layout></widget></ui>";
}

TEST(FormMissingIcon, AToolButtonWithAMissingPictureIsShownAsQtBuildsIt)
{
    const struct {
        const char* what;
        QByteArray iconset;
        const char* missing;   // the name logged as dropped
        bool null;             // Qt's icon
    } cases[] = {
        {"an SVG picture, as the editor writes it",
         "<iconset><normaloff>:/icons/folder-open.svg</normaloff>:/icons/folder-open.svg</iconset>",
         ":/icons/folder-open.svg", true},
        {"an SVG picture as the icon's own text", "<iconset>:/icons/folder-open.SVG</iconset>",
         ":/icons/folder-open.SVG", true},
        {"SVG pictures in two states", "<iconset><normalon>:/icons/on.svgz</normalon><normaloff>:/icons/off.svg"
                                       "</normaloff></iconset>",
         ":/icons/off.svg", true},
        {"an SVG picture beside a theme Qt does not have",
         "<iconset theme=\"no-such-icon-anywhere\"><normaloff>:/icons/folder-open.svg</normaloff></iconset>",
         ":/icons/folder-open.svg", true},
        {"a PNG picture", "<iconset><normaloff>:/icons/folder-open.png</normaloff>:/icons/folder-open.png</iconset>",
         ":/icons/folder-open.png", false},
        // The first picture Qt adds picks the engine: the normal state's.
        {"a PNG picture before an SVG one",
         "<iconset><normalon>:/icons/on.svg</normalon><normaloff>:/icons/off.png</normaloff></iconset>",
         ":/icons/off.png", false},
    };
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray form = FolderRow(c.iconset);
        ASSERT_TRUE(dir.WriteEnciphered("folder.ui.kw", form));
        {
            WarningLog log;
            VetoDialog dialog(dir.PathOf("folder.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            QWidget* window = dialog.GetWndPtr();
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: form picture dropped: \"%1\"").arg(c.missing)), 1)
                << log.Text();
            const std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QString());
            ASSERT_TRUE(reference);
            for (QWidget* built : {window, reference.get()}) {
                built->resize(400, 60);
                built->show();
            }
            QApplication::processEvents();
            auto* shown = window->findChild<QToolButton*>(QStringLiteral("choose"));
            auto* wanted = reference->findChild<QToolButton*>(QStringLiteral("choose"));
            ASSERT_TRUE(shown && wanted);
            EXPECT_EQ(wanted->icon().isNull(), c.null);
            EXPECT_EQ(shown->icon().isNull(), c.null);
            EXPECT_EQ(shown->text(), QStringLiteral("..."));
            EXPECT_EQ(shown->sizeHint(), wanted->sizeHint());
            EXPECT_EQ(shown->width(), wanted->width());
            EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("path"))->width(),
                      reference->findChild<QLineEdit*>(QStringLiteral("path"))->width());
        }
        RunDeferredDeletes();
    }
}

} // namespace

// The form editor writes every theme icon with "." for its picture, in a
// state and as the icon's own text. Qt's builder reads that "." as the
// working folder, and then looks for pictures named after the folder beside
// it: the "." goes as an empty name goes, without a log line, the theme
// stays, and nothing there is read. Any other name beside a theme is
// checked as before.
#include "AgnosticUIException.h"
#include "FormFidelity.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "FormResources.h"
#include "FormTestSupport.h"
#include "IconThemeFixture.h"
#include "LanguageFileDir.h"
#include "TempFolder.h"
#include "WatchedFifo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QToolButton>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

const char* const kOwn = ":/qt-project.org/styles/commonstyle/images/file-16.png";
const char* const kNoPicture = ":/auilib/forms/no-picture";

// A dialog as the form editor writes it, with the given buttons.
QByteArray DesignerDialog(const QByteArray& buttons)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Dialog</class>\n"
           " <widget class=\"QDialog\" name=\"Dialog\">\n  <property name=\"windowTitle\">\n"
           "   <string>Dialog</string>\n  </property>\n  <layout class=\"QHBoxLayout\" name=\"horizontalLayout\">\n" +
           buttons + "  </layout>\n </widget>\n <resources/>\n <connections/>\n</ui>\n";
}

QByteArray Button(const QByteArray& widgetClass, const QByteArray& name, const QByteArray& icon)
{
    return "   <item>\n    <widget class=\"" + widgetClass + "\" name=\"" + name +
           "\">\n     <property name=\"text\">\n      <string>...</string>\n     </property>\n"
           "     <property name=\"icon\">\n      " + icon + "\n     </property>\n    </widget>\n   </item>\n";
}

// A theme icon as the editor writes it: "." in its state and after it.
QByteArray EditorsThemeIcon(const QByteArray& theme)
{
    return "<iconset theme=\"" + theme + "\">\n       <normaloff>.</normaloff>.</iconset>";
}

// The one icon of a form: its theme, each state with its name, and its own
// text, as "theme|state=name ...|text".
std::string IconOf(const QByteArray& form)
{
    QXmlStreamReader reader(form);
    QString theme, states, own;
    int depth = 0;   // within the icon: 1 for its own text
    QString state;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth > 0) {
                state = reader.name().toString();
                ++depth;
            } else if (reader.name() == QLatin1String("iconset")) {
                theme = reader.attributes().value(QLatin1String("theme")).toString();
                depth = 1;
            }
        } else if (token == QXmlStreamReader::Characters && depth == 1) {
            own += reader.text();
        } else if (token == QXmlStreamReader::Characters && depth == 2) {
            states += (states.isEmpty() ? QString() : QStringLiteral(" ")) + state + QLatin1Char('=') +
                      reader.text();
        } else if (token == QXmlStreamReader::EndElement && depth > 0) {
            --depth;
        }
    }
    return (theme + QLatin1Char('|') + states + QLatin1Char('|') + own.trimmed()).toStdString();
}

// The form editor's theme icons load with their theme: the icon of the
// theme where the theme has it, else the empty icon Qt makes, as wide as
// Qt's own builder makes it. Nothing named after the working folder is
// opened, beside it or inside it, while the dialog is built, shown and
// painted, and nothing is logged.
TEST(FormThemeIcon, TheEditorsThemeIconsLoadWithTheirThemeAndReadNothingOfTheWorkingFolder)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const IconThemeFixture theme("editor", "list-add");
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("list-add")));
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("no-such-icon-anywhere")));

    // Where Qt looks for "." and "./": beside the working folder and in it.
    TempFolder folder;
    const QString working = QString::fromStdString(folder.Path("work"));
    ASSERT_TRUE(QDir().mkpath(working));
    std::vector<std::unique_ptr<WatchedFifo>> beside, inside;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        beside.push_back(std::make_unique<WatchedFifo>(working + QLatin1Char('.') + QString::fromLatin1(format)));
        inside.push_back(std::make_unique<WatchedFifo>(working + QStringLiteral("/.") + QString::fromLatin1(format)));
        ASSERT_TRUE(beside.back()->Made() && inside.back()->Made()) << format.constData();
    }
    auto anyRead = [](const std::vector<std::unique_ptr<WatchedFifo>>& fifos) {
        for (const auto& fifo : fifos) {
            if (fifo->Read())
                return true;
        }
        return false;
    };
    struct CurrentFolderKept {
        QString previous = QDir::currentPath();
        ~CurrentFolderKept() { QDir::setCurrent(previous); }
    } folderKept;
    ASSERT_TRUE(QDir::setCurrent(working));

    const QByteArray form = DesignerDialog(
        Button("QToolButton", "add", EditorsThemeIcon("list-add")) +
        Button("QPushButton", "missing", EditorsThemeIcon("no-such-icon-anywhere")) +
        Button("QPushButton", "slash",
               "<iconset theme=\"no-such-icon-anywhere\"><normaloff>./</normaloff><disabledon>./</disabledon>./"
               "</iconset>"));
    ASSERT_TRUE(dir.WriteEnciphered("theme.ui.kw", form));
    {
        WarningLog log;
        VetoDialog dialog(dir.PathOf("theme.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        QWidget* window = dialog.GetWndPtr();
        ASSERT_TRUE(window);
        auto* add = window->findChild<QToolButton*>(QStringLiteral("add"));
        ASSERT_TRUE(add);
        EXPECT_EQ(add->icon().name(), QStringLiteral("list-add"));
        EXPECT_FALSE(add->icon().availableSizes().isEmpty());
        dialog.DoModeless();
        QApplication::processEvents();
        EXPECT_FALSE(window->grab().isNull());
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form")), 0) << log.Text();
        EXPECT_FALSE(anyRead(beside));
        EXPECT_FALSE(anyRead(inside));

        // Qt's own builder, given the same form, reads there for the themes
        // it lacks: the FIFOs stand where it looks.
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, working);
        ASSERT_TRUE(reference);
        for (const char* name : {"missing", "slash"}) {
            SCOPED_TRACE(name);
            auto* shown = window->findChild<QPushButton*>(QLatin1String(name));
            auto* wanted = reference->findChild<QPushButton*>(QLatin1String(name));
            ASSERT_TRUE(shown && wanted);
            EXPECT_FALSE(shown->icon().isNull());
            EXPECT_TRUE(shown->icon().availableSizes().isEmpty());
            EXPECT_EQ(shown->sizeHint(), wanted->sizeHint());
        }
        EXPECT_TRUE(anyRead(beside));
        EXPECT_TRUE(anyRead(inside));
    }
    RunDeferredDeletes();
}

// The editor's "." in every spelling that names the working folder to the
// builder, in every state of an icon and as its own text: the form passes
// the checks, and the "." goes, unlisted for the log, the theme kept, an
// icon left with no picture given the state that names nothing within the
// resources. Any other name is checked as before: one that names a file is
// refused, and so is a picture (not an icon) of ".".
TEST(FormThemeIcon, TheEditorsDotGoesInEverySpellingAndStateWhileFileNamesAreRefused)
{
    const QByteArray spellings[] = {
        ".",       " . ",   "\n        .\n       ", "&#46;", "<![CDATA[.]]>", ".<!-- a note -->",
        "./",      ".//",   "./.",                 "././",  "a/..",          "a/b/../../",
    };
    const char* const states[] = {"normaloff",  "normalon", "disabledoff", "disabledon",
                                  "activeoff",  "activeon", "selectedoff", "selectedon"};
    const std::string emptied = std::string("list-add|normaloff=") + kNoPicture + "|";
    auto icon = [](const QByteArray& iconset) { return DesignerDialog(Button("QPushButton", "b", iconset)); };
    for (const QByteArray& dot : spellings) {
        SCOPED_TRACE(dot.constData());
        struct Place {
            std::string where;
            QByteArray iconset;
            std::string kept;   // IconOf the form as built
        };
        std::vector<Place> places;
        for (const char* state : states) {
            places.push_back({state,
                              "<iconset theme=\"list-add\"><" + QByteArray(state) + ">" + dot + "</" + state + ">" +
                                  dot + "</iconset>",
                              emptied});
        }
        places.push_back({"the icon's own text", "<iconset theme=\"list-add\">" + dot + "</iconset>", emptied});
        places.push_back({"a state beside the program's picture",
                          "<iconset theme=\"list-add\"><normaloff>" + dot + "</normaloff><activeon>" + kOwn +
                              "</activeon>" + dot + "</iconset>",
                          std::string("list-add|activeon=") + kOwn + "|"});
        places.push_back({"an icon without a theme",
                          "<iconset><selectedon>" + dot + "</selectedon>" + dot + "</iconset>",
                          std::string("|normaloff=") + kNoPicture + "|"});
        for (const Place& place : places) {
            SCOPED_TRACE(place.where);
            QString why;
            const QByteArray checked = AUILib::CheckedForm(icon(place.iconset), &why);
            ASSERT_FALSE(checked.isEmpty()) << why.toStdString();
            QStringList dropped;
            const QByteArray built = AUILib::DropMissingPictures(checked, &dropped);
            EXPECT_TRUE(dropped.isEmpty()) << dropped.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(IconOf(built), place.kept);
        }
    }

    const struct {
        const char* what;
        QByteArray iconset;
        const char* name;   // refused as a picture of this name
    } refused[] = {
        {"a file beside a theme", "<iconset theme=\"list-add\"><normaloff>add.png</normaloff>add.png</iconset>",
         "add.png"},
        {"the file's name as the icon's own text",
         "<iconset theme=\"list-add\"><normaloff>.</normaloff>add.png</iconset>", "add.png"},
        {"the folder above", "<iconset theme=\"list-add\"><normaloff>..</normaloff>.</iconset>", ".."},
        {"a file in the working folder", "<iconset theme=\"list-add\"><activeoff>./x.png</activeoff>.</iconset>",
         "./x.png"},
        {"three dots", "<iconset theme=\"list-add\"><normalon>...</normalon>.</iconset>", "..."},
        {"the root", "<iconset theme=\"list-add\"><normaloff>/.</normaloff>.</iconset>", "/."},
        {"a dot that climbs", "<iconset theme=\"list-add\"><normaloff>a/../..</normaloff>.</iconset>", "a/../.."},
    };
    GermanStrings strings(false);
    LanguageFileDir dir;
    auto expectRefused = [&](const QByteArray& form, const char* name) {
        const QString reason = QStringLiteral("a picture \"%1\", not one of the program's resources").arg(name);
        QString why;
        EXPECT_TRUE(AUILib::CheckedForm(form, &why).isEmpty());
        EXPECT_EQ(why.toStdString(), reason.toStdString());
        EXPECT_EQ(AUILib::FormResourceRefused(AUILib::ReadFormAsBuilt(form, nullptr)).toStdString(),
                  reason.toStdString());
        ASSERT_TRUE(dir.WriteEnciphered("refused.ui.kw", form));
        WarningLog log;
        EXPECT_THROW(VetoDialog dialog(dir.PathOf("refused.ui.kw")), AUILib::AgnosticUIException);
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: ") + reason), 1) << log.Text();
        RunDeferredDeletes();
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        expectRefused(icon(c.iconset), c.name);
    }
    SCOPED_TRACE("a picture of \".\"");
    expectRefused(DesignerDialog("   <item>\n    <widget class=\"QLabel\" name=\"leaf\">\n     <property "
                                 "name=\"pixmap\">\n      <pixmap>.</pixmap>\n     </property>\n    </widget>\n"
                                 "   </item>\n"),
                  ".");
}

} // namespace

// Standard buttons of a library button box: sheets registered by translated
// text (by Qt's text for the buttons the library has none for), sizes
// recorded at the first activation, the readdressed sheets.
#include "ButtonTestKit.h"

#include "AUILibConfig.h"
#include "ButtonBoxQt.h"
#include "LanguageFileDir.h"
#include "Translator.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

namespace {

using AUILib::Button;
using AUILib::ButtonBoxQt;

// The rounded sheet with a 9 px radius, as the editor writes it, readdressed
// to the button of text and opened by the size declarations.
QString RoundedIn(const QString& selector, const QString& sizes)
{
    return selector + QStringLiteral(" {") + sizes +
           QStringLiteral(" color: #000000; background-color: #e5e5e5; border: 1px solid; border-radius: 9px; "
                          "border-color: #afafaf; } ") +
           selector +
           QStringLiteral(":focus { outline: none; background-color: #e5e5e5; border-color: #afafaf; } ") + selector +
           QStringLiteral(":disabled { color: #c3c3c3; background-color: #ececec; border-color: #d6d6d6; } ") +
           selector + QStringLiteral(":hover { background-color: #e5e5e5; border-color: #afafaf; } ") + selector +
           QStringLiteral(":pressed { background-color: #e5e5e5; } ");
}

// Sends WindowActivate synchronously, so the box has handled it before the next assertion runs.
// The tests treat this first activation as the moment the box records its buttons' sizes and
// passes the registered sheets on to the buttons.
void Activate(QWidget* box)
{
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(box, &activate);
}

// A box with the given standard buttons wrapped as form loading wraps them,
// each laid out at the given size.
struct Box {
    // The orientation is set before the standard buttons are created, so they are laid out in the
    // final orientation. The vertical test expects different size declarations from the horizontal
    // ones.
    explicit Box(QDialogButtonBox::StandardButtons buttons, QSize size = QSize(80, 24),
                 Qt::Orientation orientation = Qt::Horizontal)
    {
        widget.setOrientation(orientation);
        widget.setStandardButtons(buttons);
        // The qobject_cast result is used without a check because every button a QDialogButtonBox
        // makes for a standard button is a QPushButton. Setting the geometry directly gives every
        // button the same known size, and the recorded-size assertions compare against it.
        for (QAbstractButton* b : widget.buttons()) {
            auto* push = qobject_cast<QPushButton*>(b);
            push->setGeometry(0, 0, size.width(), size.height());
            wrapped.push_back(std::make_shared<Button>(push));
        }
    }
    // Searches linearly, comparing widgets by identity. It returns null when the box has no such
    // standard button, and the test of the other buttons asserts against that null.
    std::shared_ptr<Button> Of(QDialogButtonBox::StandardButton which)
    {
        for (const auto& b : wrapped) {
            if (WidgetOf(*b) == widget.button(which))
                return b;
        }
        return nullptr;
    }

    ButtonBoxQt widget;
    // The Button wrappers are held here, so they live exactly as long as the Box that created
    // them.
    std::vector<std::shared_ptr<Button>> wrapped;
};

class ButtonBoxSheet : public ::testing::Test {
protected:
    // The strings table is reset before and after each test so that a table one test loads cannot
    // change the texts that another test matches. TearDown also switches back to en-US for the
    // same reason.
    void SetUp() override { AUILib::Translator::GetInstance().ResetStringsTable(); }
    void TearDown() override
    {
        AUILib::SetCurrentLanguage(L"en-US", true);
        AUILib::Translator::GetInstance().ResetStringsTable();
    }
};

TEST_F(ButtonBoxSheet, RegisteredByTextStyledOnlyOnceActivated)
{
    Box box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto ok = box.Of(QDialogButtonBox::Ok);
    ASSERT_EQ(WidgetOf(*ok)->text(), QStringLiteral("OK"));
    // With the box present, setting the style registers the sheet with the box under the button's
    // text "OK". The sheet is not placed on the button itself, as the next checks show.
    ok->SetStyle(Button::Rounded);
    const QString applied = ImplOf(*ok).GetAppliedStyleSheet();
    EXPECT_EQ(box.widget.GetRegisteredSheet(QDialogButtonBox::Ok), applied);
    EXPECT_TRUE(applied.contains(QStringLiteral("border-radius: 9px;")));
    // Never activated: nothing on the buttons yet.
    EXPECT_TRUE(WidgetOf(*ok)->styleSheet().isEmpty());
    EXPECT_FALSE(box.widget.IsSized());

    // A mnemonic marker matches no standard text: the sheet is dropped.
    auto cancel = box.Of(QDialogButtonBox::Cancel);
    // "&Cancel" differs from the known Cancel text, so no sheet is registered for it. The wrapper
    // still keeps its own applied transparent sheet.
    WidgetOf(*cancel)->setText(QStringLiteral("&Cancel"));
    cancel->SetStyle(Button::Flat);
    EXPECT_TRUE(box.widget.GetRegisteredSheet(QDialogButtonBox::Cancel).isEmpty());
    EXPECT_EQ(ImplOf(*cancel).GetAppliedStyleSheet(), ImplOf(*cancel).Sheets().transparent);

    // A second box repeats the mnemonic case with OK, which shows that dropping the sheet does not
    // depend on which button it is.
    Box marked(QDialogButtonBox::Ok);
    auto markedOk = marked.Of(QDialogButtonBox::Ok);
    WidgetOf(*markedOk)->setText(QStringLiteral("&OK"));
    markedOk->SetStyle(Button::Flat);
    EXPECT_TRUE(marked.widget.GetRegisteredSheet(QDialogButtonBox::Ok).isEmpty());

    Activate(&box.widget);
    EXPECT_TRUE(box.widget.IsSized());
    // The recorded sizes are the 80x24 geometry that the Box constructor gave both buttons.
    EXPECT_EQ(box.widget.GetRecordedSize(QDialogButtonBox::Ok), QSize(80, 24));
    EXPECT_EQ(box.widget.GetRecordedSize(QDialogButtonBox::Cancel), QSize(80, 24));
    // Worked numbers for a horizontal box: width 80 minus 14 gives min-width 66, height 24 minus
    // 12 gives min-height 12, and a 2 px top margin is added.
    EXPECT_EQ(WidgetOf(*ok)->styleSheet(),
              RoundedIn(QStringLiteral("QDialogButtonBox [text='OK']"),
                        QStringLiteral("min-width:66px;min-height:12px;margin-top:2px;")));
    // Cancel registered nothing, so activation leaves its sheet empty.
    EXPECT_TRUE(WidgetOf(*cancel)->styleSheet().isEmpty());
}

TEST_F(ButtonBoxSheet, PreparedSheetsAreReaddressedWithoutSizes)
{
    Box box(QDialogButtonBox::Cancel);
    auto cancel = box.Of(QDialogButtonBox::Cancel);
    cancel->SetStyle(Button::Flat);
    Activate(&box.widget);
    // A prepared sheet is expected with its colons decoded and with every "QPushButton" replaced
    // by the text selector. No size declarations are inserted into it.
    QString expected = AUILib::DecodeSheetColons(ImplOf(*cancel).Sheets().transparent);
    expected.replace(QStringLiteral("QPushButton"), QStringLiteral("QDialogButtonBox [text='Cancel']"));
    EXPECT_EQ(WidgetOf(*cancel)->styleSheet(), expected);

    // Colons encoded in the registered sheet reach the button decoded.
    cancel->SetStyle(Button::Default);
    // Applying a prepared sheet directly also registers it. The registered copy keeps the escaped
    // colons, and only the copy set on the button is decoded.
    ImplOf(*cancel).ApplyStyleSheet(ImplOf(*cancel).Sheets().standard);
    EXPECT_TRUE(box.widget.GetRegisteredSheet(QDialogButtonBox::Cancel).contains(QStringLiteral("\\u3A")));
    EXPECT_FALSE(WidgetOf(*cancel)->styleSheet().contains(QStringLiteral("\\u3A")));
    EXPECT_TRUE(WidgetOf(*cancel)->styleSheet().contains(QStringLiteral("stop:0 #5ca5ff")));
}

TEST_F(ButtonBoxSheet, VerticalBoxAndReregistrationKeepTheRecordedSize)
{
    // Vertical box at 90x30. The next expectation shows how orientation changes the size
    // declarations.
    Box box(QDialogButtonBox::Ok, QSize(90, 30), Qt::Vertical);
    auto ok = box.Of(QDialogButtonBox::Ok);
    ok->SetStyle(Button::Rounded);
    Activate(&box.widget);
    const QString selector = QStringLiteral("QDialogButtonBox [text='OK']");
    // Worked numbers for a vertical box: width 90 minus 14 gives 76 and height 30 minus 14 gives
    // 16, with no margin-top declaration.
    EXPECT_EQ(WidgetOf(*ok)->styleSheet(), RoundedIn(selector, QStringLiteral("min-width:76px;min-height:16px;")));

    // Registered again once sized: set at once, with the size first recorded.
    WidgetOf(*ok)->setGeometry(0, 0, 200, 50);
    // The 200x50 geometry is set first on purpose. The sheet that is set again still carries 76
    // and 16, so the box reuses its recorded size and does not measure anew.
    ok->SetRoundedButtonCornerRadius(4);
    EXPECT_EQ(WidgetOf(*ok)->styleSheet(),
              RoundedIn(selector, QStringLiteral("min-width:76px;min-height:16px;"))
                  .replace(QStringLiteral("border-radius: 9px;"), QStringLiteral("border-radius: 4px;")));
    // A second activation measures nothing.
    Activate(&box.widget);
    // The recorded size stays at 90x30 even though the button is now 200x50.
    EXPECT_EQ(box.widget.GetRecordedSize(QDialogButtonBox::Ok), QSize(90, 30));

    // Empty texts or sheets register nothing but still refresh a sized box.
    WidgetOf(*ok)->setStyleSheet(QString());
    // Neither a call with empty text nor one with an empty sheet replaces the registered rounded
    // sheet with radius 4. Either call refreshes the sized box, which puts that sheet back on the
    // button.
    box.widget.SetButtonStyleSheet(QString(), QStringLiteral("QPushButton{color:red;}"));
    box.widget.SetButtonStyleSheet(QStringLiteral("OK"), QString());
    EXPECT_TRUE(WidgetOf(*ok)->styleSheet().contains(QStringLiteral("border-radius: 4px;")));
}

TEST_F(ButtonBoxSheet, TwoBoxesKeepTheirOwnSizes)
{
    Box small(QDialogButtonBox::Ok, QSize(80, 24));
    Box large(QDialogButtonBox::Ok, QSize(120, 40));
    small.Of(QDialogButtonBox::Ok)->SetStyle(Button::Rounded);
    large.Of(QDialogButtonBox::Ok)->SetStyle(Button::Rounded);
    Activate(&small.widget);
    Activate(&large.widget);
    // Registering again after both boxes were activated must use only the small box's own recorded
    // size. Worked numbers: 80x24 gives 66 and 12, and 120x40 gives 106 and 28.
    small.Of(QDialogButtonBox::Ok)->SetRoundedButtonCornerRadius(9);
    EXPECT_TRUE(WidgetOf(*small.Of(QDialogButtonBox::Ok))
                    ->styleSheet()
                    .contains(QStringLiteral("{min-width:66px;min-height:12px;margin-top:2px;")));
    EXPECT_TRUE(WidgetOf(*large.Of(QDialogButtonBox::Ok))
                    ->styleSheet()
                    .contains(QStringLiteral("{min-width:106px;min-height:28px;margin-top:2px;")));
}

// Beyond the eight buttons the library names, every standard button Qt
// offers is known by the text Qt gave it: its sheet is registered, and set
// readdressed at the button's recorded size once the box is activated.
TEST_F(ButtonBoxSheet, EveryOtherStandardButtonTakesItsSheetUnderQtsText)
{
    // Ten standard buttons, all combined into one box so their texts can be checked against one
    // another.
    const QDialogButtonBox::StandardButton others[] = {
        QDialogButtonBox::Save,    QDialogButtonBox::SaveAll, QDialogButtonBox::Open,
        QDialogButtonBox::YesToAll, QDialogButtonBox::NoToAll, QDialogButtonBox::Close,
        QDialogButtonBox::Discard, QDialogButtonBox::Help,    QDialogButtonBox::Apply,
        QDialogButtonBox::RestoreDefaults,
    };
    QDialogButtonBox::StandardButtons all;
    for (const auto which : others)
        all |= which;
    Box box(all);
    for (const auto which : others) {
        auto button = box.Of(which);
        ASSERT_TRUE(button);
        SCOPED_TRACE(WidgetOf(*button)->text().toStdString());
        EXPECT_FALSE(WidgetOf(*button)->text().isEmpty());
        button->SetStyle(Button::Rounded);
        EXPECT_EQ(box.widget.GetRegisteredSheet(which), ImplOf(*button).GetAppliedStyleSheet());
        // Before activation the sheet is only registered, never set on the widget.
        EXPECT_TRUE(WidgetOf(*button)->styleSheet().isEmpty());
    }
    Activate(&box.widget);
    for (const auto which : others) {
        QPushButton* widget = box.widget.button(which);
        SCOPED_TRACE(widget->text().toStdString());
        EXPECT_EQ(box.widget.GetRecordedSize(which), QSize(80, 24));
        // The selector is built from the text Qt gave the widget, so each button's sheet is
        // addressed by Qt's own text.
        EXPECT_EQ(widget->styleSheet(),
                  RoundedIn(QStringLiteral("QDialogButtonBox [text='") + widget->text() + QStringLiteral("']"),
                            QStringLiteral("min-width:66px;min-height:12px;margin-top:2px;")));
    }

    // A text another button of the box carries styles that button only.
    Box pair(QDialogButtonBox::Close | QDialogButtonBox::Apply);
    // Only Close is styled. Apply's entry stays empty, which shows that a registration applies
    // only to the button carrying that text.
    pair.Of(QDialogButtonBox::Close)->SetStyle(Button::Flat);
    EXPECT_FALSE(pair.widget.GetRegisteredSheet(QDialogButtonBox::Close).isEmpty());
    EXPECT_TRUE(pair.widget.GetRegisteredSheet(QDialogButtonBox::Apply).isEmpty());
}

TEST_F(ButtonBoxSheet, PlainButtonBoxTakesNothing)
{
    // This is a plain QDialogButtonBox rather than a ButtonBoxQt. Neither a style nor a background
    // colour produces any sheet on it.
    QDialogButtonBox plain(QDialogButtonBox::Ok);
    Button ok(plain.button(QDialogButtonBox::Ok));
    ok.SetStyle(Button::Flat);
    ok.SetBackgroundColor(0xFF102030u, true);
    EXPECT_TRUE(ImplOf(ok).GetAppliedStyleSheet().isEmpty());
    EXPECT_TRUE(WidgetOf(ok)->styleSheet().isEmpty());
}

TEST_F(ButtonBoxSheet, TranslatedTextsMatch)
{
    // The library's German table names Cancel "Abbrechen".
    AUILib::SetCurrentLanguage(L"de-DE", true);
    // The enciphered fixtures directory is used with a trailing slash appended before conversion
    // to a wide string.
    AUILib::SetWorkingDirPath(QString(AUILIB_FIXTURES_ENCIPHERED "/").toStdWString());
    AUILib::Translator::GetInstance().LoadStrings(L"main");
    Box box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto cancel = box.Of(QDialogButtonBox::Cancel);
    WidgetOf(*cancel)->setText(QStringLiteral("Abbrechen"));
    cancel->SetStyle(Button::HoverBorder);
    // The German Cancel text matches, so the registered sheet is exactly the prepared hoverBorder
    // sheet.
    EXPECT_EQ(box.widget.GetRegisteredSheet(QDialogButtonBox::Cancel), ImplOf(*cancel).Sheets().hoverBorder);
    // The English text no longer matches.
    auto ok = box.Of(QDialogButtonBox::Ok);
    ok->SetStyle(Button::HoverBorder);
    // OK still carries the English "OK", which the German table no longer lists, so nothing is
    // registered for it.
    EXPECT_TRUE(box.widget.GetRegisteredSheet(QDialogButtonBox::Ok).isEmpty());
    Activate(&box.widget);
    // The prepared sheet is readdressed by the German text, with the brace directly after the
    // selector and no size declarations.
    EXPECT_TRUE(WidgetOf(*cancel)->styleSheet().startsWith(QStringLiteral("QDialogButtonBox [text='Abbrechen']{")));
}

TEST_F(ButtonBoxSheet, QuoteAndBackslashInATextAreEscaped)
{
    LanguageFileDir dir;
    // Writes a French table whose Cancel text holds an apostrophe and a backslash, the two
    // characters that can break a quoted attribute selector.
    ASSERT_TRUE(dir.WriteEnciphered(
        QStringLiteral("lang/fr-FR/strings_fr-FR.xml.kw"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings language=\"fr-FR\"><StringTable>"
                       "<string id=\"AUILib::BBoxCancel\">Annuler l'envoi \\ tout</string>"
                       "</StringTable></Strings>\n")
            .toUtf8()));
    AUILib::SetCurrentLanguage(L"fr-FR", true);
    AUILib::SetWorkingDirPath(dir.Path());
    AUILib::Translator::GetInstance().LoadStrings(L"none");
    Box box(QDialogButtonBox::Cancel);
    auto cancel = box.Of(QDialogButtonBox::Cancel);
    const QString text = QStringLiteral("Annuler l'envoi \\ tout");
    WidgetOf(*cancel)->setText(text);
    cancel->SetStyle(Button::Rounded);
    ASSERT_FALSE(box.widget.GetRegisteredSheet(QDialogButtonBox::Cancel).isEmpty());
    Activate(&box.widget);
    // Raw string: the apostrophe is expected as \' and the backslash doubled, so the quoted
    // attribute value stays intact.
    const QString selector = QStringLiteral(R"(QDialogButtonBox [text='Annuler l\'envoi \\ tout'])");
    EXPECT_EQ(WidgetOf(*cancel)->styleSheet(),
              RoundedIn(selector, QStringLiteral("min-width:66px;min-height:12px;margin-top:2px;")));
}

} // namespace

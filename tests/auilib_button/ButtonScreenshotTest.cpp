// Pictures of the fixture form's push buttons in every look, and of a box
// of the standard buttons the library has no text for, under a light and a
// dark application palette. The prepared sheets keep their fixed
// colours under both; unstyled buttons follow the palette.
#include "ButtonTestKit.h"

#include "AUILibConfig.h"
#include "AppLook.h"
#include "ButtonBox.h"
#include "ButtonBoxQt.h"
#include "DarkPalette.h"
#include "PicturePixels.h"
#include "PngBytes.h"
#include "Dialog.h"
#include "RecordingContextMenu.h"
#include "Screenshot.h"
#include "Translator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTest>

namespace {

using AUILib::Button;

// Draws a 24x24 transparent image with an antialiased disc in (43, 144, 255) that is 20 px across
// and inset 2 px. The panel check later counts pixels near this colour inside the icon-only
// button.
QByteArray PicturePng()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(43, 144, 255));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 20, 20);
    // The painter is ended before the image is encoded, so the PNG holds the finished drawing.
    painter.end();
    return PngOf(image);
}

// Returns the saved screenshot's path. An empty path makes the caller's assertion fail.
QString SavePanel(const QPalette& palette, const QString& name)
{
    // The palette object is held for the whole function, spanning the creation and the grab of the
    // window.
    const AppPalette look(palette);
    AUILib::SetCurrentLanguage(L"en-US", true);
    AUILib::SetWorkingDirPath(QString(AUILIB_FIXTURES_ENCIPHERED "/").toStdWString());
    AUILib::Translator::GetInstance().ResetStringsTable();

    QString path;
    {
        // The inner block ends the dialog's lifetime before the function returns.
        AUILib::Dialog dialog(QString(AUILIB_FIXTURES_ENCIPHERED "/auiresources/ui/buttons.ui.kw").toStdWString());
        QPointer<QWidget> window = dialog.GetWndPtr();
        const QByteArray png = PicturePng();
        // Styles 0 to 9 are cast from the loop index, and each one goes to the form button named
        // btnStyle plus that index.
        for (int style = 0; style <= 9; ++style) {
            Button* button = dialog.GetControlPtr<Button*>(L"btnStyle" + std::to_wstring(style));
            button->SetStyle(static_cast<Button::ButtonStyle>(style));
            // Only the three picture-bearing styles get the PNG, loaded at 24 px with the aspect
            // ratio kept.
            if (style == Button::IconAboveText || style == Button::RoundedIconAboveText || style == Button::IconOnly)
                button->LoadPicture(reinterpret_cast<const unsigned char*>(png.constData()), png.size(),
                                    AUILib::ImagePNG, AUILib::ScaleKeep, 24, false);
        }
        // The two default sheets, the gradient one also disabled.
        for (const wchar_t* name : {L"btnGradient", L"btnStandard", L"btnDisabled"})
            ImplOf(*dialog.GetControlPtr<Button*>(name)).ApplyDefaultStyleSheet();
        Button* menu = dialog.GetControlPtr<Button*>(L"btnMenu");
        menu->InsertMenuBar(std::make_shared<RecordingContextMenu>(), true);
        menu->SetStyle(Button::HoverBorder);

        auto* box = dialog.GetControlPtr<AUILib::ButtonBox*>(L"buttonBox");
        box->GetButton(AUILib::Ok)->SetStyle(Button::Rounded);
        // This opaque background colour is what the pixel count on the Cancel button looks for.
        box->GetButton(AUILib::Cancel)->SetBackgroundColor(0xFFE8F0FEu, true);

        dialog.DoModeless();
        // Activation is the step that sizes the button box, so IsSized is checked only after the
        // window is active.
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(qobject_cast<AUILib::ButtonBoxQt*>(box->GetBaseImpl()->GetWndPtr())->IsSized());
        path = saveScreenshot(window, name);
        // What the panel shows: the window in its palette, the icon-only
        // button's picture, the Cancel button's own background.
        const QImage picture = window->grab().toImage();
        // The corner pixel must be the palette's window colour, which shows that unstyled areas
        // follow the light or dark palette.
        EXPECT_EQ(QColor(picture.pixel(1, 1)), palette.color(QPalette::Window));
        QWidget* iconOnly = dialog.GetControlPtr<Button*>(L"btnStyle" + std::to_wstring(Button::IconOnly))->GetPlatformWindow();
        EXPECT_GT(PixelsNear(picture, RectInWindow(iconOnly), QColor(43, 144, 255)), 100);
        QWidget* cancel = box->GetButton(AUILib::Cancel)->GetPlatformWindow();
        const QRect cancelRect = RectInWindow(cancel);
        // More than half the Cancel rectangle must be near its own background colour, whichever
        // palette is in use.
        EXPECT_GT(PixelsNear(picture, cancelRect, QColor(0xE8, 0xF0, 0xFE)), cancelRect.width() * cancelRect.height() / 2);
        // The window is deleted explicitly and pending deferred deletes are flushed while the
        // dialog still exists.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return path;
}

TEST(ButtonScreenshot, LightAndDarkPanels)
{
    // The same panel is built twice, first under the style's standard palette and then under the
    // dark one.
    const QString light = SavePanel(QApplication::style()->standardPalette(), QStringLiteral("auilib_button_panel_light"));
    const QString dark = SavePanel(DarkPalette(), QStringLiteral("auilib_button_panel_dark"));
    ASSERT_FALSE(light.isEmpty());
    ASSERT_FALSE(dark.isEmpty());
    // Both files must exist and be non-empty.
    EXPECT_GT(QFileInfo(light).size(), 0);
    EXPECT_GT(QFileInfo(dark).size(), 0);
}

// A box of standard buttons the library has no text for, each styled
// through its wrapper: the sheets reach the buttons once the window is
// active, each button kept at the size Qt laid it out at.
QString SaveOtherButtons(const QPalette& palette, const QString& name)
{
    const AppPalette look(palette);
    AUILib::SetCurrentLanguage(L"en-US", true);
    AUILib::SetWorkingDirPath(QString(AUILIB_FIXTURES_ENCIPHERED "/").toStdWString());
    AUILib::Translator::GetInstance().ResetStringsTable();

    QString path;
    {
        AUILib::Dialog dialog(
            QString(AUILIB_FIXTURES_ENCIPHERED "/auiresources/ui/button_box_more.ui.kw").toStdWString());
        QPointer<QWidget> window = dialog.GetWndPtr();
        auto* box = dialog.GetControlPtr<AUILib::ButtonBox*>(L"buttonBox");
        EXPECT_TRUE(window && box);
        // Returning early with an empty path makes the caller's ASSERT_FALSE fail instead of
        // crashing on a null pointer.
        if (!window || !box)
            return path;
        const auto close = box->GetButton(AUILib::Close);
        const auto apply = box->GetButton(AUILib::Apply);
        const auto help = box->GetButton(AUILib::Help);
        EXPECT_TRUE(close && apply && help);
        if (!close || !apply || !help)
            return path;
        close->SetStyle(Button::Rounded);
        apply->SetBackgroundColor(0xFFE8F0FEu, true);
        help->SetStyle(Button::HoverBorder);

        dialog.DoModeless();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(qobject_cast<AUILib::ButtonBoxQt*>(box->GetBaseImpl()->GetWndPtr())->IsSized());
        // Every styled button, including the one given only a background colour, must carry a
        // sheet addressed by its own text.
        for (const auto& button : {close, apply, help}) {
            QPushButton* widget = WidgetOf(*button);
            EXPECT_TRUE(widget->styleSheet().startsWith(QStringLiteral("QDialogButtonBox [text='") + widget->text() +
                                                        QStringLiteral("']")))
                << widget->styleSheet().toStdString();
        }
        path = saveScreenshot(window, name);
        const QImage picture = window->grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(1, 1)), palette.color(QPalette::Window));
        const QRect applyRect = RectInWindow(apply->GetPlatformWindow());
        EXPECT_GT(PixelsNear(picture, applyRect, QColor(0xE8, 0xF0, 0xFE)), applyRect.width() * applyRect.height() / 2);
        // The rounded Close button paints its own light grey face in either palette.
        const QRect closeRect = RectInWindow(close->GetPlatformWindow());
        // #e5e5e5 is the background-color of the rounded sheet.
        EXPECT_GT(PixelsNear(picture, closeRect, QColor(0xE5, 0xE5, 0xE5)), closeRect.width() * closeRect.height() / 2);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return path;
}

TEST(ButtonScreenshot, OtherStandardButtonsLightAndDark)
{
    const QString light =
        SaveOtherButtons(QApplication::style()->standardPalette(), QStringLiteral("auilib_button_box_more_light"));
    const QString dark = SaveOtherButtons(DarkPalette(), QStringLiteral("auilib_button_box_more_dark"));
    ASSERT_FALSE(light.isEmpty());
    ASSERT_FALSE(dark.isEmpty());
    EXPECT_GT(QFileInfo(light).size(), 0);
    EXPECT_GT(QFileInfo(dark).size(), 0);
}

} // namespace

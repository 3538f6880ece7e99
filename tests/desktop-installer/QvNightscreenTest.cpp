// The installer's night screen: a colour picture's red, green and blue
// become (value x 128) / 256 with the alpha kept (the handheld's dimming
// rule), grey pictures stay; registered image lists are converted when
// night mode comes on and get their pixels back byte for byte when it goes
// off; the language form's flags and the message icons follow it.
#include "desktop-installer/Installer/QvMsgIcons.h"
#include "desktop-installer/Installer/QvNightscreen.h"
#include "desktop-installer/Installer/TFormLanguage.h"
#include "desktop-installer/Installer/TImageList.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"
#include "desktop-installer/QvLib/QvLibNightScreen.h"

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace setup {
namespace {

// Night mode off again and the night screen released after each test.
class NightScreenTest : public ::testing::Test {
protected:
    void SetUp() override { LoadNightScreen(); }
    // The mode is switched off before the release, so a test that ends or fails at night still
    // hands the next one a start by day.
    void TearDown() override
    {
        qvlib::GetNightScreen()->SetNightModeActive(false);
        ReleaseNightScreen();
    }
    static void SetNight(bool on) { qvlib::GetNightScreen()->SetNightModeActive(on); }
};

// Every byte of the pixels, row by row (the padding left out).
std::vector<uint8_t> PixelBytes(const QImage& image)
{
    std::vector<uint8_t> bytes;
    // QImage pads its lines to 32 bits and the padding has no defined content, so comparing it
    // could fail by chance. A line of the 2-pixel grey picture takes 4 bytes, of which 2 are
    // copied. The division is exact for pixels of whole bytes.
    const auto rowBytes = static_cast<std::size_t>(image.width() * image.depth() / 8);
    for (int y = 0; y < image.height(); ++y)
        bytes.insert(bytes.end(), image.constScanLine(y), image.constScanLine(y) + rowBytes);
    return bytes;
}

// Builds a picture one row high, so pixel(x, 0) belongs to pixels[x]. An RGB32 picture reads back
// with alpha 0xFF, which is also what qRgb puts into the expected values.
QImage Picture(QImage::Format format, const std::vector<QRgb>& pixels)
{
    QImage image(static_cast<int>(pixels.size()), 1, format);
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, 0, pixels[static_cast<std::size_t>(x)]);
    return image;
}

// Calls the conversion directly, without the fixture and without switching night mode on: the
// dimming is expected from the call itself, whatever the mode.
TEST(NightScreenConvertPng, ColourPicturesAreDimmedAndTheirAlphaKept)
{
    const qvlib::NightScreen* object = qvlib::GetNightScreen();
    struct Row {
        const char* name;
        QImage::Format format;
        std::vector<QRgb> before, after;
    };
    // The division rounds down: 0xFF is 255 x 128 / 256 = 127 (0x7F), 0x03 becomes 1 and 0x01
    // becomes 0. The alpha 0x7F stays although a colour of that size would be halved.
    const Row rows[] = {
        {"RGB with alpha", QImage::Format_ARGB32,
         {qRgba(0xFF, 0x80, 0x01, 0x7F), qRgba(0, 0, 0, 0), qRgba(0xFE, 0x03, 0x40, 0xFF)},
         {qRgba(0x7F, 0x40, 0x00, 0x7F), qRgba(0, 0, 0, 0), qRgba(0x7F, 0x01, 0x20, 0xFF)}},
        {"RGB", QImage::Format_RGB32, {qRgb(0x10, 0x20, 0xFF)}, {qRgb(0x08, 0x10, 0x7F)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage picture = Picture(row.format, row.before);
        NightScreenConvertPng(object, picture);
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, 0), row.after[static_cast<std::size_t>(x)]) << "pixel " << x;
    }
    // A converted grey of 200 would read 100, so the byte comparison shows that the picture was
    // left alone.
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(200);
    const std::vector<uint8_t> greyBefore = PixelBytes(grey);
    NightScreenConvertPng(object, grey);
    EXPECT_EQ(PixelBytes(grey), greyBefore) << "only colour pictures are converted";
}

TEST(GetBitmapDescription, CodePitchAndSizeByTheBitmapsFormat)
{
    struct Row {
        const char* name;
        QImage::Format format;
        int width;
        qvlib::BitmapDescription expected;
    };
    // The pitch is the row's bytes rounded up to a multiple of 4: three 24-bit pixels take 9 bytes
    // and give 12, and 33 one-bit pixels take 5 bytes and give 8. Each picture is 2 rows high.
    const Row rows[] = {
        {"32-bit", QImage::Format_ARGB32, 3, {8, 12, 3, 2, -1}},
        {"24-bit padded to 32 bits", QImage::Format_RGB888, 3, {7, 12, 3, 2, -1}},
        {"16-bit", QImage::Format_RGB16, 3, {6, 8, 3, 2, -1}},
        {"8-bit", QImage::Format_Indexed8, 5, {3, 8, 5, 2, -1}},
        {"1-bit", QImage::Format_Mono, 33, {0, 8, 33, 2, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qvlib::BitmapDescription got = GetBitmapDescription(QImage(row.width, 2, row.format));
        EXPECT_EQ(got.formatCode, row.expected.formatCode);
        EXPECT_EQ(got.pitch, row.expected.pitch);
        EXPECT_EQ(got.width, row.expected.width);
        EXPECT_EQ(got.height, row.expected.height);
        EXPECT_EQ(got.reserved, -1);
    }
}

// Takes both kinds of list through day, night and day again, then through registering and
// unregistering while it is night. The registered list is changed in place, so it has to stay
// alive until it is unregistered.
TEST_F(NightScreenTest, ImageListsAreConvertedAtNightAndRestoredByteForByte)
{
    for (const TImageList::Kind kind : {TImageList::Kind::Png, TImageList::Kind::Bitmap}) {
        SCOPED_TRACE(kind == TImageList::Kind::Png ? "PNG list" : "bitmap list");
        TImageList list(kind, 2, 1);
        // Odd values such as 0x81 lose their lowest bit: 129 becomes 64, and doubling that gives
        // 128. The original bytes can therefore come back only from a kept copy, not by
        // calculation.
        const QImage first = Picture(QImage::Format_ARGB32, {qRgba(0xC8, 0x64, 0x02, 0xFF), qRgba(0x81, 0x00, 0xFF, 0x33)});
        list.Add(first);
        // The last pixel is fully transparent but has colours; they are halved too and its alpha
        // stays 0.
        list.Add(Picture(QImage::Format_ARGB32, {qRgba(0xFF, 0xFF, 0xFF, 0xFF), qRgba(0x02, 0x04, 0x06, 0x00)}));
        // The reference bytes are read from the list after Add, not from the source pictures, so
        // they are in whatever format the list holds.
        std::vector<std::vector<uint8_t>> original;
        for (int i = 0; i < list.Count(); ++i) original.push_back(PixelBytes(list.Image(i)));
        int changes = 0;
        // Set after both Add calls, so that the count covers what registration and the mode
        // changes do.
        list.OnChange = [&changes] { ++changes; };
        RegisterNightScreenImageList(CurrentNightScreen(), list);
        EXPECT_EQ(changes, 0) << "day: nothing to do";

        SetNight(true);
        // One notification for the whole list, not one for each of its two pictures.
        EXPECT_EQ(changes, 1);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Image(0).pixel(0, 0), qRgba(0x64, 0x32, 0x01, 0xFF));
        EXPECT_EQ(list.Image(0).pixel(1, 0), qRgba(0x40, 0x00, 0x7F, 0x33));
        EXPECT_EQ(list.Image(1).pixel(0, 0), qRgba(0x7F, 0x7F, 0x7F, 0xFF));
        EXPECT_EQ(list.Image(1).pixel(1, 0), qRgba(0x01, 0x02, 0x03, 0x00));

        SetNight(false);
        // The counter runs on: one change for the night and one for the day.
        EXPECT_EQ(changes, 2);
        ASSERT_EQ(list.Count(), 2);
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(PixelBytes(list.Image(i)), original[static_cast<std::size_t>(i)]);

        // Registered at night: converted at once; unregistered at night:
        // restored.
        SetNight(true);
        // This list holds the same first picture in the same kind of list, so original[0] serves
        // as its reference as well.
        TImageList late(kind, 2, 1);
        late.Add(first);
        RegisterNightScreenImageList(CurrentNightScreen(), late);
        EXPECT_EQ(late.Image(0).pixel(0, 0), qRgba(0x64, 0x32, 0x01, 0xFF));
        // Unregistering restores the pixels while night mode is still on; the list does not have
        // to wait for the day.
        UnregisterNightScreenImageList(CurrentNightScreen(), late);
        EXPECT_EQ(PixelBytes(late.Image(0)), original[0]);
        UnregisterNightScreenImageList(CurrentNightScreen(), late);         // not registered any more: nothing
        // The first list is converted at this point, since night came on again while it was
        // registered. It must be unregistered before the loop body ends and destroys it.
        UnregisterNightScreenImageList(CurrentNightScreen(), list);
        EXPECT_EQ(PixelBytes(list.Image(0)), original[0]);
        SetNight(false);
        EXPECT_EQ(PixelBytes(list.Image(0)), original[0]) << "no longer registered";
    }
}

// Compares the same flag and the same message icon by day and by night. The form is created by day
// and stays open through both changes, so its list has to be updated while it exists.
TEST_F(NightScreenTest, TheLanguageFormsFlagsAndTheMessageIconsFollowNightMode)
{
    const qvlib::LanguageSet available = qvlib::GetAvailableLanguages();
    TFormLanguage form(nullptr, available);
    // Fetches the icon from the list item anew on each call, so a picture replaced by a mode
    // change is seen. It reads row 1, so at least two languages must be available.
    auto shownFlag = [&form] {
        return form.ListView()->item(1)->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage dayShown = shownFlag();
    SetNight(true);
    const QImage nightShown = shownFlag();
    // The flag's middle, red, white or blue: every channel halved.
    const QRgb day = dayShown.pixel(12, 12);
    // Halving a channel with integer division gives the same result as (value x 128) / 256.
    EXPECT_EQ(nightShown.pixel(12, 12), qRgba(qRed(day) / 2, qGreen(day) / 2, qBlue(day) / 2, qAlpha(day)));
    QLabel icon;
    ASSERT_TRUE(LoadMessageIcon(0, false, 32, icon));
    // The night picture is copied out before the label is used again for the day icon.
    const QImage nightIcon = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    SetNight(false);
    EXPECT_EQ(PixelBytes(shownFlag()), PixelBytes(dayShown)) << "the flags back as they were";
    // The icon is loaded again after the change, so two loads are compared, not one label that is
    // expected to update itself.
    ASSERT_TRUE(LoadMessageIcon(0, false, 32, icon));
    const QImage dayIcon = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < dayIcon.height(); ++y)
        for (int x = 0; x < dayIcon.width(); ++x) {
            const QRgb d = dayIcon.pixel(x, y);
            // Premultiplying rounds the colours of partly transparent pixels, so halving need not
            // be exact there; with alpha 0xFF it changes nothing.
            if (qAlpha(d) != 0xFF) continue;           // edges pass through premultiplied pixmaps
            EXPECT_EQ(nightIcon.pixel(x, y), qRgba(qRed(d) / 2, qGreen(d) / 2, qBlue(d) / 2, qAlpha(d)));
            // Black pixels are equal by day and by night, so only pixels that really changed are
            // counted.
            differing += d != nightIcon.pixel(x, y);
        }
    // Without this the test would also pass for an icon that has no opaque pixels or is wholly
    // black.
    EXPECT_GT(differing, 0);
}

} // namespace
} // namespace setup

// GoldenImage.h: comparing a form's picture with its golden PNG in
// tests/fixtures/desktop-installer/.
//
// Text is drawn by Qt and FreeType, so the rectangles that hold text are
// masked: outside them every pixel must match within kChannelTolerance per
// channel (anti-aliasing of the frames), inside them nothing is compared
// (the geometry of those widgets is checked by the tests themselves).
// QV_WRITE_GOLDEN=1 (tools/update-golden.sh desktop-installer) writes the
// pictures instead.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace golden {

constexpr int kChannelTolerance = 24;

inline QString FixturePath(const char* name) { return QString(QV_DESKTOP_FIXTURES) + "/" + name; }

inline bool Masked(const std::vector<QRect>& masks, int x, int y)
{
    for (const QRect& mask : masks) {
        if (mask.contains(x, y)) return true;
    }
    return false;
}

inline void ExpectMatchesGolden(const QImage& actual, const char* name, const std::vector<QRect>& masks)
{
    const QImage picture = actual.convertToFormat(QImage::Format_ARGB32);
    if (std::getenv("QV_WRITE_GOLDEN") != nullptr) {
        ASSERT_TRUE(picture.save(FixturePath(name), "PNG"));
        return;
    }
    const QImage expected = QImage(FixturePath(name)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << name;
    ASSERT_EQ(picture.size(), expected.size()) << name;
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (Masked(masks, x, y)) continue;
            const QRgb a = picture.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > kChannelTolerance || std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance ||
                std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance || std::abs(qAlpha(a) - qAlpha(b)) > kChannelTolerance)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << name << ": pixels outside the text differ";
}

} // namespace golden

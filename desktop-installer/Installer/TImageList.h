// TImageList.h: a list of pictures of one size, as the installer's forms
// show them (the language form's flags). A PNG list keeps its pictures as
// read from PNG resources (32-bit with alpha); a bitmap list keeps 32-bit
// bitmaps whose alpha is their mask. A change of the pictures (the night
// screen converting or restoring them) is announced through OnChange so
// that the widgets showing them can take them again.
#pragma once

#include <QImage>

#include <functional>
#include <vector>

namespace setup {

class TImageList {
public:
    enum class Kind { Png, Bitmap };

    TImageList(Kind kind, int width, int height) : m_kind(kind), m_width(width), m_height(height) {}

    Kind ListKind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    const QImage& Image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }
    QImage& Image(int index) { return m_images.at(static_cast<std::size_t>(index)); }

    // Returns the new picture's index.
    int Add(const QImage& image);
    void Clear() { m_images.clear(); }
    void SetSize(int width, int height);
    // Takes the other list's pictures and size, then announces the change.
    void Assign(const TImageList& other);
    // Tells OnChange that the pictures changed.
    void Changed() const;

    std::function<void()> OnChange;

private:
    Kind m_kind;
    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};

} // namespace setup

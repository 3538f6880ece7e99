/*
 * Keeps the pictures and their common size; Assign announces itself, whereas code that uses Add or
 * SetSize has to call Changed to refresh the widgets.
 */
#include "desktop-installer/Installer/TImageList.h"

namespace setup {

int TImageList::Add(const QImage& image)
{
    m_images.push_back(image);
    return Count() - 1;
}

void TImageList::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void TImageList::Assign(const TImageList& other)
{
    m_width = other.m_width;
    m_height = other.m_height;
    m_images = other.m_images;
    Changed();
}

void TImageList::Changed() const
{
    if (OnChange) OnChange();
}

} // namespace setup

/*
 * Keeps registered image lists and single pictures in step with the night mode of the runtime
 * layer's object. LoadNightScreen fetches the object and registers NightScreenChanged, which then
 * walks the registered lists and copies, converts or restores them. While a list is converted, its
 * entry holds the original pictures, and each new conversion starts from these. The object and the
 * entries live in one shared state without a lock. Pixel work ends in the object's 24-bit or
 * 32-bit conversion, chosen by picture format.
 */
#include "desktop-installer/Installer/QvNightscreen.h"

#include "desktop-installer/Installer/TImageList.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace setup {
namespace {

// A registered image list; `copy` holds its original pictures while night
// mode is on (null: the list itself holds them).
struct NightScreenEntry {
    // Not owned. The list must be unregistered before it is destroyed, or the next change would
    // write through a dangling pointer.
    TImageList* list;
    std::unique_ptr<TImageList> copy;
};

struct NightScreenState {
    qvlib::NightScreen* object = nullptr;
    std::vector<NightScreenEntry> entries;
};

NightScreenState& State()
{
    static NightScreenState state;
    return state;
}

struct BitsToCode {
    int bits;
    int32_t code;
};
constexpr BitsToCode kBitsToCode[] = {{1, 0}, {4, 2}, {8, 3}, {15, 4}, {16, 6}, {24, 7}, {32, 8}};

bool IsColourPicture(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB888;
}

void NightScreenMakeCopy(const qvlib::NightScreen* object, NightScreenEntry& entry)
{
    TImageList& list = *entry.list;
    entry.copy = std::make_unique<TImageList>(list.ListKind(), list.Width(), list.Height());
    // The originals must be saved before the conversion, which starts by clearing the list.
    entry.copy->Assign(list);
    NightScreenConvertImageList(object, list, *entry.copy);
}

void NightScreenRestore(NightScreenEntry& entry)
{
    // No copy means the list already holds its originals. Dropping the copy after the restore
    // marks that state again, so a later night mode makes a fresh one.
    if (entry.copy == nullptr) return;
    entry.list->Assign(*entry.copy);
    entry.copy.reset();
}

} // namespace

qvlib::BitmapDescription GetBitmapDescription(const QImage& bitmap)
{
    qvlib::BitmapDescription description;
    // A depth that is not in the table leaves the format code at its default.
    for (const BitsToCode& row : kBitsToCode)
        if (row.bits == bitmap.depth()) description.formatCode = row.code;
    description.pitch = qvlib::CalcPitch(bitmap.width(), qvlib::PixelGetBitCount(description.formatCode), 32);
    description.width = bitmap.width();
    description.height = bitmap.height();
    return description;
}

void LoadNightScreen()
{
    NightScreenState& state = State();
    // A repeated load stops here, so the callback is not registered twice.
    if (state.object != nullptr) return;
    state.object = qvlib::GetNightScreen();
    if (state.object != nullptr) state.object->RegisterChangeCallback(&NightScreenChanged, state.object);
}

void ReleaseNightScreen()
{
    NightScreenState& state = State();
    // Function and context are the same pair that LoadNightScreen registered.
    if (state.object != nullptr) state.object->UnregisterChangeCallback(&NightScreenChanged, state.object);
    state.object = nullptr;
}

qvlib::NightScreen* CurrentNightScreen() { return State().object; }

bool NightModeActive()
{
    const qvlib::NightScreen* object = State().object;
    return object != nullptr && object->NightModeActive();
}

void RegisterNightScreenImageList(qvlib::NightScreen* object, TImageList& list)
{
    NightScreenState& state = State();
    state.entries.push_back({&list, nullptr});
    // A list registered while night mode is already on is converted at once, since no change
    // callback would come for it. The entry is added first because the copy is stored in it.
    if (object != nullptr && object->NightModeActive()) NightScreenMakeCopy(object, state.entries.back());
}

void UnregisterNightScreenImageList(qvlib::NightScreen* object, TImageList& list)
{
    NightScreenState& state = State();
    // Searches from the end, so a list registered twice loses its latest entry first.
    const auto found = std::find_if(state.entries.rbegin(), state.entries.rend(),
                                    [&](const NightScreenEntry& entry) { return entry.list == &list; });
    if (found == state.entries.rend()) return;
    // Gives the list its original pictures back before the entry, and the copy in it, is erased.
    if (object != nullptr && object->NightModeActive()) NightScreenRestore(*found);
    // The base of a reverse iterator lies one past its element, hence the step: for the entry at
    // index 1, found.base() is index 2 and next(found).base() is index 1.
    state.entries.erase(std::next(found).base());
}

void NightScreenChanged(void* context, int32_t kind)
{
    const auto* object = static_cast<const qvlib::NightScreen*>(context);
    NightScreenState& state = State();
    for (auto entry = state.entries.rbegin(); entry != state.entries.rend(); ++entry) {
        switch (kind) {
        case qvlib::NightScreen::kConvertAgain:
            // Converts from the saved originals; converting the list's own pictures would recolour
            // them a second time.
            if (entry->copy != nullptr) NightScreenConvertImageList(object, *entry->list, *entry->copy);
            break;
        case qvlib::NightScreen::kRestore: NightScreenRestore(*entry); break;
        case qvlib::NightScreen::kMakeNightCopies:
            // An entry that has a copy is skipped: its list holds converted pictures, and a new
            // copy would save those as the originals.
            if (entry->copy == nullptr) NightScreenMakeCopy(object, *entry);
            break;
        default: break;
        }
    }
}

void NightScreenConvertImageList(const qvlib::NightScreen* object, TImageList& destination, const TImageList& source)
{
    // Destination and source must be different lists, as the pictures would be gone before they
    // are read.
    destination.Clear();
    destination.SetSize(source.Width(), source.Height());
    for (int i = 0; i < source.Count(); ++i) {
        if (source.ListKind() == TImageList::Kind::Png) {
            QImage picture = source.Image(i);
            NightScreenConvertPng(object, picture);
            destination.Add(picture);
        } else {
            // The mask is the bitmap's alpha, which the conversion keeps.
            QImage bitmap = source.Image(i).convertToFormat(QImage::Format_ARGB32);
            NightScreenConvertBitmap(object, bitmap);
            destination.Add(bitmap);
        }
    }
    destination.Changed();
}

void NightScreenConvertBitmap(const qvlib::NightScreen* object, QImage& bitmap)
{
    if (object == nullptr || bitmap.isNull()) return;
    const qvlib::BitmapDescription description = GetBitmapDescription(bitmap);
    // QImage shares pixels between copies, and the non-const bits() detaches first, so the source
    // list's picture is not changed along with this one.
    if (description.formatCode == qvlib::kFormatCode32) object->ConvertPixels32(bitmap.bits(), description);
    else if (description.formatCode == qvlib::kFormatCode24) object->ConvertPixels24(bitmap.bits(), description);
}

void NightScreenConvertPng(const qvlib::NightScreen* object, QImage& picture)
{
    if (object == nullptr || picture.isNull() || !IsColourPicture(picture.format())) return;
    // Premultiplied channels are already scaled by alpha: half-transparent white would be
    // converted as if it were mid grey.
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The colour channels as a 24-bit bitmap (blue, green, red), converted,
    // and put back beside the untouched alpha.
    const int width = picture.width();
    const int height = picture.height();
    const qvlib::BitmapDescription description{qvlib::kFormatCode24, qvlib::CalcPitch(width, 24, 32), width, height, -1};
    std::vector<uint8_t> colours(static_cast<std::size_t>(description.pitch) * static_cast<std::size_t>(height));
    // Rows lie pitch bytes apart, which can be more than 3 * width because of padding. Pixel (2,
    // 1) starts at pitch + 6.
    auto colourAt = [&](int x, int y) { return colours.data() + static_cast<std::size_t>(y) * description.pitch + 3 * x; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            uint8_t* bgr = colourAt(x, y);
            bgr[0] = static_cast<uint8_t>(qBlue(pixel));
            bgr[1] = static_cast<uint8_t>(qGreen(pixel));
            bgr[2] = static_cast<uint8_t>(qRed(pixel));
        }
    object->ConvertPixels24(colours.data(), description);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgr = colourAt(x, y);
            // qRgba takes red first, so the blue-green-red bytes are read backwards. The alpha is
            // read from the pixel before it is overwritten.
            picture.setPixel(x, y, qRgba(bgr[2], bgr[1], bgr[0], qAlpha(picture.pixel(x, y))));
        }
}

} // namespace setup

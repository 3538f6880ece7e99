// QvMsgIcons.h: the message-box icons by resource number (QvPictures.h).
#pragma once

#include <cstdint>

class QLabel;

namespace setup {

// The picture of resource `number` given to the image; false (image left
// alone) when there is no such resource.
bool LoadPngResourceIcon(int number, QLabel& image);

// Resource 130 warning, 110 error, 120 information, 100 confirmation, + 1
// with `flag`, + 2 for size 32; the custom type (4) loads nothing.
bool LoadMessageIcon(uint8_t messageType, bool flag, int size, QLabel& image);

} // namespace setup

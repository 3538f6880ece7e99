// QvPictures.h: the installer's own pictures, drawn by code (the maker's
// PNG resources are not available): the language flags of the language
// form and the message-box icons, looked up by the resource numbers the
// forms use.
#pragma once

#include <QImage>

namespace setup {

// 24 x 24 flag of language 1..8 (English, Dutch, German, French, Spanish,
// Italian, Danish, Swedish): the flag itself 24 x 16, centred, framed in
// grey; a null image for another id.
QImage FlagPicture(int languageId);

// The message-box icon resources: 100 confirmation, 110 error,
// 120 information, 130 warning; + 1 the variant with a drop shadow, + 2 the
// 32-pixel size (else 16). A null image for another number.
QImage ResourcePicture(int resourceNumber);

// The product's logo for the main form's header: kLogoSize square, a white
// sail over a wave in a navy disc, transparent around it.
constexpr int kLogoSize = 58;
QImage LogoPicture();

} // namespace setup

// QvImage.h: one picture (a BMP file) inside an optional frame, drawn at its
// size scaled from the reference screen and centred. A picture that cannot
// be read leaves the control with its empty frame.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>
#include <memory>

class CImage : public CControl {
public:
    explicit CImage(CControl* parent);
    // Then LoadFromFile(path).
    CImage(CControl* parent, const CStr& path);
    ~CImage() override;

    // Replaces the picture; false (and no picture) when the file cannot be
    // read. Invalidates on success.
    bool LoadFromFile(const CStr& path);
    void Paint(CBmp32* target) override;

    CBmp32* Picture() const { return m_picture.get(); }

    bool Stretch = false;
    bool KeepAspect = false;
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef DisabledBackgroundColour = 0xFFFFFF;
    platform::ColourRef FrameColour = 0;
    platform::ColourRef DisabledFrameColour = 0xC0C0C0;

private:
    std::unique_ptr<CBmp32> m_picture;
};

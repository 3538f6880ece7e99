// TAnimation.h: the small animations of the progress and install pages, in
// place of the desktop's system animations: a magnifier searching over a
// folder (FindFolder) or a sheet flying from one folder to another
// (CopyFiles), drawn by code, one frame every 60 ms while active; when
// stopped it shows its stop frame.
#pragma once

#include <QTimer>
#include <QWidget>

namespace setup {

class TAnimation : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FindFolder, CopyFiles };
    // The frames the pages show while an animation stands still.
    static constexpr int kFindFolderStopFrame = 29;
    static constexpr int kCopyFilesStopFrame = 31;

    TAnimation(QWidget* parent, Kind kind, int stopFrame);

    void SetActive(bool active);
    // Another animation with its stop frame (the progress page shows the
    // copy animation while a download runs); stopped.
    void SetKind(Kind kind, int stopFrame);
    Kind GetKind() const { return m_kind; }
    bool Active() const { return m_timer.isActive(); }
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_stopFrame;
    int m_frame;
    QTimer m_timer;
};

} // namespace setup

// TFormLanguage.h: the language choice at start-up.
//
// A fixed 342 x 322 form (logical pixels, 96 dpi; Qt scales them on high-dpi
// screens): a list of the available languages, each a 28-pixel row with its
// 24 x 24 flag and its own name, and the OK and Cancel buttons, whose
// captions follow the selected row's language. The selected row is drawn
// with the highlight colour blended at 85/255, the row under the mouse at
// 25/255; OK is enabled only while a language is selected. The flags
// follow the night screen (QvNightscreen.h) while the form lives.
#pragma once

#include "desktop-installer/Installer/TImageList.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QFrame;
class QListWidget;
class QPushButton;
class QWidget;

namespace setup {

class TFormLanguage : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModalResultOK = 1;
    static constexpr int kModalResultCancel = 2;
    static constexpr int kClientWidth = 342;
    static constexpr int kClientHeight = 322;
    static constexpr int kNodeHeight = 28;

    TFormLanguage(QWidget* owner, qvlib::LanguageSet available);
    ~TFormLanguage() override;
    TFormLanguage(const TFormLanguage&) = delete;
    TFormLanguage& operator=(const TFormLanguage&) = delete;

    // The first row of that language becomes selected and current.
    void SelectLanguage(int languageId);
    int SelectedLanguage() const { return m_selectedLanguage; }
    int HotLanguage() const { return m_hotLanguage; }

    // The components, for the tests and screenshots.
    QListWidget* ListView() const { return m_listView; }
    QPushButton* ButtonOK() const { return m_buttonOK; }
    QPushButton* ButtonCancel() const { return m_buttonCancel; }

    // The handlers the list's events run (public: the tests drive them).
    void ListViewChange();
    void ListViewDblClick();
    // languageId of the row under the mouse, 0 for none.
    void ListViewHotChange(int languageId);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    // Each row's icon from the image list again.
    void ShowFlags();
    int RowLanguage(int row) const;

    QPushButton* m_buttonCancel = nullptr;      // children: the form owns them
    QPushButton* m_buttonOK = nullptr;
    // The flags in language-id order, 24 x 24.
    TImageList m_imageList{TImageList::Kind::Png, 24, 24};
    QListWidget* m_listView = nullptr;
    QFrame* m_pageControl = nullptr;
    QWidget* m_panelButtons = nullptr;
    QWidget* m_panelContents = nullptr;
    QWidget* m_tabSheet = nullptr;
    int m_selectedLanguage = 0;
    int m_hotLanguage = 0;
};

} // namespace setup

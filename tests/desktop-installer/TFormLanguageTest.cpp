/*
 * Drives the language form as a user would, by selecting, pointing at rows, double-clicking and
 * pressing its buttons, and checks what it shows and returns. The selection governs the rest: it
 * enables OK, sets the language of the captions and decides which row may be hot. Language 0
 * stands for none. A modal form blocks its caller, so the action that closes it is queued on a
 * timer beforehand and runs inside the form's own event loop.
 */
#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvPictures.h"
#include "desktop-installer/Installer/TFormLanguage.h"

#include "GoldenImage.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using setup::TFormLanguage;

namespace {

constexpr qvlib::LanguageSet kEnglishDutch = qvlib::LanguageBit(1) | qvlib::LanguageBit(2);
constexpr qvlib::LanguageSet kOffered = kEnglishDutch | qvlib::LanguageBit(3);

// Item views receive mouse events through their viewport, so the click is sent there and not to
// the list. Five pixels above the bottom edge lies below the few rows these tests offer.
void DoubleClickEmptyArea(TFormLanguage& form)
{
    QWidget* viewport = form.ListView()->viewport();
    const QPointF below(10, viewport->height() - 5);
    QMouseEvent click(QEvent::MouseButtonDblClick, below, viewport->mapToGlobal(below), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
}

} // namespace

TEST(TFormLanguage, RowsFollowTheSetWithFlagsAtTheirIds)
{
    TFormLanguage form(nullptr, kEnglishDutch);
    // Shown first so that the layout has placed the buttons before their geometry is read.
    form.show();
    QListWidget* list = form.ListView();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "English");
    EXPECT_EQ(list->item(1)->text(), "Nederlands");
    const QImage dutchIcon = list->item(1)->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    // The row is 1 but the flag is number 2: flags go by language id, not by position in the list.
    // Both pictures are brought to one format to be comparable.
    EXPECT_EQ(dutchIcon, setup::FlagPicture(2).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(form.size(), QSize(342, 322));
    EXPECT_EQ(form.ButtonOK()->geometry(), QRect(122, 0, 100, 25));
    EXPECT_EQ(form.ButtonCancel()->geometry(), QRect(232, 0, 100, 25));
}

// Follows the form from no selection through two languages and back. With nothing selected, OK is
// off and a double click must not close the form.
TEST(TFormLanguage, OkNeedsASelectionAndButtonsSpeakItsLanguage)
{
    TFormLanguage form(nullptr, kOffered);
    form.show();
    EXPECT_EQ(form.SelectedLanguage(), 0);
    EXPECT_FALSE(form.ButtonOK()->isEnabled());
    EXPECT_EQ(form.ButtonCancel()->text(), "Cancel");
    DoubleClickEmptyArea(form);
    EXPECT_TRUE(form.isVisible());          // nothing selected: the double click does nothing

    form.SelectLanguage(qvlib::kLanguageGerman);
    EXPECT_EQ(form.SelectedLanguage(), qvlib::kLanguageGerman);
    EXPECT_TRUE(form.ButtonOK()->isEnabled());
    EXPECT_EQ(form.ButtonCancel()->text(), "Abbrechen");
    form.SelectLanguage(qvlib::kLanguageDutch);
    EXPECT_EQ(form.ButtonCancel()->text(), "Annuleren");
    form.ListView()->clearSelection();
    EXPECT_EQ(form.SelectedLanguage(), 0);
    EXPECT_FALSE(form.ButtonOK()->isEnabled());
}

// A language reported as hot is dropped when it is also the selected one; 0 clears the hot row.
TEST(TFormLanguage, TheSelectedRowIsNeverTheHotRow)
{
    TFormLanguage form(nullptr, kOffered);
    form.SelectLanguage(qvlib::kLanguageDutch);
    form.ListViewHotChange(qvlib::kLanguageDutch);
    EXPECT_EQ(form.HotLanguage(), 0);
    form.ListViewHotChange(qvlib::kLanguageGerman);
    EXPECT_EQ(form.HotLanguage(), qvlib::kLanguageGerman);
    form.ListViewHotChange(0);
    EXPECT_EQ(form.HotLanguage(), 0);
}

TEST(TFormLanguage, DoubleClickWithASelectionClosesWithOk)
{
    TFormLanguage form(nullptr, kOffered);
    form.SelectLanguage(qvlib::kLanguageDutch);
    // Queued before exec, which does not return until the form closes. Naming the form as context
    // drops the call if the form is gone.
    QTimer::singleShot(0, &form, [&form] { form.ListViewDblClick(); });
    EXPECT_EQ(form.exec(), TFormLanguage::kModalResultOK);

    TFormLanguage cancelled(nullptr, kOffered);
    QTimer::singleShot(0, &cancelled, [&cancelled] { cancelled.reject(); });
    EXPECT_EQ(cancelled.exec(), TFormLanguage::kModalResultCancel);
}

TEST(TFormLanguage, Screenshot)
{
    TFormLanguage form(nullptr, kOffered);
    // One row is selected and another is hot, so both ways of drawing a row are in the picture.
    form.SelectLanguage(qvlib::kLanguageDutch);
    form.ListViewHotChange(qvlib::kLanguageGerman);
    form.show();
    // Text is left out of the comparison because its drawing depends on the fonts of the machine.
    const QImage picture = form.grab().toImage();
    // Masked: the language names and the button captions.
    std::vector<QRect> masks;
    QListWidget* list = form.ListView();
    for (int row = 0; row < list->count(); ++row) {
        const QRect rowRect = list->visualItemRect(list->item(row));
        // Starts 30 pixels in, so the flag stays in the comparison, and leaves 2 pixels free at
        // the other edges.
        const QRect text(rowRect.left() + 30, rowRect.top() + 2, rowRect.width() - 32, rowRect.height() - 4);
        // Row rectangles are relative to the viewport while the picture covers the form, so the
        // corner is converted.
        masks.push_back(QRect(list->viewport()->mapTo(&form, text.topLeft()), text.size()));
    }
    for (QPushButton* button : {form.ButtonOK(), form.ButtonCancel()}) {
        // Inset by 4 pixels, so the button's frame is still compared.
        const QRect inner = button->rect().adjusted(4, 4, -4, -4);
        masks.push_back(QRect(button->mapTo(&form, inner.topLeft()), inner.size()));
    }
    golden::ExpectMatchesGolden(picture, "language-form.png", masks);
}

TEST(ChooseLanguage, ShowsThePreselectedLanguageAndReturnsTheChoice)
{
    // The -1 is no language, so the later check also proves that the queued function ran.
    int preselected = -1;
    QTimer::singleShot(0, [&preselected] {
        // ChooseLanguage makes its form itself, so the test finds it as the active modal window.
        auto* form = qobject_cast<TFormLanguage*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        preselected = form->SelectedLanguage();
        form->SelectLanguage(qvlib::kLanguageGerman);
        form->ButtonOK()->click();
    });
    // Passes the preselection in and brings the choice back.
    int language = qvlib::kLanguageDutch;
    EXPECT_TRUE(setup::ChooseLanguage(kOffered, language));
    EXPECT_EQ(preselected, qvlib::kLanguageDutch);
    EXPECT_EQ(language, qvlib::kLanguageGerman);

    // Closing the window counts as cancelling: the flag is set and the language keeps its earlier
    // value, German.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    bool cancelled = false;
    setup::ChooseLanguageCallback(language, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(language, qvlib::kLanguageGerman);
}

/*
 * Builds a dialog in which the user picks one of the available languages from a list with flags.
 * Each row carries its language number as item data, and 0 stands for no language. Selecting a row
 * or moving the mouse over it stores that number in the form, and the row delegate reads it back
 * when it paints. A selection also puts the button captions into the chosen language. The flags
 * come from m_imageList, which stays registered with the night screen while the dialog lives and
 * has the icons set again when it changes.
 */
#include "desktop-installer/Installer/TFormLanguage.h"

#include "desktop-installer/Installer/QvConsts.h"
#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/QvNightscreen.h"
#include "desktop-installer/Installer/QvPictures.h"
#include "desktop-installer/QvLib/QvLibApplication.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace setup {
namespace {

constexpr int kLanguageRole = Qt::UserRole;
// A third of full opacity for the selected row, about a tenth for the hot one.
constexpr int kSelectedStrength = 85;       // of 255
constexpr int kHotStrength = 25;
constexpr int kPanelBorder = 10;
constexpr int kButtonPanelHeight = 30;
constexpr QSize kButtonSize(100, 25);
constexpr int kButtonGap = 10;              // Cancel at 232, OK at 122 of 342

// Draws the selected and the hot row as a framed, tinted band and hides
// the style's own selection and focus marks.
class LanguageRowDelegate : public QStyledItemDelegate {
public:
    explicit LanguageRowDelegate(const TFormLanguage& form) : QStyledItemDelegate(nullptr), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int language = index.data(kLanguageRole).toInt();
        // A row without language data yields 0, the same value the form holds for no selection;
        // without the test it would be painted as selected.
        const bool selected = language != 0 && language == m_form.SelectedLanguage();
        const bool hot = language != 0 && language == m_form.HotLanguage();
        if (selected || hot) {
            const QRect band = option.rect.adjusted(1, 1, -1, -1);
            const QColor highlight = option.palette.color(QPalette::Highlight);
            QColor tint = highlight;
            tint.setAlpha(selected ? kSelectedStrength : kHotStrength);
            // An opaque base goes first, so that the translucent tint mixes with a known colour.
            painter->fillRect(band, option.palette.color(QPalette::Base));
            painter->fillRect(band, tint);
            painter->setPen(highlight);
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel past the rectangle's width and height. For a row 100
            // wide the band is 98, and an outline of 97 just covers it.
            painter->drawRect(band.adjusted(0, 0, -1, -1));
        }
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        QStyledItemDelegate::paint(painter, plain, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style decides only the width; the fixed height keeps the rows equal whatever the
        // font or icon.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TFormLanguage::kNodeHeight);
    }

private:
    const TFormLanguage& m_form;
};

QFont FormFont()
{
    QFont font("Tahoma");
    // 8 x 96 / 72 is 10.67, rounded to 11. A size in pixels does not change with the screen's dpi.
    font.setPixelSize(11);      // 8 points at 96 dpi
    return font;
}

} // namespace

TFormLanguage::TFormLanguage(QWidget* owner, qvlib::LanguageSet available) : QDialog(owner)
{
    // CustomizeWindowHint turns off the default title bar buttons, so the window gets a title but
    // no close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const qvlib::ProgInfo* info = qvlib::GetProgInfo();
    setWindowTitle(info != nullptr ? QString::fromStdString(info->name) : QStringLiteral("Display Settings"));
    setFont(FormFont());
    setFixedSize(kClientWidth, kClientHeight);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    m_panelContents = new QWidget(this);
    auto* contentsLayout = new QVBoxLayout(m_panelContents);
    contentsLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    m_pageControl = new QFrame(m_panelContents);
    m_pageControl->setFrameShape(QFrame::StyledPanel);
    contentsLayout->addWidget(m_pageControl);
    auto* pageLayout = new QVBoxLayout(m_pageControl);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_tabSheet = new QWidget(m_pageControl);
    pageLayout->addWidget(m_tabSheet);
    auto* sheetLayout = new QVBoxLayout(m_tabSheet);
    sheetLayout->setContentsMargins(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);

    m_listView = new QListWidget(m_tabSheet);
    m_listView->setObjectName("ListView");
    m_listView->setIconSize(QSize(24, 24));
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, itemEntered comes only while a mouse button is held, and no row would turn
    // hot on a plain move.
    m_listView->setMouseTracking(true);
    m_listView->setItemDelegate(new LanguageRowDelegate(*this));
    // A view does not take ownership of its delegate; as a child it is deleted with the list.
    m_listView->itemDelegate()->setParent(m_listView);
    // Mouse events of the list arrive at its viewport, so the filter has to sit there.
    m_listView->viewport()->installEventFilter(this);
    sheetLayout->addWidget(m_listView);
    formLayout->addWidget(m_panelContents);

    m_panelButtons = new QWidget(this);
    m_panelButtons->setFixedHeight(kButtonPanelHeight);
    auto* buttonLayout = new QHBoxLayout(m_panelButtons);
    buttonLayout->setContentsMargins(0, 0, kPanelBorder, 0);
    buttonLayout->setSpacing(kButtonGap);
    buttonLayout->addStretch();
    m_buttonOK = new QPushButton(m_panelButtons);
    m_buttonCancel = new QPushButton(m_panelButtons);
    for (QPushButton* button : {m_buttonOK, m_buttonCancel}) {
        button->setFixedSize(kButtonSize);
        buttonLayout->addWidget(button, 0, Qt::AlignTop);
    }
    m_buttonOK->setDefault(true);
    formLayout->addWidget(m_panelButtons);
    connect(m_buttonOK, &QPushButton::clicked, this, [this] { done(kModalResultOK); });
    connect(m_buttonCancel, &QPushButton::clicked, this, [this] { done(kModalResultCancel); });

    // Flags of unavailable languages are added too, so that language n is always image n - 1. If
    // only 2 and 5 are available, rows 0 and 1 use images 1 and 4.
    for (int id = 1; id <= qvlib::kLanguageCount; ++id) m_imageList.Add(FlagPicture(id));
    for (int id = 1; id <= qvlib::kLanguageCount; ++id) {
        if (!qvlib::InLanguages(id, available)) continue;
        auto* item = new QListWidgetItem(LanguageLocalName(id), m_listView);
        item->setData(kLanguageRole, id);
    }
    m_imageList.OnChange = [this] { ShowFlags(); };
    RegisterNightScreenImageList(CurrentNightScreen(), m_imageList);
    // Sets the first icons; the callback above covers only later changes.
    ShowFlags();
    connect(m_listView, &QListWidget::itemSelectionChanged, this, [this] { ListViewChange(); });
    connect(m_listView, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        ListViewHotChange(item != nullptr ? item->data(kLanguageRole).toInt() : 0);
    });
    // Nothing is selected yet, so this gives English captions and a disabled OK.
    UpdateButtons();
}

TFormLanguage::~TFormLanguage()
{
    // Cleared first, so that no late change calls ShowFlags on a form being destroyed. The list is
    // a member and must leave the register before it goes.
    m_imageList.OnChange = nullptr;
    UnregisterNightScreenImageList(CurrentNightScreen(), m_imageList);
}

void TFormLanguage::ShowFlags()
{
    for (int row = 0; row < m_listView->count(); ++row)
        m_listView->item(row)->setIcon(QIcon(QPixmap::fromImage(m_imageList.Image(RowLanguage(row) - 1))));
}

void TFormLanguage::SelectLanguage(int languageId)
{
    for (int row = 0; row < m_listView->count(); ++row) {
        // A language that has no row leaves the selection as it was.
        if (RowLanguage(row) != languageId) continue;
        m_listView->setCurrentRow(row);
        m_listView->item(row)->setSelected(true);
        return;
    }
}

void TFormLanguage::ListViewChange()
{
    const QList<QListWidgetItem*> selected = m_listView->selectedItems();
    m_selectedLanguage = selected.isEmpty() ? 0 : selected.front()->data(kLanguageRole).toInt();
    // A row is not hot and selected at once; the selection wins.
    if (m_hotLanguage == m_selectedLanguage) m_hotLanguage = 0;
    UpdateButtons();
    m_listView->viewport()->update();
}

void TFormLanguage::ListViewDblClick()
{
    // The same condition that enables OK, so a double click cannot accept an empty choice.
    if (m_selectedLanguage != 0) done(kModalResultOK);
}

void TFormLanguage::ListViewHotChange(int languageId)
{
    m_hotLanguage = languageId == m_selectedLanguage ? 0 : languageId;
    m_listView->viewport()->update();
}

// Escape reaches QDialog through reject; the override makes it end with the same result as the
// Cancel button.
void TFormLanguage::reject() { done(kModalResultCancel); }

bool TFormLanguage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listView->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ListViewDblClick();
            // Consumed, so the list does not also act on the double click that may have closed the
            // dialog.
            return true;
        }
        // No itemEntered follows when the mouse leaves the list, so the last hot row would keep
        // its tint.
        if (event->type() == QEvent::Leave) ListViewHotChange(0);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLanguage::UpdateButtons()
{
    const int language = m_selectedLanguage != 0 ? m_selectedLanguage : qvlib::kLanguageEnglish;
    m_buttonCancel->setText(GetLanguageTextFor(kCaptionCancel, language));
    m_buttonOK->setText(GetLanguageTextFor(kCaptionOK, language));
    m_buttonOK->setEnabled(m_selectedLanguage != 0);
}

int TFormLanguage::RowLanguage(int row) const
{
    return m_listView->item(row)->data(kLanguageRole).toInt();
}

} // namespace setup

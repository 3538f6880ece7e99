/*
 * Builds a message box from a caption, a text, a type and a bit set of buttons, runs it and
 * returns the result of the button that closed it. ShowMessageBox fills in defaults for
 * MessageBoxShow, which lets BuildMessageForm size the form and create its controls, then applies
 * help data and position and calls exec. Sizes are settled in order: common button width, wrapped
 * text, then client area, and the controls are placed last. Tables indexed by button kind and
 * message type supply captions and results, and the cache of button widths is shared by all boxes.
 */
#include "desktop-installer/Installer/QvMsgBox.h"

#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/QvMsgIcons.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <array>

namespace setup {
namespace {

constexpr int kIconSize = 32;
constexpr int kCaptionPadding = 8;

struct ButtonRow {
    int modalResult;
    TLanguageText caption;
};
// Indexed by button kind.
const std::array<ButtonRow, kMessageButtonKinds> kButtonRows = {{
    {kResultYes, {"&Yes", "&Ja", "&Ja"}},
    {kResultNo, {"&No", "&Nee", "&Nein"}},
    {kResultOK, {"OK", "OK", "OK"}},
    {kResultCancel, {"Cancel", "Annuleren", "Abbrechen"}},
    {3, {"&Abort", "&Afbreken", "&Abbrechen"}},
    {4, {"&Retry", "&Opnieuw", "&Wiederholen"}},
    {5, {"&Ignore", "&Negeren", "&Ignorieren"}},
    {8, {"&All", "&Alle", "&Alles"}},
    {9, {"N&o to All", "N&ee op alles", "N&ein zu Allem"}},
    {10, {"Yes to &All", "Ja op &alles", "Ja zu &Allem"}},
    {0, {"&Help", "&Help", "&Hilfe"}},
}};

// Indexed by message type; the custom type has no caption.
const std::array<TLanguageText, 4> kTypeCaptions = {{
    {"Warning", "Waarschuwing", "Warnung"},
    {"Error", "Fout", "Fehler"},
    {"Information", "Informatie", "Information"},
    {"Confirm", "Bevestiging", "Best\xC3\xA4tigung"},
}};

// The order in which the buttons stand in the row.
constexpr std::array<TMessageButton, kMessageButtonKinds> kButtonOrder = {
    kButtonYes, kButtonYesToAll, kButtonNo, kButtonNoToAll, kButtonOK, kButtonAbort,
    kButtonRetry, kButtonIgnore, kButtonAll, kButtonCancel, kButtonHelp,
};

// Indexed by language id - 1, then button kind. Zero-filled at start, and 0 means not measured
// yet.
std::array<std::array<int, kMessageButtonKinds>, qvlib::kLanguageCount> g_buttonWidths{};

bool Has(TMessageButtons buttons, TMessageButton kind) { return (buttons & ButtonBit(kind)) != 0; }

// The caption as drawn: "&" marks the mnemonic and is not shown.
QString VisibleCaption(const QString& caption)
{
    QString visible;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Drops the marker and keeps the character after it: "N&o to All" becomes "No to All" and
        // "&&" becomes "&". A lone "&" at the very end stays.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        visible += caption[i];
    }
    return visible;
}

struct Metrics {
    int horizontalMargin, verticalMargin, horizontalSpacing, verticalSpacing;
    int buttonWidth, buttonHeight, buttonSpacing;
};

// From the average character of the form's font, by integer multiply-divide.
Metrics FormMetrics(const QFontMetrics& fm)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = fm.horizontalAdvance(letters) / 52;
    const int height = fm.height();
    // Multiplying before dividing keeps the fraction until the end. With an average width of 6 and
    // a height of 13 this gives margins 12 and 13, spacings 15 and 16, a 75 x 22 button and a
    // button gap of 6.
    return {8 * width / 4, 8 * height / 8, 10 * width / 4, 10 * height / 8,
            50 * width / 4, 14 * height / 8, 4 * width / 4};
}

int MeasuredButtonWidth(const QFontMetrics& fm, TMessageButton kind)
{
    const int language = qvlib::GetCurrentLanguage();
    // The reference points into the cache, so the assignment below stores the width for later
    // boxes. The current language must be 1 to kLanguageCount, as the index is not checked here.
    int& cached = g_buttonWidths[static_cast<std::size_t>(language - 1)][kind];
    if (cached == 0) cached = fm.horizontalAdvance(VisibleCaption(MessageButtonCaption(kind))) + kCaptionPadding;
    return cached;
}

TMessageButton DefaultButton(TMessageButtons buttons)
{
    // OK wins even when kButtonsDefaultNo is set. Yes and No (3) give Yes, and 0x8003 gives No.
    // Retry is the last resort even when it is not in the set, and then no button is made the
    // default.
    if (Has(buttons, kButtonOK)) return kButtonOK;
    if ((buttons & kButtonsDefaultNo) != 0 && Has(buttons, kButtonNo)) return kButtonNo;
    return Has(buttons, kButtonYes) ? kButtonYes : kButtonRetry;
}

TMessageButton CancelButton(TMessageButtons buttons)
{
    // Chooses whose result stands for a cancelled box: Yes and No without Cancel give No (7). OK
    // (1) is the answer when neither Cancel nor No is there, whether or not OK is in the set.
    if (Has(buttons, kButtonCancel)) return kButtonCancel;
    return Has(buttons, kButtonNo) ? kButtonNo : kButtonOK;
}

QRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}

// The window a box opens over: the active modal form or window, else the
// shown top-level window (the wizard's main form while it is not active);
// none before the first window shows (an error at start).
QWindow* OwnerWindow()
{
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) owner = QApplication::activeWindow();
    if (owner == nullptr) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A widget has no window handle until its native window exists, and without one it
            // cannot serve as the transient parent.
            if (widget->isVisible() && widget->windowHandle() != nullptr) {
                owner = widget;
                break;
            }
        }
    }
    return owner != nullptr ? owner->windowHandle() : nullptr;
}

} // namespace

QString MessageTypeCaption(uint8_t messageType)
{
    return messageType < kTypeCaptions.size() ? GetLanguageText(kTypeCaptions[messageType]) : QString();
}

QString MessageButtonCaption(uint8_t kind)
{
    return kind < kButtonRows.size() ? GetLanguageText(kButtonRows[kind].caption) : QString();
}

// Help has result 0 like an unknown kind, which is harmless because its click handler does not
// close the box with a result.
int MessageButtonResult(uint8_t kind) { return kind < kButtonRows.size() ? kButtonRows[kind].modalResult : 0; }

int CachedButtonWidth(int languageId, uint8_t kind)
{
    if (languageId < 1 || languageId > qvlib::kLanguageCount || kind >= kMessageButtonKinds) return 0;
    return g_buttonWidths[static_cast<std::size_t>(languageId - 1)][kind];
}

std::unique_ptr<TMessageForm> BuildMessageForm(const QString& caption, const QString& text,
                                               const QString& iconName, uint8_t messageType,
                                               TMessageButtons buttons, bool shield)
{
    auto form = std::make_unique<TMessageForm>(nullptr);
    form->setLayoutDirection(QApplication::layoutDirection());
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Transient for the window it answers, so the window system keeps the box
    // above the wizard (and with it on the taskbar) instead of letting it open
    // behind. Only the native window is tied: the form keeps its single owner,
    // the caller, and outlives no parent widget.
    if (QWindow* owner = OwnerWindow()) {
        // Asking for the id forces the native window to be created; before that windowHandle()
        // would be null.
        form->winId();
        form->windowHandle()->setTransientParent(owner);
    }
    const QFontMetrics fm(form->font());
    Metrics m = FormMetrics(fm);
    for (TMessageButton kind : kButtonOrder) {
        // The buttons share one width, so the widest caption in the set widens them all.
        if (Has(buttons, kind)) m.buttonWidth = std::max(m.buttonWidth, MeasuredButtonWidth(fm, kind));
    }

    const QRect screen = ScreenRect();
    // Wraps at half the screen width, 960 on a screen 1920 wide. The height of 0 is just a
    // starting value: the returned rectangle grows to the height the wrapped text needs.
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    // The custom type reserves room for an icon when an icon name is given; the four standard
    // types do so in any case.
    const bool hasIcon = messageType < kMessageCustom || !iconName.isEmpty();
    const int iconTextWidth = hasIcon ? textRect.width() + kIconSize + m.horizontalSpacing : textRect.width();
    const int iconTextHeight = hasIcon ? std::max(textRect.height(), kIconSize) : textRect.height();

    int buttonCount = 0;
    for (TMessageButton kind : kButtonOrder) buttonCount += Has(buttons, kind) ? 1 : 0;
    // There is one gap fewer than there are buttons: three of width 75 with gaps of 6 take 237.
    // The test for 0 keeps an empty set from giving a negative width.
    const int groupWidth = buttonCount == 0 ? 0 : buttonCount * m.buttonWidth + (buttonCount - 1) * m.buttonSpacing;

    const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * m.horizontalMargin;
    const int clientHeight = iconTextHeight + m.buttonHeight + m.verticalSpacing + 2 * m.verticalMargin;
    form->setFixedSize(clientWidth, clientHeight);
    form->move(screen.width() / 2 - clientWidth / 2, screen.height() / 2 - clientHeight / 2);

    if (!caption.isEmpty()) form->setWindowTitle(caption);
    else if (messageType != kMessageCustom) form->setWindowTitle(MessageTypeCaption(messageType));

    const bool rightToLeft = form->layoutDirection() == Qt::RightToLeft;
    // Takes left-to-right coordinates and mirrors them for a right-to-left layout: in a client
    // width of 300, a 32 wide icon at left 12 lands at 256. Place controls through it, or they
    // will not follow the layout direction.
    auto place = [&](QWidget& widget, int left, int top, int width, int height) {
        widget.setGeometry(rightToLeft ? clientWidth - left - width : left, top, width, height);
    };
    if (hasIcon) {
        // The form is the parent of the label, as of the text and buttons below, and deletes them
        // with itself.
        auto* icon = new QLabel(form.get());
        icon->setObjectName("Image");
        place(*icon, m.horizontalMargin, m.verticalMargin, kIconSize, kIconSize);
        LoadMessageIcon(messageType, true, kIconSize, *icon);
    }
    auto* message = new QLabel(text, form.get());
    message->setObjectName("Message");
    message->setWordWrap(true);
    // Plain text keeps the label from reading a message with angle brackets as markup, and matches
    // the way the text was measured.
    message->setTextFormat(Qt::PlainText);
    // The text starts after the icon and its gap: 32 + 15 + 12 = 59 with a spacing of 15 and a
    // margin of 12, or at the margin when there is no icon.
    place(*message, iconTextWidth - textRect.width() + m.horizontalMargin, m.verticalMargin,
          textRect.width(), textRect.height());

    const TMessageButton defaultButton = DefaultButton(buttons);
    const TMessageButton cancelButton = CancelButton(buttons);
    form->SetCancelResult(MessageButtonResult(cancelButton));
    int x = (clientWidth - groupWidth) / 2;
    const int top = iconTextHeight + m.verticalMargin + m.verticalSpacing;
    for (TMessageButton kind : kButtonOrder) {
        if (!Has(buttons, kind)) continue;
        auto* button = new QPushButton(MessageButtonCaption(kind), form.get());
        button->setObjectName(QString::fromLatin1("Button%1").arg(kind));
        place(*button, x, top, m.buttonWidth, m.buttonHeight);
        // Enter presses the focused button, which carries the default frame
        // while it has the focus; elsewhere the default button's.
        button->setDefault(kind == defaultButton);
        button->setAutoDefault(true);
        // A plain pointer is enough for the handlers: the buttons are children of the form and
        // cannot click after it is gone.
        TMessageForm* owner = form.get();
        if (kind == kButtonHelp) {
            QObject::connect(button, &QPushButton::clicked, owner, [owner] { owner->HelpButtonClick(); });
        } else {
            // Copied into the handler by value, since this local is gone by the time of the click;
            // done() ends exec with it.
            const int result = MessageButtonResult(kind);
            QObject::connect(button, &QPushButton::clicked, owner, [owner, result] { owner->done(result); });
        }
        // The shield goes on the Yes button alone; in a set without Yes the flag has no effect.
        if (kind == kButtonYes && shield) form->SetShieldButton(button);
        x += m.buttonWidth + m.buttonSpacing;
    }
    return form;
}

int MessageBoxShow(const QString& caption, const QString& text, const QString& iconName,
                   uint8_t messageType, TMessageButtons buttons, int helpContext, int left, int top,
                   const QString& helpFile, bool shield)
{
    std::unique_ptr<TMessageForm> form = BuildMessageForm(caption, text, iconName, messageType, buttons, shield);
    form->SetHelpContext(helpContext);
    form->SetHelpFile(helpFile);
    // Each coordinate is replaced on its own: left 10 with top -1 moves the box sideways and keeps
    // it centred vertically.
    if (left >= 0) form->move(left, form->y());
    if (top >= 0) form->move(form->x(), top);
    return form->exec();
}

int ShowMessageBox(const QString& text, uint8_t messageType, TMessageButtons buttons, bool shield,
                   int helpContext)
{
    return MessageBoxShow(QString(), text, QString(), messageType, buttons, helpContext, -1, -1, QString(), shield);
}

} // namespace setup

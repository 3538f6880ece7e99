// CDialogForm: the menu bar of each kind on portrait, landscape and square
// screens at 96 and 192 dpi, paging through taps on the page buttons, the
// page indicator, the results of close and OK, the text captions that
// stand in for missing pictures, rotation, and captions of any length.
#include "QvLibC/UI/QvDialogForm.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PixelPoint;

// Builds dialog forms on a simulated screen, drives them with page changes, pen input and
// rotation, and compares control bounds, label texts, modal results and single pixels with fixed
// expectations. The geometry and paging tables feed loops that set up a fresh bench and form for
// each row. PagedDialog supplies the content panel and appends the pages it shows to one static
// list, so a test clears that list before the action it measures. Bounds and pixels are read after
// SetVisible and PumpQueuedMessages.
struct Box {
    int32_t left, top, width, height;
    bool operator==(const Box&) const = default;
};

// A null control gives the box of -1 values instead of a crash, so a button that the dialog kind
// does not have can be compared like the others.
Box BoxOf(const CControl* control)
{
    if (control == nullptr) return Box{-1, -1, -1, -1};
    return Box{control->Left(), control->Top(), control->Width(), control->Height()};
}

// GoogleTest finds this function by its name and the namespace of Box, and uses it to print both
// boxes when a comparison fails.
void PrintTo(const Box& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// Must stay equal to what BoxOf returns for a null pointer, or the rows without a close or OK
// button fail.
constexpr Box kNone{-1, -1, -1, -1};

// A dialog whose content panel has a chosen number of pages.
class PagedDialog : public CDialogForm {
public:
    // The callback is set before the panel is attached and given its pages, so a page shown by
    // those steps is recorded too. It captures nothing and can therefore write only to the static
    // list.
    PagedDialog(const CStr& caption, DialogKind kind, int32_t pages) : CDialogForm(caption, kind, nullptr)
    {
        auto* panel = new CPanel(this);
        panel->OnShowPage = [](CControl*, CPanel*, int32_t page) { ShownPages.push_back(page); };
        SetContentPanel(panel);
        panel->SetPageCount(pages);
    }
    // Shared by all instances and not emptied by the constructor: entries of an earlier form stay
    // until a test clears them.
    static inline std::vector<int32_t> ShownPages;
};

// Reads the string the label holds, not what is painted.
std::string PageText(const CDialogForm& form)
{
    return std::string(form.PageLabel()->Text.Text());
}

// "page/count", built with append (g++ -O3 warns falsely on literal chains).
std::string PageOfCount(int32_t page, int32_t count)
{
    std::string text = std::to_string(page);
    text += '/';
    text += std::to_string(count);
    return text;
}

// One case: a screen and a dialog kind go in, the boxes of the controls are expected back. The
// form fills the screen from (0, 0).
struct GeometryRow {
    const char* name;
    ScreenShape shape;
    DialogKind kind;
    // In a landscape column the split positions are truncated, so heights can differ by one pixel
    // but leave no gap. 222 px in quarters gives offsets 0, 55, 111, 166 and 222: from y = 18 the
    // cells start at 18, 73, 129 and 184 and are 55, 56, 55 and 56 high.
    Box close, ok, prev, next, caption, page, panel;
};

// Portrait 240 x 320: a title of 17 px, the menu bar 40 px high at y = 280,
// four buttons 60 px wide or three 80 px wide. Landscape 320 x 240: a
// button column 45 px wide at x = 275 from y = 18 down (222 px in quarters
// or thirds), next above previous. At 192 dpi every size doubles, the
// column too (45 x 480 / 240 = 90).
const GeometryRow kGeometry[] = {
    {"portrait_kind1", {240, 320, 96}, DialogKind::CloseOK,
     {0, 280, 60, 40}, {60, 280, 60, 40}, {120, 280, 60, 40}, {180, 280, 60, 40},
     {0, 0, 200, 17}, {170, 0, 70, 17}, {0, 18, 240, 261}},
    {"portrait_kind0", {240, 320, 96}, DialogKind::OK,
     kNone, {0, 280, 80, 40}, {80, 280, 80, 40}, {160, 280, 80, 40},
     {0, 0, 200, 17}, {170, 0, 70, 17}, {0, 18, 240, 261}},
    {"portrait_kind2", {240, 320, 96}, DialogKind::Close,
     {0, 280, 80, 40}, kNone, {80, 280, 80, 40}, {160, 280, 80, 40},
     {0, 0, 200, 17}, {170, 0, 70, 17}, {0, 18, 240, 261}},
    {"landscape_kind1", {320, 240, 96}, DialogKind::CloseOK,
     {275, 18, 45, 55}, {275, 73, 45, 56}, {275, 184, 45, 56}, {275, 129, 45, 55},
     {0, 0, 280, 17}, {250, 0, 70, 17}, {0, 18, 274, 222}},
    {"landscape_kind0", {320, 240, 96}, DialogKind::OK,
     kNone, {275, 18, 45, 74}, {275, 166, 45, 74}, {275, 92, 45, 74},
     {0, 0, 280, 17}, {250, 0, 70, 17}, {0, 18, 274, 222}},
    {"landscape_kind2", {320, 240, 96}, DialogKind::Close,
     {275, 18, 45, 74}, kNone, {275, 166, 45, 74}, {275, 92, 45, 74},
     {0, 0, 280, 17}, {250, 0, 70, 17}, {0, 18, 274, 222}},
    {"square_kind1", {240, 240, 96}, DialogKind::CloseOK,
     {0, 200, 60, 40}, {60, 200, 60, 40}, {120, 200, 60, 40}, {180, 200, 60, 40},
     {0, 0, 200, 17}, {170, 0, 70, 17}, {0, 18, 240, 181}},
    {"portrait_192_kind1", {480, 640, 192}, DialogKind::CloseOK,
     {0, 560, 120, 80}, {120, 560, 120, 80}, {240, 560, 120, 80}, {360, 560, 120, 80},
     {0, 0, 400, 34}, {340, 0, 140, 34}, {0, 36, 480, 522}},
    {"landscape_192_kind1", {640, 480, 192}, DialogKind::CloseOK,
     {550, 36, 90, 111}, {550, 147, 90, 111}, {550, 369, 90, 111}, {550, 258, 90, 111},
     {0, 0, 560, 34}, {500, 0, 140, 34}, {0, 36, 548, 444}},
    {"landscape_192_kind2", {640, 480, 192}, DialogKind::Close,
     {550, 36, 90, 148}, kNone, {550, 332, 90, 148}, {550, 184, 90, 148},
     {0, 0, 560, 34}, {500, 0, 140, 34}, {0, 36, 548, 444}},
};

TEST(CDialogForm, MenuBarTitleAndPanelOfEachKindAndScreen)
{
    for (const GeometryRow& row : kGeometry) {
        SCOPED_TRACE(row.name);
        // The bench is declared before the form, so the screen exists when the form is built and
        // is still there when the form is destroyed.
        DialogBench bench(row.shape);
        PagedDialog form(CStr("Settings"), row.kind, 1);
        form.SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(BoxOf(&form), (Box{0, 0, row.shape.width, row.shape.height}));
        EXPECT_EQ(BoxOf(form.CloseButton()), row.close);
        EXPECT_EQ(BoxOf(form.OKButton()), row.ok);
        EXPECT_EQ(BoxOf(form.PrevButton()), row.prev);
        EXPECT_EQ(BoxOf(form.NextButton()), row.next);
        // The expected boxes of the two title labels overlap: at 240 px the caption ends at 200
        // while the page label starts at 170.
        EXPECT_EQ(BoxOf(form.CaptionLabel()), row.caption);
        EXPECT_EQ(BoxOf(form.PageLabel()), row.page);
        // The panel leaves room for a separator beside the menu bar. In portrait it ends at 18 +
        // 261 = 279 and the bar starts at 280; in landscape it is 274 wide and the column starts
        // at 275. At 192 dpi the gap is 2 px.
        EXPECT_EQ(BoxOf(form.ContentPanel()), row.panel);
        // Alignment 7 is middle right, which keeps the page text at the right edge of the title.
        EXPECT_EQ(form.PageLabel()->Alignment, 7);
        EXPECT_EQ(form.CaptionLabel()->TextMargin, form.PageLabel()->TextMargin);
    }
}

// One press: the panel stands on page from, the chosen button gets its pen-down number pressCount,
// and page to must follow.
struct PagingRow {
    const char* name;
    int32_t pages;
    int32_t from;
    int32_t pressCount;          // the pen-downs of this press, the tap's included
    bool next;
    int32_t to;
};

// The step grows with the pen-downs: 1 page for the first, 10 at 2 to 10, 20 at 11 and 50 at 21. A
// step past either end lands on the opposite end and does not carry the remainder over: 5 + 10 =
// 15 of 12 pages gives page 1, not page 3.
const PagingRow kPaging[] = {
    {"next_steps_one", 12, 5, 1, true, 6},
    {"previous_steps_one", 12, 5, 1, false, 4},
    {"next_on_the_last_wraps_to_the_first", 12, 12, 1, true, 1},
    {"previous_on_the_first_wraps_to_the_last", 12, 1, 1, false, 12},
    {"press_of_2_steps_ten", 12, 1, 2, true, 11},
    {"press_of_5_past_the_end_wraps_to_the_first", 12, 5, 5, true, 1},
    {"press_of_5_before_the_start_wraps_to_the_last", 12, 5, 5, false, 12},
    {"press_of_11_steps_twenty", 30, 3, 11, true, 23},
    {"press_of_21_steps_fifty", 60, 60, 21, false, 10},
    {"press_of_10_still_steps_ten", 30, 3, 10, true, 13},
};

TEST(CDialogForm, PageButtonsPageOnPenDownAndWrap)
{
    for (const PagingRow& row : kPaging) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96});
        PagedDialog form(CStr("Pages"), DialogKind::CloseOK, row.pages);
        form.SetVisible(true);
        form.ContentPanel()->SetPage(row.from);
        PumpQueuedMessages();
        // Drops the pages recorded while the form was set up and moved to its start page, so that
        // the list holds what the press causes.
        PagedDialog::ShownPages.clear();
        CButton* button = row.next ? form.NextButton() : form.PrevButton();
        // The pen-down injected next adds the last count. For the row with 11, the button is set
        // to 10, the pen-down makes it 11, and the step of 20 leads from page 3 to 23.
        button->PressCount = row.pressCount - 1;       // the earlier pen-downs of a held press
        platform::InjectPen(platform::PenAction::Down, DialogBench::CentreOf(*button), 1000);
        PumpQueuedMessages();
        // Paged on the pen-down already, before any pen-up.
        EXPECT_EQ(form.ContentPanel()->CurrentPage(), row.to);
        // Comparing with a list of one entry also fails if the same page is shown twice.
        EXPECT_EQ(PagedDialog::ShownPages, std::vector<int32_t>{row.to});
        EXPECT_EQ(PageText(form), PageOfCount(row.to, row.pages));
        platform::InjectPen(platform::PenAction::Up, DialogBench::CentreOf(*button), 1050);
        PumpQueuedMessages();
        // The pen-up must not page a second time, and a page button must not end the dialog.
        EXPECT_EQ(form.ContentPanel()->CurrentPage(), row.to);
        EXPECT_EQ(form.ModalResult, kModalNone);
    }
}

TEST(CDialogForm, OnePageShowsOneOfOneAndDisablesPaging)
{
    DialogBench bench({240, 320, 96});
    PagedDialog form(CStr("One"), DialogKind::CloseOK, 1);
    form.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(PageText(form), "1/1");
    EXPECT_FALSE(form.PrevButton()->Enabled);
    EXPECT_FALSE(form.NextButton()->Enabled);
    EXPECT_EQ(form.PrevButton()->DisabledFrameColour, 0xEBEBEBu);      // no frame when disabled
    PagedDialog::ShownPages.clear();
    // The list was cleared just before, so a single page shown by the disabled button would be
    // seen.
    bench.Tap(DialogBench::CentreOf(*form.NextButton()));
    EXPECT_TRUE(PagedDialog::ShownPages.empty());
    // Two pages enable both; back to one disables them again.
    form.ContentPanel()->SetPageCount(2);
    // No messages are pumped after the page count changes: the buttons and the label must follow
    // within the call itself.
    EXPECT_TRUE(form.PrevButton()->Enabled && form.NextButton()->Enabled);
    EXPECT_EQ(PageText(form), "1/2");
    form.ContentPanel()->SetPageCount(1);
    EXPECT_FALSE(form.PrevButton()->Enabled || form.NextButton()->Enabled);
}

TEST(CDialogForm, WithoutAContentPanelThePageLabelIsEmpty)
{
    DialogBench bench({240, 320, 96});
    // The plain form is used here because PagedDialog would attach a panel.
    CDialogForm form(CStr("Empty"), DialogKind::Close, nullptr);
    form.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(PageText(form), "");
    EXPECT_FALSE(form.PrevButton()->Enabled);
    EXPECT_FALSE(form.NextButton()->Enabled);
    // Painted without a panel: the background and the title line only.
    EXPECT_EQ(DialogBench::ScreenPixel(120, 150), 0xFFFFFFu);
    // Row 17 lies between the title, rows 0 to 16, and the content area, which starts at 18.
    EXPECT_EQ(DialogBench::ScreenPixel(120, 17), 0x000000u);
}

TEST(CDialogForm, CloseAndOKEndTheModalRun)
{
    struct Row {
        const char* name;
        DialogKind kind;
        bool tapClose;
        int32_t result;
    };
    const Row rows[] = {{"close_of_kind1", DialogKind::CloseOK, true, kModalCancel},
                        {"ok_of_kind1", DialogKind::CloseOK, false, kModalOK},
                        {"ok_of_kind0", DialogKind::OK, false, kModalOK},
                        {"close_of_kind2", DialogKind::Close, true, kModalCancel}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96});
        PagedDialog form(CStr("Modal"), row.kind, 3);
        // The tap is injected once the form is shown (pen input goes to the
        // visible window under the pen) and played by the modal loop.
        struct Script {
            DialogBench* bench;
            // The OK kind has no close button, so its row must keep tapClose false; otherwise the
            // script would dereference null.
            CButton* button;
        } script{&bench, row.tapClose ? form.CloseButton() : form.OKButton()};
        // The callback captures nothing and reaches the script through the context pointer. The
        // script is a local that lives until ShowModal has returned.
        form.OnShowEvent = {[](void* context, CWindow*) {
                                auto* s = static_cast<Script*>(context);
                                s->bench->QueueTap(DialogBench::CentreOf(*s->button));
                            },
                            &script};
        // ShowModal returns only when the dialog has a result, so the tap must be arranged before
        // this call.
        EXPECT_EQ(form.ShowModal(), row.result);
        EXPECT_FALSE(form.Visible());
    }
}

TEST(CDialogForm, MissingPicturesGiveCaptionsInTheCurrentLanguage)
{
    struct Row {
        const char* name;
        int32_t language;
        const char* close;
        const char* ok;
        const char* prev;
        const char* next;
    };
    // The German text is split after \xE4 because a hex escape takes every hex digit that follows,
    // and the c of the next part would be read as one.
    const Row rows[] = {{"english", LanguageEnglish, "Cancel", "OK", "Prev", "Next"},
                        {"dutch", LanguageDutch, "Annuleren", "OK", "Vorig", "Volgend"},
                        {"german", LanguageGerman, "Annullieren", "OK", "Vorige", "N\xE4" "chste"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96}, GUIPictures::Missing);
        // Languages are made available before one is chosen, and both happen before the form is
        // built, because the captions are read straight after its construction.
        SetAvailableLanguages(0x7);
        SetLanguage(row.language);
        CDialogForm form(CStr("Texts"), DialogKind::CloseOK, nullptr);
        EXPECT_EQ(form.CloseButton()->Picture(), nullptr);
        EXPECT_STREQ(form.CloseButton()->Caption().Text(), row.close);
        EXPECT_STREQ(form.OKButton()->Caption().Text(), row.ok);
        EXPECT_STREQ(form.PrevButton()->Caption().Text(), row.prev);
        EXPECT_STREQ(form.NextButton()->Caption().Text(), row.next);
    }
    DialogBench bench({240, 320, 96});
    CDialogForm form(CStr("Pictures"), DialogKind::CloseOK, nullptr);
    // With pictures present the button has a picture and an empty caption, the reverse of the rows
    // above.
    EXPECT_NE(form.CloseButton()->Picture(), nullptr);
    EXPECT_STREQ(form.CloseButton()->Caption().Text(), "");
}

TEST(CDialogForm, RotationMovesTheMenuBarWithoutNewControls)
{
    DialogBench bench({240, 320, 96});
    PagedDialog form(CStr("Turn"), DialogKind::CloseOK, 4);
    form.SetVisible(true);
    PumpQueuedMessages();
    // The pointers and the child count are taken before the rotation. Equal pointers show that
    // these buttons were kept, and the count would reveal extra controls added beside them.
    CButton* const close = form.CloseButton();
    CButton* const next = form.NextButton();
    const int32_t children = form.Children().Count();
    platform::RotateScreen();
    PumpQueuedMessages();
    EXPECT_EQ(BoxOf(&form), (Box{0, 0, 320, 240}));
    EXPECT_EQ(form.CloseButton(), close);
    EXPECT_EQ(form.NextButton(), next);
    EXPECT_EQ(form.Children().Count(), children);
    EXPECT_EQ(BoxOf(close), (Box{275, 18, 45, 55}));
    EXPECT_EQ(BoxOf(next), (Box{275, 129, 45, 55}));
    EXPECT_EQ(BoxOf(form.ContentPanel()), (Box{0, 18, 274, 222}));
    // The separator left of the column is drawn; the column's cells are there.
    EXPECT_EQ(DialogBench::ScreenPixel(274, 100), 0x000000u);
    platform::RotateScreen();
    PumpQueuedMessages();
    // Turning back must restore the portrait boxes exactly, so nothing of the landscape layout may
    // remain.
    EXPECT_EQ(BoxOf(close), (Box{0, 280, 60, 40}));
    EXPECT_EQ(BoxOf(form.ContentPanel()), (Box{0, 18, 240, 261}));
    EXPECT_EQ(DialogBench::ScreenPixel(100, 279), 0x000000u);           // the line above the menu bar
}

TEST(CDialogForm, CaptionsOfAnyLengthStayInTheTitleBar)
{
    DialogBench bench({240, 320, 96});
    // Each call builds, shows and destroys its own form on the same bench, so the two pixel lists
    // differ only through the caption.
    auto screenBelowTitle = [](const CStr& caption) {
        PagedDialog form(caption, DialogKind::Close, 2);
        form.SetVisible(true);
        PumpQueuedMessages();
        std::vector<uint32_t> pixels;
        // Starts below the title, which covers rows 0 to 16, since only those rows may change with
        // the caption.
        for (int32_t y = 17; y < 320; ++y)
            for (int32_t x = 0; x < 240; ++x) pixels.push_back(DialogBench::ScreenPixel(x, y));
        EXPECT_EQ(PageText(form), "1/2");
        return pixels;
    };
    const std::vector<uint32_t> empty = screenBelowTitle(CStr(""));
    const std::vector<uint32_t> longOne = screenBelowTitle(CStr(std::string(400, 'W').c_str()));
    EXPECT_EQ(empty, longOne);
    PagedDialog form(CStr("x"), DialogKind::Close, 2);
    // The form is never shown here: the label and the stored caption must follow SetCaption
    // without a layout or paint.
    form.SetCaption(CStr(""));
    EXPECT_STREQ(form.CaptionLabel()->Text.Text(), "");
    form.SetCaption(CStr("New"));
    EXPECT_STREQ(form.CaptionLabel()->Text.Text(), "New");
    EXPECT_STREQ(form.Caption().Text(), "New");
}

} // namespace

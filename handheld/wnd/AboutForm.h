// AboutForm.h: the about box of the main menu: product name and version,
// the program's date, the maker's name, address, country and web address,
// and a notice line with the year of the program's date, over an OK button
// across the bottom. The constructor runs the modal loop; it returns when
// the user tapped OK (or the form was closed), and the opener deletes it.
// Texts are Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvWindow.h"

#include <memory>

class CButton;
class CFont;
class CLabel;

// The eight-language texts of the box (English, Dutch and German offered).
extern const CLanguageText kAboutCaption;
extern const CLanguageText kAboutVersionHeading;
extern const CLanguageText kAboutMakerCountry;

class CAboutForm : public CWindow {
public:
    explicit CAboutForm(CWindow* owner);
    ~CAboutForm() override;

    void Relayout(int32_t orientation) override;

    CLabel* VersionHeading() const { return m_versionHeading; }
    CLabel* ProductLine() const { return m_productLine; }
    CLabel* DateLine() const { return m_dateLine; }
    CLabel* CountryLine() const { return m_countryLine; }
    CLabel* NoticeLine() const { return m_noticeLine; }
    CButton* OKButton() const { return m_okButton; }

    // Builds and lays out the box without running its modal loop (the
    // constructor's first half; tests look at the box this way).
    struct NoModalLoop {};
    CAboutForm(CWindow* owner, NoModalLoop);

private:
    void BuildControls();
    // The text height of a font on the screen's back buffer.
    static int32_t TextHeight(const CFont& font);

    std::unique_ptr<CFont> m_normalFont;
    std::unique_ptr<CFont> m_headingFont;
    std::unique_ptr<CFont> m_buttonFont;
    // Children of the form: deleted with its control tree.
    CLabel* m_versionHeading = nullptr;
    CLabel* m_productLine = nullptr;
    CLabel* m_dateLine = nullptr;
    CLabel* m_makerLine = nullptr;
    CLabel* m_streetLine = nullptr;
    CLabel* m_townLine = nullptr;
    CLabel* m_countryLine = nullptr;
    CLabel* m_webLine = nullptr;
    CLabel* m_noticeLine = nullptr;
    CButton* m_okButton = nullptr;
};

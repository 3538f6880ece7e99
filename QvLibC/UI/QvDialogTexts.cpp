/*
 * Defines the dialog captions as constant tables with one string per language slot; the header has
 * to be included because its extern declarations give these const objects external linkage.
 */
#include "QvLibC/UI/QvDialogTexts.h"

// English, Dutch, German, French, Spanish, Italian, Danish, Swedish.
const CLanguageText DialogTextCancel = {
    {"Cancel", "Annuleren", "Annullieren", "Annuler", "Cancelar", "Annulla", "Fortryd", "Avbryt"}};
const CLanguageText DialogTextOK = {{"OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK"}};
const CLanguageText DialogTextPrev = {{"Prev", "Vorig", "Vorige", "", "", "", "Forrige", ""}};
// The literal is split after \xE4 because a hex escape takes in every hex digit that follows, and
// the c of "chste" is one.
const CLanguageText DialogTextNext = {{"Next", "Volgend", "N\xE4" "chste", "", "", "", "N\xE6" "ste", ""}};

// Strings are matched to languages by position alone, so a missing translation has to stay as ""
// to keep later ones in their slots.
const CLanguageText DialogTextYes = {{"Yes", "Ja", "Ja", "", "", "", "", ""}};
const CLanguageText DialogTextYesToAll = {{"Yes to All", "Ja op alles", "Ja zu Allem", "", "", "", "", ""}};
const CLanguageText DialogTextNo = {{"No", "Nee", "Nein", "", "", "", "", ""}};
const CLanguageText DialogTextNoToAll = {{"No to All", "Nee op alles", "Nein zu Allem", "", "", "", "", ""}};
const CLanguageText DialogTextAbort = {{"Abort", "Afbreken", "Abbrechen", "", "", "", "", ""}};
const CLanguageText DialogTextRetry = {{"Retry", "Opnieuw", "Wiederholen", "", "", "", "", ""}};
const CLanguageText DialogTextIgnore = {{"Ignore", "Negeren", "Ignorieren", "", "", "", "", ""}};
const CLanguageText DialogTextAll = {{"All", "Alle", "Alles", "", "", "", "", ""}};
const CLanguageText DialogTextHelp = {
    {"Help", "Help", "Hilfe", "Aide", "Ayuda", "Aiuto", "Hj\xE6" "lp", "Hj\xE4" "lp"}};

const CLanguageText DialogTextWarning = {
    {"Warning", "Waarschuwing", "Warnung", "Attention", "Peligro", "Attenzione", "Advarsel", "Varning"}};

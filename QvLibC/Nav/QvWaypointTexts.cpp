#include "QvLibC/Nav/QvWaypointTexts.h"

// Slots: English, Dutch, German, French, Spanish, Italian, Danish, Swedish;
// "" shows English.
const CLanguageText UngroupedText = {{"Ungrouped", "Niet gegroepeerd", "Nicht gruppiert", "", "", "", "Ugrupperet", ""}};
const CLanguageText DefaultTypeText = {{"Default type", "Standaard type", "Standard Typ", "", "", "", "", ""}};
const CLanguageText RouteText = {{"Route", "Route", "Route", "", "", "", "", ""}};

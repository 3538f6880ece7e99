// QvWaypointTexts.h: the texts the waypoint model shows for its defaults.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"

// Name of both default groups (plain and callback).
extern const CLanguageText UngroupedText;
// Name of the manager's default type.
extern const CLanguageText DefaultTypeText;
// Prefix of new route names ("Route 1", "Route 2", ...), without the blank.
extern const CLanguageText RouteText;

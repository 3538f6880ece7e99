/*
 * Supplies a Load and Save that succeed without touching the settings.
 */
#include "QvLibC/NavMsg/QvNavMsgPortSettings.h"

#include "QvLibC/Base/QvErrors.h"

void CNavMsgPortSettings::Load(const CStr&, int32_t& error) { error = ErrNone; }

void CNavMsgPortSettings::Save(const CStr&, int32_t& error) { error = ErrNone; }

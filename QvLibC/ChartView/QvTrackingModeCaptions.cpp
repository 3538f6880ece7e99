/*
 * Maps a tracking mode number to its caption through a constant table in which the position is the
 * mode, so the order of the entries matters. The result points to static data that callers neither
 * own nor free.
 */
#include "QvLibC/ChartView/QvTrackingModeCaptions.h"

#include <iterator>

namespace {

constexpr CLanguageText kNoTrackingCaption = {
    {"No tracking", "Niet volgen", "Nicht folgen", "", "", "", "", ""}};
constexpr CLanguageText kChartUpCaption = {
    {"Chart Up tracking", "Chart Up volgen", "Chart Up folgen", "", "", "", "", ""}};
constexpr CLanguageText kCourseUpCaption = {
    {"Course Up tracking", "Course Up volgen", "Course Up folgen", "", "", "", "", ""}};
constexpr CLanguageText kLegUpCaption = {
    {"Leg Up tracking", "Leg Up volgen", "Leg Up folgen", "", "", "", "", ""}};
constexpr CLanguageText kNorthUpCaption = {
    {"North Up tracking", "North Up volgen", "North Up folgen", "", "", "", "", ""}};

// Indexed by the mode.
constexpr const CLanguageText* kTrackingModeCaptions[] = {
    &kNoTrackingCaption,   // 0 no tracking
    nullptr,               // 1 follow
    &kChartUpCaption,      // 2
    &kCourseUpCaption,     // 3
    nullptr,               // 4 head up
    &kLegUpCaption,        // 5
    &kNorthUpCaption,      // 6
    nullptr,               // 7 wind up
};

} // namespace

const CLanguageText* TrackingModeCaption(int32_t mode)
{
    // The range test has to come before the indexing: -1 and 8 return null here, and modes 1, 4
    // and 7 return the null stored in the table.
    if (mode < 0 || mode >= int32_t(std::size(kTrackingModeCaptions))) return nullptr;
    return kTrackingModeCaptions[mode];
}

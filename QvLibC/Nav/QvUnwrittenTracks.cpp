#include "QvLibC/Nav/QvUnwrittenTracks.h"

#include "platform/CodePage.h"
#include "platform/Log.h"

#include <algorithm>
#include <string>

namespace {

void LogGivenUp(const CNavTrack& track, const char* why)
{
    platform::Log(platform::LogLevel::Warning, "storage: track \"" + platform::Cp1252ToUtf8(track.Path().View()) +
                                                   "\" given up unwritten (" + std::to_string(track.Count()) +
                                                   " points): " + why);
}

} // namespace

CUnwrittenTracks::~CUnwrittenTracks()
{
    for (const auto& track : m_tracks) LogGivenUp(*track, "the program ended before the storage took it");
}

void CUnwrittenTracks::Add(std::unique_ptr<CNavTrack> track)
{
    if (track == nullptr || !track->FileMissesChanges()) return;
    m_tracks.push_back(std::move(track));
    KeepWithinBound();
}

void CUnwrittenTracks::RetryWrites()
{
    for (const auto& track : m_tracks) track->WriteMissedChanges();
    std::erase_if(m_tracks, [](const auto& track) { return !track->FileMissesChanges(); });
}

void CUnwrittenTracks::LeavePath(const CStr& path)
{
    for (const auto& track : m_tracks)
        if (track->Path() == path) track->LeaveRecordingPath();
}

int32_t CUnwrittenTracks::PointCount() const
{
    int32_t count = 0;
    for (const auto& track : m_tracks) count += track->Count();
    return count;
}

void CUnwrittenTracks::KeepWithinBound()
{
    while (PointCount() > m_mostPoints) {
        const bool thinned = std::any_of(m_tracks.begin(), m_tracks.end(),
                                         [](const auto& track) { return track->ThinUnwrittenPoints(); });
        if (thinned) continue;
        LogGivenUp(*m_tracks.front(), "too many points wait for the storage");
        m_tracks.erase(m_tracks.begin());
    }
}

// QvNMEADetectorThread.h: the auto-detection's worker ("NMEADetector"):
// one probe per port, stepped together; listens, runs the probe ports'
// data events on itself and reports progress to the detector's owner.
#pragma once

#include "QvLibC/Base/QvThread.h"
#include "QvLibC/NavMsg/QvNMEADetectorProbe.h"

#include <memory>
#include <vector>

class CNMEADetector;

class CNMEADetectorThread : public CThread {
public:
    // One probe per port number of the detector's candidates, in the order
    // of their first candidate.
    explicit CNMEADetectorThread(CNMEADetector& detector);
    ~CNMEADetectorThread() override;

    void Execute(int32_t& error) override;

    const std::vector<std::unique_ptr<CNMEADetectorProbe>>& Probes() const { return m_probes; }

private:
    bool ShouldStop() const;
    void Listen(float minFraction, float stepFraction);
    void ReportProgress(float percent);
    static double SecondsPerTick();

    CNMEADetector& m_detector;
    std::vector<std::unique_ptr<CNMEADetectorProbe>> m_probes;
};

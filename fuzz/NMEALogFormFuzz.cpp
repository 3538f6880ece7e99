// Fuzz target NMEALogForm: the NMEA log form fed the input as received
// serial data, in blocks whose sizes the first byte picks, then saved.
// Whatever arrives, every line holds 1..126 printable bytes (32..127) or is
// empty, at most 501 lines are held, the line being assembled stays below
// 126 characters, and the saved file is exactly the lines with CR LF. One
// form serves every input, cleared after each as if just built.
#include "handheld/wnd/NMEALogForm.h"

#include "FuzzDevice.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvTextList.h"
#include "QvLibC/UI/QvUIStartup.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/Log.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Answers the message a save shows (where the log went) with OK, as the
// user would: posted before the save, it is taken inside the message's own
// modal loop.
class SaveMessageAnswer : public CWindow {
public:
    SaveMessageAnswer() : CWindow(CStr("Answer"), nullptr) {}
    void Arm() { platform::PostMessage(GetWindowHandle(), kAnswer, 0, 0); }
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != kAnswer) return CWindow::WindowMessage(message, wParam, lParam);
        if (auto* dialog = dynamic_cast<CMessageDialog*>(ActiveWindow)) dialog->ModalResult = kModalOK;
        return 0;
    }

private:
    static constexpr uint32_t kAnswer = platform::kMessageUser + 0x52;
};

std::unique_ptr<CProgramInfo> NMEALogFuzzInfo;
// Built once: making a form (its fonts, its window) costs more than an
// input. Each input leaves the form cleared and no log file behind.
std::unique_ptr<CNMEALogForm> NMEALogFuzzForm;
std::unique_ptr<SaveMessageAnswer> NMEALogFuzzAnswer;

void NMEALogFuzzCheck(bool condition)
{
    if (!condition) std::abort();
}

bool NMEALogFuzzPrintable(const CStr& line)
{
    return std::all_of(line.View().begin(), line.View().end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128; });
}

// The saved log's bytes; the file is removed, so that the next input's
// save is read, never this one's.
std::string NMEALogFuzzTakeLogFile()
{
    const std::filesystem::path path = std::filesystem::path(FuzzDeviceFolder()) / "Program" / kNMEALogFileName;
    std::string bytes;
    {
        std::ifstream saved(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VAERLO_DISPLAY", "headless", 1);
    InitFuzzDevice("vaerlo-fuzz-nmealog");
    std::filesystem::create_directories(std::filesystem::path(FuzzDeviceFolder()) / "Program");
    platform::SetLogSink([](void*, platform::LogLevel, std::string_view) {}, nullptr);
    RegisterUIStartup();
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    SetStartupSlot(StartupSlot::InitPixelTables, {&InitPixelTables});
    SetStartupSlot(StartupSlot::InitScreenMetrics, {&InitScreenMetrics});
    SetStartupSlot(StartupSlot::InitColourScheme, {&InitColourScheme});
    SetStartupSlot(StartupSlot::InitWindowRegistry, {&InitWindowRegistry});
    LibraryInitialize();
    NMEALogFuzzInfo = std::make_unique<CProgramInfo>("", CStr("Vaerlo 4R Mobile"), 0x04000700u, CStr("\\Program\\"),
                                                     CStr("Vaerlo 4R Mobile"), 0.0);
    GlobalProgramInfo = NMEALogFuzzInfo.get();
    NMEALogFuzzForm = std::make_unique<CNMEALogForm>(CStr("NMEA log"), nullptr, nullptr, CNMEALogForm::NoModalLoop{});
    NMEALogFuzzAnswer = std::make_unique<SaveMessageAnswer>();
    std::atexit([] {
        NMEALogFuzzAnswer.reset();
        NMEALogFuzzForm.reset();
        GlobalProgramInfo = nullptr;
        NMEALogFuzzInfo.reset();
        LibraryFinalize();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t blockSize = 1 + data[0] % 64;           // bytes the port hands over at a time
    CNMEALogForm& form = *NMEALogFuzzForm;
    for (size_t at = 1; at < size; at += blockSize) {
        const size_t count = std::min(blockSize, size - at);
        form.Receive(nullptr, data + at, static_cast<int32_t>(count), 0);
    }
    const CTextList& list = *form.List();
    NMEALogFuzzCheck(list.LineCount() <= CNMEALogForm::kMaxHeldLines);
    NMEALogFuzzCheck(form.CurrentLine().Length() < CNMEALogForm::kMaxLineLength);
    NMEALogFuzzCheck(NMEALogFuzzPrintable(form.CurrentLine()));
    std::string expected;
    for (int32_t i = 0; i < list.LineCount(); ++i) {
        const CStr& line = list.Line(i);
        NMEALogFuzzCheck(line.Length() <= CNMEALogForm::kMaxLineLength && NMEALogFuzzPrintable(line));
        expected.append(line.View()).append("\r\n");
    }

    NMEALogFuzzAnswer->Arm();
    form.Save();
    const std::string written = NMEALogFuzzTakeLogFile();
    NMEALogFuzzCheck(written == expected);
    // Freed before the input ends, what the input allocated is no leak to
    // libFuzzer (which would otherwise check the whole heap after it).
    form.ClearLines();
    return 0;
}

// Fuzz target MessageBoxRecords: the reader of the headless presenter's
// message box records. The handheld installer reads them from the standard
// error of the setup library it calls (a library of the package, and the
// programs it starts), so any bytes may come. Each record read lies within
// the input: its caption and style on the record's first line, its text
// between that line and the record's end.
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    std::size_t bytes = 0;
    for (const platform::MessageBoxRecord& record : platform::ParseMessageBoxRecords(output)) {
        Check(record.caption.find('\n') == std::string::npos);
        Check(record.style.find('\n') == std::string::npos);
        Check(record.text.find("\nEndMessageBox\n") == std::string::npos);
        Check(output.find(record.text) != std::string_view::npos);
        bytes += record.caption.size() + record.style.size() + record.text.size();
    }
    Check(bytes <= size);
    return 0;
}

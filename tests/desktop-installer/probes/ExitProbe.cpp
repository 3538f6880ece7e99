// The child program of the ExecuteAndWait tests: "exit <hex>" ends through
// the platform's exit with that 32-bit code.
#include "platform/Processes.h"

#include <charconv>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "exit") != 0) return 99;
    uint32_t code = 0;
    std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), code, 16);
    platform::ExitProcess(static_cast<int32_t>(code));
}

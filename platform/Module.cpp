/*
 * Turns what Linux reports about the running process into the device's form. The link to the
 * executable becomes a module path, the argument list one command line, and the loader's object
 * list the load offset. Both texts are put together as UTF-8 and converted last, through
 * Windows-1252 to UTF-16. No state is kept here between calls.
 */
#include "platform/Module.h"

#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"

#include <fstream>
#include <link.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::u16string Utf8ToUtf16ViaCodePage(std::string_view utf8)
{
    // Program texts are Windows-1252; a host name outside it could not be
    // used by the program anyway.
    return Cp1252ToUtf16(Utf8ToCp1252(utf8));
}

std::string ReadLink(const char* path)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path, buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long path without an error and adds no end mark, so a full buffer may
        // mean a cut path: it is doubled, 256 to 512 and so on, and read again.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool NeedsQuotes(std::string_view argument)
{
    if (argument.empty()) return true;
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x01 && byte <= 0x20) return true;
    }
    return false;
}

} // namespace

std::u16string ModulePathOfHostFile(std::string_view hostFile, std::string_view deviceRootHost)
{
    // The separator check keeps "/rootfs/a" from counting as inside "/root". With that root,
    // "/root/a/b" becomes "\a\b", while "/root/" itself stays a host path.
    const bool inside = hostFile.size() > deviceRootHost.size() + 1 && hostFile.starts_with(deviceRootHost) &&
                        hostFile[deviceRootHost.size()] == '/';
    if (!inside) return Utf8ToUtf16ViaCodePage(hostFile);
    std::string devicePath(hostFile.substr(deviceRootHost.size()));
    for (char& c : devicePath)
        if (c == '/') c = '\\';
    return Utf8ToUtf16ViaCodePage(devicePath);
}

std::string ModuleHostFileName()
{
    return ReadLink("/proc/self/exe");
}

uintptr_t ModuleLoadBias()
{
    uintptr_t bias = 0;
    // The first object the loader lists is the program itself.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            *static_cast<uintptr_t*>(data) = info->dlpi_addr;
            // Nonzero ends the walk after the first object.
            return 1;
        },
        &bias);
    return bias;
}

std::u16string ModuleFileName()
{
    return ModulePathOfHostFile(ModuleHostFileName(), DeviceRoot());
}

std::u16string JoinCommandLine(const std::string* arguments, std::size_t count)
{
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        const bool quoted = NeedsQuotes(arguments[i]);
        if (quoted) line += '"';
        line += arguments[i];
        if (quoted) line += '"';
    }
    return Utf8ToUtf16ViaCodePage(line);
}

std::u16string CommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        // Each argument ends with a zero byte, so two in a row mean an empty argument, which is
        // kept.
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.emplace_back(all, start, end - start);
        start = end + 1;
    }
    if (arguments.empty()) return {};
    // With the program name alone the count is 0 and the line is empty.
    return JoinCommandLine(arguments.data() + 1, arguments.size() - 1);   // without the program name
}

} // namespace platform

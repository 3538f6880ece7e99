#include "platform/TextFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace platform {
namespace {

// One "C" locale object for the whole process, made on first use.
locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// Switches the calling thread to a locale and back on every path.
class ThreadLocaleGuard {
public:
    explicit ThreadLocaleGuard(locale_t locale) : m_previous(uselocale(locale)) {}
    ~ThreadLocaleGuard() { uselocale(m_previous); }
    ThreadLocaleGuard(const ThreadLocaleGuard&) = delete;
    ThreadLocaleGuard& operator=(const ThreadLocaleGuard&) = delete;

private:
    locale_t m_previous;
};

} // namespace

int FormatTextV(char* buffer, std::size_t size, const char* format, std::va_list args)
{
    const locale_t classic = ClassicLocale();
    if (classic == static_cast<locale_t>(nullptr)) return -1;   // no "C" locale: refuse, never the host's
    ThreadLocaleGuard guard(classic);
    return std::vsnprintf(buffer, size, format, args);
}

} // namespace platform

// The registry file reader on any bytes: it must not crash, and what it read must survive being
// written and read again unchanged (the writer's text always reads cleanly).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/RegistryText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tl::RegistryParse first = tl::ParseRegistryText(text);
    std::string written = tl::RegistryToText(first.registry);
    tl::RegistryParse second = tl::ParseRegistryText(written);
    if (second.badLine != 0 || !(second.registry == first.registry)) std::abort();
    if (tl::RegistryToText(second.registry) != written) std::abort();
    return 0;
}

// The PLS reader over arbitrary bytes. Each numbered key is a lookup from the top of the text, so
// the input is kept small enough that one run stays quick.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "playlist/Pls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& item : tl::ParsePls(bytes))
        if (item.title.size() > tl::kMaxTitleChars) __builtin_trap();
    return 0;
}

/*
 * Filters the declared extensions into a new list, keeping the order and spelling in which they
 * were first declared.
 */
#include "settings/PluginExtensions.h"

#include <algorithm>

#include "platform/Text.h"

namespace tl {

std::vector<std::u16string> BuildPluginExtensionList(const std::vector<std::u16string>& declared,
                                                     const std::vector<std::u16string>& builtIn) {
    std::vector<std::u16string> list;
    auto in = [](const std::vector<std::u16string>& v, const std::u16string& e) {
        return std::any_of(v.begin(), v.end(), [&](const std::u16string& x) { return EqualsNoCase(x, e); });
    };
    for (const auto& e : declared) {
        // Searching list as well lets the first spelling win: "ABC" then "abc" leaves "ABC".
        if (e.empty() || in(builtIn, e) || in(list, e)) continue;
        list.push_back(e);
    }
    return list;
}

}  // namespace tl

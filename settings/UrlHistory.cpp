/*
 * Keeps the short list of typed addresses in numbered registry values. Typed text is first turned
 * into an address, and only an accepted one shifts the list and is saved.
 */
#include "settings/UrlHistory.h"

#include "settings/RegistryFile.h"

namespace tl {

namespace {

std::u16string ValueName(int i) { return u"Location" + std::u16string(1, char16_t(u'0' + i)); }

}  // namespace

std::vector<std::u16string> ReadUrlHistory(const Registry& registry) {
    std::vector<std::u16string> out;
    // Gaps close up here, so an index in the result need not match the number in the value's name.
    for (int i = 0; i < kUrlHistorySize; ++i)
        if (auto v = registry.GetString(kLocationKey, ValueName(i), kMaxUrlChars)) out.push_back(std::move(*v));
    return out;
}

std::optional<std::u16string> AddressFromTypedText(std::u16string_view typed) {
    if (typed.empty()) return std::nullopt;
    std::u16string url(typed);
    if (typed.substr(0, 7) != u"http://" && typed.substr(0, 8) != u"https://") url = u"http://" + url;
    // Checked after the prefix is added: 252 characters without a scheme just fit, 253 become 260
    // and are refused.
    if (url.size() > kMaxUrlChars) return std::nullopt;
    return url;
}

void PushUrlHistory(Registry& registry, std::u16string_view url) {
    // Runs from Location3 down to Location0 so that each value is copied before its place is
    // overwritten.
    for (int i = kUrlHistorySize - 2; i >= 0; --i) {
        const RegValue* v = registry.FindValue(kLocationKey, ValueName(i));
        if (v) {
            RegValue moved = *v;
            moved.name = ValueName(i + 1);
            registry.SetValue(kLocationKey, std::move(moved));
        } else {
            // A gap moves down as a gap; otherwise the older address would stay behind in that
            // place.
            registry.DeleteValue(kLocationKey, ValueName(i + 1));
        }
    }
    registry.SetString(kLocationKey, ValueName(0), url);
}

std::optional<std::u16string> AcceptTypedUrl(RegistryFile& file, std::u16string_view typed) {
    auto url = AddressFromTypedText(typed);
    if (!url) return std::nullopt;
    PushUrlHistory(file.Data(), *url);
    file.Save();
    return url;
}

}  // namespace tl

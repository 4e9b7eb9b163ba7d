#pragma once
// The addresses typed into the "Open URL..." dialog, newest first: "Location0" .. "Location4" in
// the "Location" sub-key. The same address may stand more than once.
//
// User-interface thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Registry.h"

namespace tl {

class RegistryFile;

constexpr int kUrlHistorySize = 5;
constexpr size_t kMaxUrlChars = 259;

// Location0 .. Location4 in this order, skipping missing (or mistyped, or too long) values.
std::vector<std::u16string> ReadUrlHistory(const Registry& registry);

// The address for typed text: nullopt for empty text (the dialog stays open) or for an address
// longer than kMaxUrlChars; text that does not begin with exactly "http://" or "https://" gets
// "http://" in front.
std::optional<std::u16string> AddressFromTypedText(std::u16string_view typed);

// Moves the history down one place (the oldest drops out) and stores url as Location0.
void PushUrlHistory(Registry& registry, std::u16string_view url);

// The dialog's OK with typed text: the address (see AddressFromTypedText) pushed into the
// history and the registry file written at once. nullopt when the text gives no address.
std::optional<std::u16string> AcceptTypedUrl(RegistryFile& file, std::u16string_view typed);

}  // namespace tl

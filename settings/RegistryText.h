#pragma once
// The registry file's text: the format of exported registry files, UTF-8 without a byte-order
// mark, readable and editable by a person.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quorvane\Tunelume\MP3]
//   "Repeat"=dword:00000001
//   "SkinFile"="/home/me/skins/blue.gps"
//   "LyricsFont"=hex:f4,ff,ff,ff,...,00,00   (long ones continue on the next line after a "\")
//
// Strings escape "\\", "\"", "\n" and "\r"; "@" names a key's default value; other value types
// are kept as "hex(N):" bytes. Reading accepts LF or CRLF, ";" comment lines and hex values
// continued with a trailing "\".
#include <string>
#include <string_view>

#include "settings/Registry.h"

namespace tl {

struct RegistryParse {
    Registry registry;       // everything that could be understood
    int badLine = 0;         // first line that could not be understood (1-based); 0 = clean
    std::string problem;     // what was wrong with it
};

// Never fails: lines it cannot understand are skipped and the first one is reported. Work is
// linear in the size of the text.
RegistryParse ParseRegistryText(std::string_view text);

std::string RegistryToText(const Registry& registry);

}  // namespace tl

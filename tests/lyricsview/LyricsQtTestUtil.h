#pragma once
// For the lyrics view's Qt tests (no GoogleTest there): lyrics files as the writer makes them.
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace tl::test {

// UTF-16 little-endian bytes behind the FF FE mark.
inline std::string Utf16LeFile(std::u16string_view text) {
    std::string b("\xFF\xFE", 2);
    for (char16_t c : text) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

inline bool WriteFileBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace tl::test

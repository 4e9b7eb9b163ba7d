/*
 * Makes uniquely named folders, hands out paths inside them and removes them in the destructor.
 * File and Dir create what they name, while Path and Path16 only build the text. UniqueTempPath
 * draws on one folder that the process shares.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/Text.h"

namespace tl::test {

TempDir::TempDir(std::string_view tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("tl-" + std::string(tag) + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
    path_ = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Path(std::string_view rel) const { return path_ + "/" + std::string(rel); }

std::u16string TempDir::Path16(std::string_view rel) const { return PathFromNative(Path(rel)); }

std::string TempDir::File(std::string_view rel, std::string_view content) const {
    const std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

std::string TempDir::Dir(std::string_view rel) const {
    const std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p);
    return p.string();
}

const TempDir& ProcessTempDir() {
    // Made on the first call and destroyed with the other statics at exit.
    static const TempDir dir("process");
    return dir;
}

std::string UniqueTempPath(std::string_view name) {
    static std::atomic<int> counter{0};
    // Asking twice for "a.wav" first gives 0-a.wav, then 1-a.wav; the atomic counter keeps threads
    // apart too.
    return ProcessTempDir().Path(std::to_string(counter++) + "-" + std::string(name));
}

}  // namespace tl::test

#pragma once
// A folder of its own for a test (or, through ProcessTempDir, for the whole test process),
// removed with its contents when it goes.
#include <string>
#include <string_view>

namespace tl::test {

class TempDir {
public:
    // Made under the system's temporary folder as tl-<tag>-XXXXXX; throws when it cannot be made,
    // so the test fails at once instead of writing somewhere unexpected.
    explicit TempDir(std::string_view tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder; nothing is made.
    std::string Path(std::string_view rel) const;
    std::u16string Path16(std::string_view rel) const;
    // Writes a file (making its folders) and returns its path.
    std::string File(std::string_view rel, std::string_view content = "x") const;
    // Makes a folder (and its parents) and returns its path.
    std::string Dir(std::string_view rel) const;

private:
    std::string path_;
};

// One folder shared by the whole test process, removed at exit.
const TempDir& ProcessTempDir();
// A fresh path in that folder: a counter keeps names given twice apart.
std::string UniqueTempPath(std::string_view name);

}  // namespace tl::test

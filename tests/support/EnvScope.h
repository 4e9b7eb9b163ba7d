#pragma once
// Environment variables set or cleared for a while (a test, a fixture) and put back as they were
// when the scope goes, last change first.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tl::test {

class EnvScope {
public:
    EnvScope() = default;
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    // nullptr clears the variable.
    void Set(const char* name, const char* value);
    void Set(const char* name, const std::string& value) { Set(name, value.c_str()); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tl::test

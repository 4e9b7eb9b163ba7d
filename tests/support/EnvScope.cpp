/*
 * Keeps each variable's former value on a stack that the destructor unwinds.
 */
#include "tests/support/EnvScope.h"

#include <cstdlib>

namespace tl::test {

void EnvScope::Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied before the change, which may invalidate getenv's pointer; nullopt marks a variable
    // that was unset.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvScope::~EnvScope() {
    // With A set twice, its oldest value is restored last and stays.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

}  // namespace tl::test

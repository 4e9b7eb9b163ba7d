/*
 * Keeps one Qt application in a function's static, together with the arguments it was built from.
 * The two public functions return the existing application or build one through Make. A GoogleTest
 * environment deletes it after the last test, while the program is still inside main.
 */
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace tl::test {
namespace {

// Qt holds argc by reference and argv by pointer, so both must outlive the application; `app` is
// declared last and therefore destroyed first.
struct Made {
    int argc = 1;
    std::string name;
    char* argv[2] = {nullptr, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

Made& Application() {
    static Made made;
    return made;
}

template <class App>
App& Make(const char* name) {
    Made& m = Application();
    m.name = name;
    // Points into m.name's own buffer, so the name must not change while the application lives.
    m.argv[0] = m.name.data();
    auto app = std::make_unique<App>(m.argc, m.argv);
    App& out = *app;
    m.app = std::move(app);
    return out;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Application().app.reset(); }
};

// Registered as the program starts, so its TearDown runs after the last test whichever asked.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QCoreApplication& CoreApplication(const char* name) {
    // The first caller's name stays; a later one is ignored.
    if (QCoreApplication* app = QCoreApplication::instance()) return *app;
    return Make<QCoreApplication>(name);
}

QApplication& WidgetApplication(const char* name) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (auto* widgets = qobject_cast<QApplication*>(app)) return *widgets;
        std::fprintf(stderr, "a QCoreApplication was made before the widgets' QApplication\n");
        std::abort();
    }
    // Must come before construction, when QApplication picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return Make<QApplication>(name);
}

}  // namespace tl::test

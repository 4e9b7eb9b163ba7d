#pragma once
// The main of a Qt Test program that holds several test classes: one offscreen application, each
// class run in turn (made just before its run, gone before the next), the program failing when any
// class had a failure.
#include <QApplication>
#include <QTest>

namespace tl::test {

template <class... TestClasses>
int RunTestClasses(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    auto run = [&]<class T>() {
        T test;
        failed += QTest::qExec(&test, argc, argv);
    };
    (run.template operator()<TestClasses>(), ...);
    return failed == 0 ? 0 : 1;
}

}  // namespace tl::test

// The yardstick of the start-up benchmark: the least a Qt widget program does to show a window of
// the player's size, saying "first-paint" on standard error once its first paint is done, and
// ending.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(169, 223, 4));
        if (painted_) return;
        painted_ = true;
        QTimer::singleShot(0, this, [] {
            std::fputs("first-paint\n", stderr);
            std::fflush(stderr);
            QApplication::quit();
        });
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.resize(480, 536 + 30);
    w.show();
    return app.exec();
}

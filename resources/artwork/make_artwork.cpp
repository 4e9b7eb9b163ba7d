// Draws the built-in artwork: every picture at its native size and at twice that size ("@2x"),
// the application icon, and a preview of the whole window put together from the pictures just
// written. Run by scripts/make-artwork.sh; the PNG files it writes are committed.
//
// Transparent parts of strips are pure magenta, as the skin loader expects. Edges are drawn
// smoothly and then flattened onto the colour the piece will sit on (the lime display, the dark
// body), so no pink fringe remains once the magenta is keyed out.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

const QColor kLime(169, 223, 4);          // the display ("DispColor")
const QColor kSeek(139, 174, 14);         // seek and peak bars
const QColor kInk(26, 38, 6);             // digits and icons on the display
const QColor kGroove(152, 202, 6);        // empty bars on the display
const QColor kBodyTop(58, 63, 73);
const QColor kBodyBottom(30, 33, 39);
const QColor kRow(22, 24, 29);            // the well the buttons sit in
const QColor kMagenta(255, 0, 255);

using Draw = std::function<void(QPainter&)>;

// Renders `draw` in native coordinates at scale k onto a transparent canvas.
QImage Render(QSize native, int k, const Draw& draw) {
    QImage img(native * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);
    draw(p);
    p.end();
    return img;
}

// Covered pixels are blended onto `under` and made opaque; the rest become magenta.
QImage FlattenKeyed(const QImage& src, QColor under) {
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            QRgb s = src.pixel(x, y);  // premultiplied in the pixel, unpremultiplied by pixel()
            int a = qAlpha(s);
            if (a < 24) {
                out.setPixel(x, y, kMagenta.rgb());
                continue;
            }
            auto mix = [&](int c, int u) { return (c * a + u * (255 - a) + 127) / 255; };
            QRgb v = qRgb(mix(qRed(s), under.red()), mix(qGreen(s), under.green()), mix(qBlue(s), under.blue()));
            if (v == kMagenta.rgb()) v = qRgb(254, 0, 255);
            out.setPixel(x, y, v);
        }
    }
    return out;
}

QImage Opaque(const QImage& src) { return src.convertToFormat(QImage::Format_RGB32); }

// Icons too small for smooth drawing at the native size are drawn pixel by pixel: rows of "#"
// (ink) and "." (transparent), one cell after the other.
QImage PixelCells(QSize native, std::initializer_list<std::initializer_list<const char*>> cells) {
    QImage img(native, QImage::Format_RGB32);
    img.fill(kMagenta);
    int x0 = 0;
    for (const auto& rows : cells) {
        int y = 0, w = 0;
        for (const char* row : rows) {
            for (int x = 0; row[x]; ++x) {
                if (row[x] == '#') img.setPixel(x0 + x, y, kInk.rgb());
                w = std::max(w, x + 1);
            }
            ++y;
        }
        x0 += w;
    }
    return img;
}

bool Save(const QImage& img, const QString& dir, const QString& name) {
    const QString path = dir + "/" + name + ".png";
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- digits: 7 segments, 8 x 15 cells, the digit 7 pixels wide -------------------------------

void Segment(QPainter& p, int which, QPointF o) {
    // Segments a-g; each is a bevelled bar, 2 units thick, in a 7 x 14 box starting one row down.
    const qreal t = 2.0, w = 7.0, top = 1.0, mid = 7.0, bot = 13.0;
    auto hbar = [&](qreal y) {
        QPainterPath path;
        path.moveTo(o.x() + 1.0, y + t / 2);
        path.lineTo(o.x() + 2.0, y);
        path.lineTo(o.x() + w - 2.0, y);
        path.lineTo(o.x() + w - 1.0, y + t / 2);
        path.lineTo(o.x() + w - 2.0, y + t);
        path.lineTo(o.x() + 2.0, y + t);
        path.closeSubpath();
        p.drawPath(path);
    };
    auto vbar = [&](qreal x, qreal y0, qreal y1) {
        QPainterPath path;
        path.moveTo(x + t / 2, y0);
        path.lineTo(x + t, y0 + 1.0);
        path.lineTo(x + t, y1 - 1.0);
        path.lineTo(x + t / 2, y1);
        path.lineTo(x, y1 - 1.0);
        path.lineTo(x, y0 + 1.0);
        path.closeSubpath();
        p.drawPath(path);
    };
    const qreal yTop = o.y() + top, yMid = o.y() + mid, yBot = o.y() + bot;
    switch (which) {
        case 0: hbar(yTop); break;                                   // a
        case 1: vbar(o.x() + w - t, yTop + 1.0, yMid + 1.0); break;  // b
        case 2: vbar(o.x() + w - t, yMid + 1.0, yBot + 1.0); break;  // c
        case 3: hbar(yBot); break;                                   // d
        case 4: vbar(o.x(), yMid + 1.0, yBot + 1.0); break;          // e
        case 5: vbar(o.x(), yTop + 1.0, yMid + 1.0); break;          // f
        case 6: hbar(yMid); break;                                   // g
    }
}

QImage Digits(int k) {
    static const char* kOn[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                  "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    QImage art = Render({88, 15}, k, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int d = 0; d < 10; ++d) {
            for (const char* s = kOn[d]; *s; ++s) Segment(p, *s - 'a', QPointF(d * 8, 0));
        }
        // The colon: two square dots; the next digit starts 4 pixels into its cell.
        p.drawRect(QRectF(80 + 1, 4, 2, 2));
        p.drawRect(QRectF(80 + 1, 10, 2, 2));
    });
    return FlattenKeyed(art, kLime);
}

// ---- buttons -----------------------------------------------------------------------------------

void ButtonIcon(QPainter& p, int i, QColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    auto tri = [&](qreal x0, qreal x1, qreal cy, qreal h) {  // pointing from x0 to x1
        QPolygonF poly{QPointF(x0, cy - h), QPointF(x1, cy), QPointF(x0, cy + h)};
        p.drawPolygon(poly);
    };
    const qreal cy = 10.0;
    switch (i) {
        case 0:  // open: the eject sign
            p.drawPolygon(QPolygonF{QPointF(12.5, 5), QPointF(18, 10.5), QPointF(7, 10.5)});
            p.drawRect(QRectF(7, 12.5, 11, 2));
            break;
        case 1:  // play / pause
            tri(5.5, 12.5, cy, 4.5);
            p.drawRect(QRectF(14.5, 5.5, 2, 9));
            p.drawRect(QRectF(18, 5.5, 2, 9));
            break;
        case 2:  // stop
            p.drawRoundedRect(QRectF(8, 5.5, 9, 9), 1, 1);
            break;
        case 3:  // previous
            p.drawRect(QRectF(6.5, 5.5, 2, 9));
            tri(13.5, 8.5, cy, 4.5);
            tri(18.5, 13.5, cy, 4.5);
            break;
        case 4:  // rewind
            tri(12.5, 6.5, cy, 4.5);
            tri(18.5, 12.5, cy, 4.5);
            break;
        case 5:  // fast forward
            tri(6.5, 12.5, cy, 4.5);
            tri(12.5, 18.5, cy, 4.5);
            break;
        case 6:  // next
            tri(6.5, 11.5, cy, 4.5);
            tri(11.5, 16.5, cy, 4.5);
            p.drawRect(QRectF(16.5, 5.5, 2, 9));
            break;
    }
}

QImage Buttons(int k, bool pushed) {
    QImage art = Render({175, 20}, k, [pushed](QPainter& p) {
        for (int i = 0; i < 7; ++i) {
            p.save();
            p.translate(i * 25, 0);
            const QRectF key(0.5, 0.5, 24, 19);
            QLinearGradient g(0, 0, 0, 20);
            if (pushed) {
                g.setColorAt(0, QColor(30, 33, 38));
                g.setColorAt(1, QColor(52, 57, 66));
            } else {
                g.setColorAt(0, QColor(94, 101, 114));
                g.setColorAt(0.5, QColor(66, 71, 81));
                g.setColorAt(1, QColor(46, 50, 58));
            }
            p.setPen(QPen(QColor(10, 11, 14), 1));
            p.setBrush(g);
            p.drawRoundedRect(key, 3.5, 3.5);
            if (!pushed) {  // a thin light along the top edge
                p.setPen(QPen(QColor(140, 148, 162, 200), 1));
                p.drawLine(QPointF(3.5, 1.5), QPointF(21.5, 1.5));
            }
            if (pushed) p.translate(0.5, 0.5);
            // A dark shadow under the icon gives it depth on the raised key.
            if (!pushed) {
                p.save();
                p.translate(0, 0.5);
                ButtonIcon(p, i, QColor(12, 13, 16, 170));
                p.restore();
            }
            ButtonIcon(p, i, pushed ? kLime : QColor(228, 234, 222));
            p.restore();
        }
    });
    return FlattenKeyed(art, kRow);
}

// ---- display icons -----------------------------------------------------------------------------

QImage Status(int k) {
    if (k == 1) {
        return PixelCells({36, 9}, {
            {".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.",
             ".#######.", "........."},
            {".#.......", ".##......", ".###.....", ".####....", ".#####...", ".####....", ".###.....",
             ".##......", ".#......."},
            {".........", "..##.##..", "..##.##..", "..##.##..", "..##.##..", "..##.##..", "..##.##..",
             "..##.##..", "........."},
            {".........", ".#######.", "..#...#..", "...#.#...", "....#....", "...###...", "..#####..",
             ".#######.", "........."},
        });
    }
    QImage art = Render({36, 9}, k, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(1.5, 1.5, 6, 6));                                                     // stopped
        p.drawPolygon(QPolygonF{QPointF(10.5, 0.5), QPointF(17.5, 4.5), QPointF(10.5, 8.5)});  // playing
        p.drawRect(QRectF(19.5, 1, 2, 7));                                                      // paused
        p.drawRect(QRectF(23.5, 1, 2, 7));
        // preparing: an hourglass
        p.drawPolygon(QPolygonF{QPointF(28.5, 0.5), QPointF(34.5, 0.5), QPointF(31.5, 4.5)});
        p.drawPolygon(QPolygonF{QPointF(31.5, 4.5), QPointF(34.5, 8.5), QPointF(28.5, 8.5)});
    });
    return FlattenKeyed(art, kLime);
}

QImage PlayOptions(int k) {
    if (k == 1) {
        return PixelCells({30, 7}, {
            {"......#...", ".#######..", "#.....#..#", "#........#", "#..#.....#", "..#######.",
             "...#......"},
            {"........#.", "##...#####", "..#.#...#.", "...#......", "..#.#...#.", "##...#####",
             "........#."},
            {"...#....#.", ".####..##.", "#..#.#..#.", "#....#..#.", "#....#..#.", ".####...#.",
             ".......###"},
        });
    }
    QImage art = Render({30, 7}, k, [](QPainter& p) {
        QPen pen(kInk, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        auto loop = [&](qreal x0, qreal x1) {
            // A loop with an arrow on its top edge pointing right.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath path;
            path.moveTo(x0 + 4.0, 1.5);
            path.lineTo(x0 + 0.5, 1.5);
            path.lineTo(x0 + 0.5, 5.5);
            path.lineTo(x1 - 0.5, 5.5);
            path.lineTo(x1 - 0.5, 1.5);
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF{QPointF(x0 + 4, -0.5), QPointF(x0 + 7, 1.5), QPointF(x0 + 4, 3.5)});
        };
        loop(0, 10);  // repeat all
        // shuffle: two crossing lines with arrows on the right
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(10.5, 1.5), QPointF(12.5, 1.5), QPointF(15.5, 5.5), QPointF(17.5, 5.5)});
        p.drawPolyline(QPolygonF{QPointF(10.5, 5.5), QPointF(12.5, 5.5), QPointF(15.5, 1.5), QPointF(17.5, 1.5)});
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF{QPointF(16.5, -0.5), QPointF(19.5, 1.5), QPointF(16.5, 3.5)});
        p.drawPolygon(QPolygonF{QPointF(16.5, 3.5), QPointF(19.5, 5.5), QPointF(16.5, 7.5)});
        // repeat one: a short loop and a "1"
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath one;
        one.moveTo(22, 1.5);
        one.lineTo(20.5, 1.5);
        one.lineTo(20.5, 5.5);
        one.lineTo(26.5, 5.5);
        one.lineTo(26.5, 3.5);
        p.drawPath(one);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF{QPointF(22, -0.5), QPointF(25, 1.5), QPointF(22, 3.5)});
        p.drawRect(QRectF(28, 0, 1, 7));
        p.drawRect(QRectF(27, 1, 1, 1));
    });
    return FlattenKeyed(art, kLime);
}

QImage Mark(int k) {
    // Drawn 3 x 5 and shown squeezed into 3 x 3 under the seek bar: a pointer up at the mark.
    QImage art = Render({3, 5}, k, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF{QPointF(1.5, 0), QPointF(3, 2), QPointF(3, 5), QPointF(0, 5), QPointF(0, 2)});
    });
    return FlattenKeyed(art, kLime);
}

// ---- volume --------------------------------------------------------------------------------------

const QColor kTrack(16, 18, 22);

QImage VolumeSlider(int k) {
    QImage art = Render({51, 20}, k, [](QPainter& p) {
        p.setPen(QPen(QColor(70, 76, 88), 1));
        p.setBrush(kTrack);
        p.drawRoundedRect(QRectF(0.5, 0.5, 50, 19), 3.5, 3.5);
        // A wedge growing to the right: louder.
        QLinearGradient g(4, 0, 47, 0);
        g.setColorAt(0, QColor(60, 84, 6));
        g.setColorAt(1, kLime);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPolygon(QPolygonF{QPointF(5, 14), QPointF(46, 5), QPointF(46, 14)});
    });
    return FlattenKeyed(art, kRow);
}

QImage VolumeKnob(int k) {
    QImage art = Render({10, 20}, k, [](QPainter& p) {
        QLinearGradient g(0, 0, 10, 0);
        g.setColorAt(0, QColor(226, 230, 234));
        g.setColorAt(1, QColor(132, 138, 148));
        p.setPen(QPen(QColor(8, 9, 11), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 9, 19), 2.5, 2.5);
        p.setPen(QPen(QColor(80, 86, 96), 1));
        for (qreal y : {7.5, 10.0, 12.5}) p.drawLine(QPointF(2.5, y), QPointF(7.5, y));
    });
    return FlattenKeyed(art, kTrack);
}

// ---- bubble, thumb, background ---------------------------------------------------------------------

QImage Bubble(int k) {
    QImage art = Render({200, 40}, k, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 40);
        g.setColorAt(0, QColor(236, 250, 196));
        g.setColorAt(1, QColor(196, 232, 92));
        p.setPen(QPen(QColor(40, 56, 8), 1.5));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 198, 38), 9, 9);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.drawLine(QPointF(10, 3), QPointF(190, 3));
    });
    // The bubble floats over anything: half-covered edge pixels take the border's colour.
    return FlattenKeyed(art, QColor(40, 56, 8));
}

QImage SliderThumb(int k) {
    // Copied opaquely onto the slider's white background.
    QImage art = Render({11, 11}, k, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 11, 11), Qt::white);
        QRadialGradient g(QPointF(4, 3.5), 7);
        g.setColorAt(0, QColor(120, 130, 146));
        g.setColorAt(1, QColor(34, 37, 44));
        p.setPen(QPen(QColor(10, 11, 14), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(0.5, 0.5, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(kLime);
        p.drawEllipse(QRectF(4, 4, 3, 3));
    });
    return Opaque(art);
}

void Lcd(QPainter& p, QRectF r) {
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor(178, 230, 28));
    g.setColorAt(0.25, kLime);
    g.setColorAt(1, QColor(160, 214, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    // The glass sits a little below the bezel: shade along the top and left.
    p.setBrush(QColor(96, 132, 4, 110));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 1));
    p.drawRect(QRectF(r.left(), r.top() + 1, 1, r.height() - 1));
}

void Bezel(QPainter& p, QRectF outer, qreal radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 13, 16));
    p.drawRoundedRect(outer, radius, radius);
    // The lit lower edge of a recess.
    p.setPen(QPen(QColor(104, 112, 126), 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(outer.left() + radius, outer.bottom() + 0.5),
               QPointF(outer.right() - radius, outer.bottom() + 0.5));
}

QImage Background(int k) {
    QImage art = Render({240, 268}, k, [](QPainter& p) {
        QLinearGradient body(0, 0, 0, 268);
        body.setColorAt(0, kBodyTop);
        body.setColorAt(1, kBodyBottom);
        p.fillRect(QRectF(0, 0, 240, 268), body);
        // Fine horizontal brushing on the body.
        p.setPen(QPen(QColor(255, 255, 255, 7), 0.5));
        for (qreal y = 0.75; y < 268; y += 1.5) p.drawLine(QPointF(0, y), QPointF(240, y));
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.drawLine(QPointF(0, 0.5), QPointF(240, 0.5));

        // The display: digits, icons, meters, title and status lines, the seek bar.
        Bezel(p, QRectF(1, 2, 238, 63), 4);
        Lcd(p, QRectF(3, 4, 234, 59));
        p.setPen(Qt::NoPen);
        p.setBrush(kGroove);
        p.drawRect(QRectF(6, 48, 229, 4));                  // seek bar
        p.drawRect(QRectF(101, 10, 120, 2));                // left peak
        p.drawRect(QRectF(101, 13, 120, 2));                // right peak
        p.setBrush(QColor(140, 190, 6));
        for (int x = 101 + 12; x < 221; x += 12) p.drawRect(QRectF(x, 10, 1, 5));  // meter ticks
        p.setBrush(QColor(120, 164, 6, 160));
        p.drawRect(QRectF(6, 48, 229, 1));                  // the bar's shaded upper lip
        // Thin separators between the number, the time and the meter.
        p.setBrush(QColor(130, 178, 6));
        p.drawRect(QRectF(37, 10, 1, 15));
        p.drawRect(QRectF(96, 9, 1, 17));

        // The content well: playlist and lyrics.
        Bezel(p, QRectF(5, 66, 231, 175), 3);
        Lcd(p, QRectF(7, 68, 227, 171));

        // The button row.
        p.setPen(Qt::NoPen);
        p.setBrush(kRow);
        p.drawRoundedRect(QRectF(3, 243, 234, 24), 4, 4);
        p.setPen(QPen(QColor(96, 104, 118), 1));
        p.drawLine(QPointF(7, 267.5), QPointF(233, 267.5));
    });
    return Opaque(art);
}

// ---- the application icon ------------------------------------------------------------------------

QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient g(0, 0, 0, 256);
    g.setColorAt(0, QColor(66, 72, 84));
    g.setColorAt(1, QColor(22, 24, 29));
    p.setPen(QPen(QColor(8, 9, 11), 4));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(10, 10, 236, 236), 48, 48);
    // A lime display with a note and lines of lyrics, the current one lit.
    QLinearGradient lcd(0, 40, 0, 216);
    lcd.setColorAt(0, QColor(186, 234, 40));
    lcd.setColorAt(1, QColor(150, 204, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(lcd);
    p.drawRoundedRect(QRectF(34, 40, 188, 176), 18, 18);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(52, 142, 44, 34));                   // note head
    p.drawRect(QRectF(86, 70, 10, 92));                       // stem
    QPainterPath flag;
    flag.moveTo(96, 70);
    flag.cubicTo(120, 84, 128, 100, 116, 124);
    flag.cubicTo(118, 104, 108, 96, 96, 94);
    flag.closeSubpath();
    p.drawPath(flag);
    p.setBrush(QColor(26, 38, 6, 110));
    p.drawRoundedRect(QRectF(136, 82, 66, 12), 6, 6);
    p.drawRoundedRect(QRectF(136, 162, 54, 12), 6, 6);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(136, 120, 72, 16), 8, 8);
    p.end();
    return img;
}

// ---- the preview -------------------------------------------------------------------------------------

QImage Keyed(const QString& path) {
    QImage img(path);
    img.setDevicePixelRatio(1);  // "@2x" in the name would make painting halve it
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] == kMagenta.rgb()) line[x] = 0;
    }
    return img;
}

// The window as the display would paint it while playing, at scale k.
QImage Window(const QString& dir, int k) {
    const QString sfx = k == 2 ? "@2x" : "";
    auto load = [&](const char* name) { return Keyed(dir + "/" + name + sfx + ".png"); };
    QImage win = load("background");
    QPainter p(&win);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QImage digits = load("digits"), status = load("status"), options = load("play-options");
    const QImage normal = load("buttons-normal"), push = load("buttons-push");
    const QImage slider = load("volume-slider"), knob = load("volume-knob");
    QImage mark = load("mark").scaled(3 * k, 3 * k, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto cell = [&](const QImage& strip, int cw, int ch, int i, int x, int y) {
        p.drawImage(QPoint(x * k, y * k), strip, QRect(i * cw * k, 0, cw * k, ch * k));
    };
    for (int i = 0; i < 3; ++i) cell(digits, 8, 15, (i == 2 ? 7 : 0), 10 + 8 * i, 10);   // 007
    const int time[5] = {0, 3, 10, 2, 7};                                                  // 03:27
    const int tx[5] = {43, 51, 59, 63, 71};
    for (int i = 0; i < 5; ++i) cell(digits, 8, 15, time[i], tx[i], 10);
    cell(options, 10, 7, 0, 91, 10);
    cell(options, 10, 7, 1, 91, 18);
    p.fillRect(QRect(101 * k, 10 * k, 84 * k, 2 * k), kSeek);
    p.fillRect(QRect(101 * k, 13 * k, 72 * k, 2 * k), kSeek);
    QFont small("DejaVu Sans");
    small.setPixelSize(8 * k);
    p.setFont(small);
    p.setPen(Qt::black);
    p.drawText(QRect(101 * k, 17 * k, 120 * k, 9 * k), Qt::AlignVCenter | Qt::AlignLeft, "192 kbps 44 kHz STEREO");
    QFont title("DejaVu Sans");
    title.setPixelSize(11 * k);
    p.setFont(title);
    p.drawText(QRect(34 * k, 28 * k, 192 * k, 15 * k), Qt::AlignVCenter | Qt::AlignLeft,
               "Evening Tide - The Lanterns");
    cell(status, 9, 9, 1, 10, 32);
    p.fillRect(QRect(6 * k, 48 * k, 92 * k, 4 * k), kSeek);
    p.drawImage(QPoint(40 * k, 53 * k), mark);
    p.drawImage(QPoint(150 * k, 53 * k), mark);
    QFont list("DejaVu Sans");
    list.setPixelSize(10 * k);
    p.setFont(list);
    const char* rows[] = {"Harbour Lights", "Evening Tide", "Paper Moons", "Northbound",
                          "Slow Rivers", "Glass Orchard", "Last Ferry Home"};
    for (int i = 0; i < 7; ++i) {
        QRect r(7 * k, (70 + 15 * i) * k, 227 * k, 15 * k);
        if (i == 1) p.fillRect(r, QColor(26, 38, 6));
        p.setPen(i == 1 ? QColor(169, 223, 4) : Qt::black);
        p.drawText(r.adjusted(4 * k, 0, 0, 0), Qt::AlignVCenter, QString("%1. %2").arg(i + 1).arg(rows[i]));
    }
    for (int i = 0; i < 7; ++i) cell(i == 1 ? push : normal, 25, 20, i, 5 + 25 * i, 245);
    p.drawImage(QPoint(182 * k, 245 * k), slider);
    p.drawImage(QPoint((182 + 29) * k, 245 * k), knob);
    p.end();
    return win;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork RESOURCE_DIR [PREVIEW_PNG]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    struct Piece {
        const char* name;
        QImage (*make)(int);
    };
    const Piece pieces[] = {
        {"digits", Digits},
        {"buttons-normal", [](int k) { return Buttons(k, false); }},
        {"buttons-push", [](int k) { return Buttons(k, true); }},
        {"status", Status},
        {"play-options", PlayOptions},
        {"volume-slider", VolumeSlider},
        {"volume-knob", VolumeKnob},
        {"mark", Mark},
        {"bubble", Bubble},
        {"background", Background},
        {"slider-thumb", SliderThumb},
    };
    for (const Piece& piece : pieces) {
        ok &= Save(piece.make(1), dir, piece.name);
        ok &= Save(piece.make(2), dir, QString(piece.name) + "@2x");
    }
    ok &= Save(Icon(256), dir, "tunelume-256");
    ok &= Save(Icon(48), dir, "tunelume-48");

    if (argc >= 3) {
        const QImage one = Window(dir, 1), two = Window(dir, 2);
        QImage preview(one.width() + two.width() + 24, two.height() + 16, QImage::Format_RGB32);
        preview.fill(QColor(236, 238, 242));
        QPainter p(&preview);
        p.drawImage(QPoint(8, 8), one);
        p.drawImage(QPoint(one.width() + 16, 8), two);
        p.end();
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (!preview.save(path, "PNG")) {
            std::fprintf(stderr, "make_artwork: cannot write %s\n", argv[2]);
            ok = false;
        }
        if (argc >= 4) {  // the native window enlarged without filtering, to judge single pixels
            one.scaled(one.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(QString::fromLocal8Bit(argv[3]));
        }
    }
    return ok ? 0 : 1;
}

#include "skin/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <cstdlib>

#include "platform/Text.h"

namespace tl {

namespace {

quint32 Le32(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}

// The reader fills a cut-off bitmap with whatever it likes; refuse it instead. Only uncompressed
// bitmaps say how long their pixel data is.
bool BitmapDataComplete(const QByteArray& head, qint64 fileSize) {
    if (head.size() < 34) return false;
    const quint32 offset = Le32(head, 10);
    const quint32 infoSize = Le32(head, 14);
    if (infoSize < 40) return true;  // the old core header: left to the reader
    const qint64 width = qint32(Le32(head, 18));
    const qint64 height = qint32(Le32(head, 22));
    const int bpp = uchar(head[28]) | uchar(head[29]) << 8;
    const quint32 compression = Le32(head, 30);
    if (compression != 0 && compression != 3) return true;
    if (std::abs(width) > kMaxPictureSide || std::abs(height) > kMaxPictureSide) return false;
    const qint64 stride = (std::abs(width) * bpp + 31) / 32 * 4;
    return qint64(offset) + stride * std::abs(height) <= fileSize;
}

}  // namespace

QImage LoadPictureFile(const std::u16string& path) {
    if (path.empty()) return {};
    // Opened by its bytes: a name that is not valid in the locale still opens. Non-blocking, so a
    // pipe named like a picture cannot hang us; only regular files are read.
    int fd = ::open(PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray head = file.peek(34);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "png") return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide) {
        return {};
    }
    if (format == "bmp" && !BitmapDataComplete(head, file.size())) return {};
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    image.setDevicePixelRatio(1);
    return image;
}

void MakeMagentaTransparent(QImage& image) {
    if (image.isNull()) return;
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == magenta) line[x] = 0;
        }
    }
}

}  // namespace tl

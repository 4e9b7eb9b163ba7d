#include "skin/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

#include "platform/Text.h"

namespace tl {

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
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "png") return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide) {
        return {};
    }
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

// Fuzz target: any bytes as a stored radiograph picture, with or without the graphic header. A crash,
// a header recognised that does not describe the value, or a picture that reads differently once the
// header is added or after it is stored again as a bitmap, is a fault.
#include "imaging/StoredPicture.h"

#include <QColorSpace>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fault: %s\n", what);
        std::abort();
    }
}

// The pixels alone: a bitmap keeps no colour space.
QImage pixels(const QImage& image)
{
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setColorSpace(QColorSpace());
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); // loaders' complaints
    static QGuiApplication application(*argc, *argv); // the picture loaders are plugins of the GUI library
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace imaging;
    const QByteArray stored(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray picture = pictureData(stored);
    if (hasGraphicHeader(stored))
        require(withGraphicHeader(picture) == stored, "a header recognised that does not describe the value");
    else
        require(picture == stored, "a value without header cut");
    const QByteArray wrapped = withGraphicHeader(stored);
    require(hasGraphicHeader(wrapped) && pictureData(wrapped) == stored, "a written header not recognised");

    QString error;
    const QImage image = readPicture(stored, &error);
    require(image.isNull() == !error.isEmpty() || stored.isEmpty(), "a picture not read without a message");
    if (image.isNull())
        return 0;
    if (!hasGraphicHeader(stored))
        require(readPicture(wrapped) == image, "a picture that reads differently with the header");
    // Stored again through the picture box, it shows the same pixels.
    if (!image.hasAlphaChannel() && qint64(image.width()) * image.height() <= 1 << 20) {
        const QImage again = readPicture(storedFromPicture(image));
        require(pixels(again) == pixels(image), "a picture that changes when stored as a bitmap");
    }
    return 0;
}

// The stored form of a radiograph picture: the graphic header recognised, skipped and written.
#include "imaging/StoredPicture.h"

#include <QBuffer>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace imaging {

namespace {

// The count and type words that open the graphic header; a stored value is taken as headed only
// when both match.
constexpr quint16 headerCount = 1;
constexpr quint16 headerType = 0x0100;

} // namespace

bool hasGraphicHeader(const QByteArray& stored)
{
    if (stored.size() < GraphicHeaderSize)
        return false;
    const char* at = stored.constData();
    // The header counts only when its size field equals exactly the bytes after it: a 100-byte
    // bitmap stored as 108 bytes passes, while the same bytes with anything appended do not. The
    // sum is taken in 64 bits, so a large size field cannot wrap around.
    return qFromLittleEndian<quint16>(at) == headerCount && qFromLittleEndian<quint16>(at + 2) == headerType
           && qint64(qFromLittleEndian<quint32>(at + 4)) + GraphicHeaderSize == stored.size();
}

QByteArray pictureData(const QByteArray& stored)
{
    // A value without a matching header is passed on whole, so files loaded as they are still
    // reach the image loader.
    return hasGraphicHeader(stored) ? stored.mid(GraphicHeaderSize) : stored;
}

QByteArray withGraphicHeader(const QByteArray& data)
{
    QByteArray stored(GraphicHeaderSize, '\0');
    qToLittleEndian(headerCount, stored.data());
    qToLittleEndian(headerType, stored.data() + 2);
    qToLittleEndian(quint32(data.size()), stored.data() + 4);
    return stored + data;
}

QByteArray bitmapData(const QImage& picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return data;
}

QByteArray storedFromPicture(const QImage& picture)
{
    return withGraphicHeader(bitmapData(picture));
}

QString invalidPictureMessage()
{
    return u"A imagem guardada não é válida: não é um bitmap nem outra imagem que se consiga ler."_s;
}

QImage readPicture(const QByteArray& stored, QString* error)
{
    // An empty value is no picture and sets no error message.
    if (stored.isEmpty())
        return {};
    QImage picture = QImage::fromData(pictureData(stored));
    if (picture.isNull() && error)
        *error = invalidPictureMessage();
    return picture;
}

} // namespace imaging

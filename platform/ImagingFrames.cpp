// Encoding and decoding of the imaging link's socket frames.
#include "platform/ImagingFrames.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace platform::imaging_frames {

namespace {

// Writes value as four bytes, most significant first: 5 becomes 00 00 00 05.
void appendNumber(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A block is its length as a number, then its bytes, so an empty block is just four zero bytes.
void appendBlock(QByteArray& out, const QByteArray& block)
{
    appendNumber(out, quint32(block.size()));
    out.append(block);
}

// Reads numbers and length-prefixed blocks from the front of a buffer without consuming it.
class Cursor {
public:
    // Keeps a reference to bytes, so the buffer must outlive the cursor and not change while it
    // reads. Reading starts right after the four-byte tag.
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}
    std::optional<quint32> number()
    {
        // With fewer than four unread bytes it yields nullopt and does not move.
        if (m_bytes.size() - m_at < 4)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }
    std::optional<QByteArray> block()
    {
        const auto length = number();
        if (!length)
            return std::nullopt;
        // The length is checked before waiting for the data, so a damaged length over 16 MiB
        // throws at once instead of leaving the reader waiting for bytes that never come.
        if (*length > maxBlock)
            throw std::runtime_error("imaging frame block too long");
        // The comparison is made in 64 bits because the length can reach 2^32-1. On a partial
        // block the cursor has already moved past the length, but next() drops the cursor anyway.
        if (quint64(m_bytes.size() - m_at) < *length)
            return std::nullopt;
        QByteArray value = m_bytes.mid(m_at, *length);
        m_at += *length;
        return value;
    }
    qsizetype position() const { return m_at; }

private:
    static constexpr quint32 maxBlock = 16 * 1024 * 1024;
    const QByteArray& m_bytes;
    qsizetype m_at = 4; // after the tag
};

} // namespace

QString windowSocketName(const QString& windowClass)
{
    return u"klv-window-"_s + windowClass;
}

QString ddeSocketName(const QString& service, const QString& topic)
{
    return u"klv-dde-"_s + service + u'-' + topic;
}

QByteArray encodeText(const QByteArray& text)
{
    QByteArray out("TEXT");
    appendBlock(out, text);
    return out;
}

QByteArray encodePoke(const QString& item, quint32 clipboardFormat, const QByteArray& data)
{
    QByteArray out("POKE");
    appendBlock(out, QStringEncoder("windows-1252").encode(item));
    appendNumber(out, clipboardFormat);
    appendBlock(out, data);
    return out;
}

std::optional<Frame> FrameReader::next()
{
    // Fewer than four bytes means the tag itself has not fully arrived.
    if (m_buffer.size() < 4)
        return std::nullopt;
    const QByteArray tag = m_buffer.left(4);
    // Each call starts a fresh cursor at the tag, so a frame that was incomplete last time is read
    // again from its start.
    Cursor cursor(m_buffer);
    Frame frame;
    if (tag == "TEXT") {
        const auto text = cursor.block();
        if (!text)
            return std::nullopt;
        frame.data = *text;
    } else if (tag == "POKE") {
        const auto item = cursor.block();
        // Each part is read only when the one before it was read, so any missing piece leaves the
        // whole frame in the buffer.
        const auto format = item ? cursor.number() : std::nullopt;
        const auto data = format ? cursor.block() : std::nullopt;
        if (!data)
            return std::nullopt;
        frame.kind = Frame::Kind::Poke;
        frame.item = QStringDecoder("windows-1252").decode(*item);
        frame.format = *format;
        frame.data = *data;
    } else {
        // The buffer is left as it is, so every later call throws again on the same bytes.
        throw std::runtime_error("not an imaging frame");
    }
    // Only this frame's bytes are removed; a TEXT frame holding "ab" takes 4+4+2 = 10 bytes, and
    // whatever follows stays for the next call.
    m_buffer.remove(0, cursor.position());
    return frame;
}

} // namespace platform::imaging_frames

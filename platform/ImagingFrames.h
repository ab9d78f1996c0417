// The framing of window texts and DDE pokes on the local sockets that stand for windows and DDE servers.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::imaging_frames {

// Local socket names: one per window class, one per DDE service and topic.
QString windowSocketName(const QString& windowClass);
QString ddeSocketName(const QString& service, const QString& topic);

// A frame starts with a four-letter tag; numbers are 32-bit unsigned, most significant byte first.
//   "TEXT" length bytes                       a window text; the receiver answers one byte, acknowledged
//   "POKE" length item length format... data  see encodePoke; the sender does not wait for an answer
inline constexpr char acknowledged = '\x06';

QByteArray encodeText(const QByteArray& text);
// "POKE", item name length and name (Windows-1252), clipboard format, data length and data.
QByteArray encodePoke(const QString& item, quint32 clipboardFormat, const QByteArray& data);

struct Frame {
    enum class Kind { Text, Poke };
    Kind kind = Kind::Text;
    QString item;          // pokes only
    quint32 format = 0;    // pokes only
    QByteArray data;
};

// Reads frames from a byte stream as it arrives.
class FrameReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole frame, or nullopt when more bytes are needed. Throws std::runtime_error on bytes
    // that are not a frame.
    std::optional<Frame> next();

private:
    QByteArray m_buffer;
};

} // namespace platform::imaging_frames

// The framing of window texts and DDE pokes on the local sockets that stand for windows and DDE servers.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::imaging_frames {

// Local socket names: one per window class, one per DDE service and topic.
QString windowSocketName(const QString& windowClass);
QString ddeSocketName(const QString& service, const QString& topic);

// Each frame starts with a four-letter tag; numbers are 32-bit unsigned, most significant byte first.
// The receiver of a window text answers one byte, acknowledged, once it has handled it; a poke gets no answer.
inline constexpr char acknowledged = '\x06';

// "TEXT", the text's length, the text.
QByteArray encodeText(const QByteArray& text);
// "POKE", the item name's length, the name (Windows-1252), the clipboard format, the data's length, the data.
QByteArray encodePoke(const QString& item, quint32 clipboardFormat, const QByteArray& data);

struct Frame {
    enum class Kind { Text, Poke };
    Kind kind = Kind::Text;
    QString item;       // pokes only
    quint32 format = 0; // pokes only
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

// The recording imaging transport: every call noted, answers from what the test set up.
#include "platform/RecordingImagingTransport.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Writes its pokes and its disconnect into the transport's own calls list by reference, so the
// transport must outlive it. These entries are mixed in order with the transport's calls.
class RecordingConversation final : public DdeConversation {
public:
    explicit RecordingConversation(QList<RecordingImagingTransport::Call>& calls) : m_calls(calls) {}
    // Destroying an open conversation records a "disconnect", so tests see it even when the code
    // only drops the pointer.
    ~RecordingConversation() override { disconnect(); }

    void pokeAsync(const QString& item, quint32 clipboardFormat, const QByteArray& data) override
    {
        // After a disconnect, pokes are no longer recorded.
        if (m_open)
            m_calls.append({u"poke"_s, item, QString::number(clipboardFormat), data});
    }
    void disconnect() override
    {
        // Only the first disconnect is recorded. Later calls, and the destructor after an explicit
        // disconnect, add nothing.
        if (m_open)
            m_calls.append({u"disconnect"_s, {}, {}, {}});
        m_open = false;
    }

private:
    QList<RecordingImagingTransport::Call>& m_calls;
    bool m_open = true;
};

} // namespace

// Returns the operation names in the order the calls were made.
QStringList RecordingImagingTransport::operations() const
{
    QStringList names;
    for (const Call& call : calls)
        names.append(call.operation);
    return names;
}

QList<RecordingImagingTransport::Call> RecordingImagingTransport::callsOf(const QString& operation) const
{
    QList<Call> found;
    for (const Call& call : calls)
        if (call.operation == operation)
            found.append(call);
    return found;
}

bool RecordingImagingTransport::shellOpen(const QString& program, const QString& parameters)
{
    calls.append({u"shellOpen"_s, program, parameters, {}});
    return programsStart;
}

bool RecordingImagingTransport::sendWindowText(const QString& windowClass, const QByteArray& text)
{
    calls.append({u"sendWindowText"_s, windowClass, {}, text});
    // The text is recorded either way; the call succeeds only for a class listed in windows.
    return windows.contains(windowClass);
}

bool RecordingImagingTransport::startMinimized(const QString& commandLine)
{
    calls.append({u"startMinimized"_s, commandLine, {}, {}});
    // A successful start makes serverOfStartedProgram answer later ddeConnect calls, like a
    // program that brings up its server once started. Nothing is added when programsStart is
    // false.
    if (programsStart && !serverOfStartedProgram.isEmpty())
        ddeServers.insert(serverOfStartedProgram);
    return programsStart;
}

std::unique_ptr<DdeConversation> RecordingImagingTransport::ddeConnect(const QString& service, const QString& topic,
                                                                       std::chrono::milliseconds patience)
{
    // The key is joined with '|', the same form ddeServers holds, so service "S" and topic "T"
    // give "S|T".
    const QString server = service + u'|' + topic;
    // Patience is recorded in milliseconds even when no server answers.
    calls.append({u"ddeConnect"_s, server, {}, {}, qint64(patience.count())});
    if (!ddeServers.contains(server))
        return nullptr;
    return std::make_unique<RecordingConversation>(calls);
}

} // namespace platform

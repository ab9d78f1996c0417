// A relay between the engine and the database server on loopback that a test can cut and restore, as
// when the server stops or the network to it drops: cut connections are closed, new ones refused.
#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

class ServerLink {
public:
    // Listens on a free loopback port and relays what arrives there to serverPort.
    explicit ServerLink(quint16 serverPort);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    quint16 port() const { return m_port; }
    // Closes every relayed connection and refuses new ones until restore().
    void cut();
    void restore();

private:
    enum class Wanted { Open, Cut, Stop };
    void setWanted(Wanted wanted);
    void run(int listener);

    const quint16 m_serverPort;
    quint16 m_port = 0;
    int m_wake[2] = {-1, -1}; // a byte here tells the relay to look at m_wanted
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Wanted m_wanted = Wanted::Open; // guarded by m_mutex
    Wanted m_state = Wanted::Open;  // what the relay has done, guarded by m_mutex
    std::thread m_thread;
};

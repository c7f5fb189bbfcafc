/*
 * Wraps the program's network session: the destructor and reset tear the session down, startThread
 * and stopThread start and end the network thread through the shared flags under `mutex`, and
 * joinLocalPlayer hands a new player to that thread and waits for its id. Every change the thread
 * must act on is followed by wakeup.signal(). The flags are set only under the mutex, and the stop
 * request is always signalled before stopThread polls for the thread's end.
 */
#include "network/net_session.h"

#include <cstring>
#include <vector>

#include "network/net_send_packet.h"
#include "network/net_sleep.h"
#include "network/net_wait.h"
#include "network/netio_library.h"

NetSession* NetSessionInstance = nullptr;

namespace {
constexpr long kStopPollNanoseconds = 50000;
constexpr int32_t kFirstPlayerId = 101;
// The id wait: 250 sleeps of 20000 ns each, which NetWait stretches to at least its 250 ms minimum
// of wall time.
constexpr int kIdWaitSleeps = 250;
constexpr long kIdWaitNanoseconds = 20000;
}  // namespace

NetSession::NetSession() {
    netio::InitMutex(&mutex);
}

// Each leave packet carries receiver 0 and the player's id as sender; players with no host id yet
// (negative, including the -2 of a given-up join) get none.
NetSession::~NetSession() {
    // The ids are taken under the mutex, since a running network thread may be
    // changing the list; the packets are written without it.
    std::vector<int32_t> leaving;
    {
        netio::MutexHold hold(&mutex);
        for (const NetPlayer& player : localPlayers) {
            if (player.id >= 0) leaving.push_back(player.id);
        }
    }
    for (int32_t id : leaving) {
        NetPacket leave;
        leave.setType(NETMSG_LEAVE);
        leave.setLength(0);
        leave.setReceiver(0);
        leave.setSender(id);
        sendToHost(leave);
    }
    // The leave packets go out first, while the thread still runs to send what the connection held
    // back; only then are the thread stopped, the sockets closed and the library shut down.
    stopThread();
    closeSockets();
    netio::Shutdown();
    netio::DestroyMutex(&mutex);
    replyPackets.clear();
    incomingPackets.clear();
    hostPlayers.clear();
    localPlayers.clear();
}

void NetSession::stopThread() {
    {
        netio::MutexHold hold(&mutex);
        stopRequested = 1;
    }
    // The signal makes a thread blocked in its wait see the flag without waiting for socket
    // activity.
    wakeup.signal();
    for (;;) {
        uint8_t running;
        {
            netio::MutexHold hold(&mutex);
            running = threadRunning;
        }
        if (running == 0) return;
        // Polls every 50000 ns; there is no time limit, so this returns only once the thread has
        // called threadEnded.
        NetSleep(kStopPollNanoseconds);
    }
}

bool NetSession::sendToHost(NetPacket& packet) {
    const bool sent = sendPacket(clientSocket, packet);
    wakeup.signal();
    return sent;
}

void NetSession::closeSockets() {
    for (netio::Socket* socket : {&serverSocket, &clientSocket}) {
        if (*socket != netio::kNoSocket) {
            netio::Close(*socket);
            *socket = netio::kNoSocket;
        }
    }
}

void NetSession::reset() {
    stopThread();
    closeSockets();
    localPlayers.clear();
    hostPlayers.clear();
    networkType = netio::kNetworkIp;
    connectionType = netio::kReliablePackets;
    nextPlayerId = kFirstPlayerId;
    queryPlayerId = -1;
    netio::Shutdown();
    // Shutdown first drops this session's use of the library; SelectNetwork is called only when
    // the new Startup succeeds.
    if (netio::Startup()) netio::SelectNetwork(networkType);
}

bool NetSession::startThread(netio::ThreadBody body) {
    {
        netio::MutexHold hold(&mutex);
        // Both flags are set before the thread exists; on a failed start, threadRunning goes back
        // to 0 and stopRequested to 1.
        if (threadRunning != 0) return false;
        threadRunning = 1;
        stopRequested = 0;
    }
    if (netio::StartThread(body, this, false, nullptr)) return true;
    netio::MutexHold hold(&mutex);
    threadRunning = 0;
    stopRequested = 1;
    return false;
}

bool NetSession::threadStopRequested() {
    netio::MutexHold hold(&mutex);
    return stopRequested != 0;
}

void NetSession::threadEnded() {
    netio::MutexHold hold(&mutex);
    stopRequested = 1;
    threadRunning = 0;
}

int32_t NetSession::joinLocalPlayer(const char* name) {
    NetPlayer player;
    player.hidden = name == nullptr ? 1 : 0;
    // Copies at most sizeof name - 1 bytes, leaving the last byte of the field untouched.
    if (name != nullptr) std::strncpy(player.name, name, sizeof player.name - 1);
    // In the list a record never carries the host flag.
    {
        netio::MutexHold hold(&mutex);
        localPlayers.push_back(std::move(player));
    }
    wakeup.signal();  // the thread sends the join
    for (NetWait wait(kIdWaitSleeps, kIdWaitNanoseconds);;) {
        {
            netio::MutexHold hold(&mutex);
            // The newest record is read under the mutex each time, since the network thread writes
            // the id.
            const int32_t id = localPlayers.back().id;
            if (id >= 0) return id;
        }
        if (!wait.sleep()) break;
    }
    // A last look after the wait catches an id that came during the final sleep; otherwise -2
    // marks the player as given up.
    netio::MutexHold hold(&mutex);
    NetPlayer& newest = localPlayers.back();
    if (newest.id >= 0) return newest.id;
    newest.id = -2;
    return -1;
}

#include "network/network_thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <vector>

#include "network/net_send_packet.h"
#include "network/net_session.h"
#include "network/net_sleep.h"
#include "network/netio.h"

namespace {

constexpr int kPollCapacity = 100;
// Between cycles the thread waits for its sockets and the program's wake-up
// call, at most this long: the stall limit of a connection that takes none of
// its held-back bytes, and an accept held up by a shortage of descriptors,
// are looked at again after it.
constexpr int kWaitLimitMs = 100;
// A wait that fails is replaced by a sleep this long.
constexpr long kWaitFailedNanoseconds = 1000000;
// Connections over which no player has joined, other than the host's own
// client connection, that the host keeps: a peer may connect well before its
// first join (a lobby), but a crowd of silent connections must not take every
// descriptor and lock newcomers out. The one silent longest goes first.
constexpr int kMaxSilentConnections = 64;
// Players that one connection may have joined at a time: well above what a
// machine's program makes, low enough that one connection cannot fill the
// host's memory with players. Joins beyond it are not answered.
constexpr size_t kMaxPlayersPerConnection = 64;
// Packets taken from the client connection in one cycle. A host that sends
// faster than this is read over several cycles, so a cycle's work and the
// packets it holds (about 1 KB each) stay small, and the frame loop never
// waits long for the session's mutex. 256 per cycle still passes well over a
// million packets a second at the cycle's pace.
constexpr int kMaxClientPacketsPerCycle = 256;
// Texts waiting for one local player. A program that calls NETRECEIVE$ at
// all keeps far fewer; one that never does costs at most about 1 MB per
// player. Texts beyond it are dropped.
constexpr size_t kMaxTextsPerPlayer = 1024;
// Query answers waiting for NetQuery, which asks one question at a time and
// empties the queue before each: a few cover answers that come late.
constexpr size_t kMaxHeldReplies = 8;

using PacketIt = PacketQueue::iterator;

std::atomic<int> WaitLimitMs{kWaitLimitMs};
std::atomic<int> SilentConnectionLimit{kMaxSilentConnections};
std::atomic<unsigned> CyclesRun{0};

// Whether the `got` bytes at the start of the packet's buffer are a packet:
// at least 20 bytes, the magic, and a length that the bytes hold. The rest of
// the buffer is cleared, so nothing of an earlier packet shows through a
// short one, and the payload ends with a 0 byte at `length`.
bool TakeAsPacket(NetPacket& packet, int got) {
    if (got < kNetPacketWireOverhead || !packet.hasMagic()) return false;
    std::fill(packet.bytes.begin() + got, packet.bytes.end(), 0);
    const int32_t length = packet.length();
    if (length < 0 || length > kNetPacketMaxPayload || length + kNetPacketWireOverhead > got) return false;
    packet.payload()[length] = 0;
    return true;
}

// Reads one packet from `socket` into `packet` (see TakeAsPacket).
// `readResult` is what the read gave.
bool ReadPacket(netio::Socket socket, NetPacket& packet, int* readResult) {
    *readResult = netio::Read(socket, packet.bytes.data(), kNetPacketSize);
    return TakeAsPacket(packet, *readResult);
}

class NetworkThread {
public:
    explicit NetworkThread(NetSession& session) : session_(session), group_(netio::CreateGroup()) {
        netio::Address own;
        if (session_.serverSocket != netio::kNoSocket && netio::GetLocalAddress(session_.clientSocket, &own)) {
            ownAddress_ = own;
        }
    }
    ~NetworkThread() { releaseGroup(); }
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    void run() {
        for (;;) {
            if (session_.threadStopRequested()) break;
            sendJoins();
            readClient();
            if (session_.serverSocket != netio::kNoSocket) {
                if (!acceptConnection()) {
                    endForGood();
                    break;
                }
                readHostConnections();
            }
            handleIncoming();
            flushWrites();
            waitForWork();
        }
        releaseGroup();
        session_.threadEnded();
    }

    // One packet as if a cycle had read it from `connection` (-1: the client
    // connection), then the cycle's work on it.
    void handleOne(const uint8_t* bytes, int size, netio::Socket connection) {
        NetPacket packet;
        const int got = std::min(std::max(size, 0), kNetPacketSize);
        std::copy(bytes, bytes + got, packet.bytes.begin());
        if (!TakeAsPacket(packet, got)) return;
        packet.arrivedOn = connection;
        appendIncoming(packet);
        handleIncoming();
    }

private:
    // Gives every new local player its join and removes the given-up ones.
    void sendJoins() {
        netio::MutexHold hold(&session_.mutex);
        PlayerList& players = session_.localPlayers;
        for (auto player = players.begin(); player != players.end();) {
            if (player->id == -2) {
                player = players.erase(player);
                continue;
            }
            if (player->id == -1) {
                work_ = NetPacket();
                work_.setType(NETMSG_JOIN);
                work_.setLength(kNetPlayerWireSize);
                work_.setReceiver(0);
                WritePlayerRecord(*player, work_.payload());
                netio::UnlockMutex(&session_.mutex);
                sendPacket(session_.clientSocket, work_);
                netio::LockMutex(&session_.mutex);
                // The player's maker may have given up meanwhile.
                if (player->id == -1) player->id = -3;
            }
            ++player;
        }
    }

    // Under the mutex: the work of a cycle on the packets it read.
    void handleIncoming() {
        netio::LockMutex(&session_.mutex);
        dropUnbelievable();
        deliverLocally();
        if (session_.serverSocket != netio::kNoSocket) dispatchAsHost();
        dispatchAsClient();
        netio::UnlockMutex(&session_.mutex);
        session_.incomingPackets.clear();
    }

    // The accepted connections stay open until the library's shut-down.
    void releaseGroup() {
        if (group_ != netio::kNoGroup) netio::DestroyGroup(group_);
        group_ = netio::kNoGroup;
    }

    // What the connections did not take at once goes out as far as they take
    // it now; a connection too far behind is ended and dropped when read.
    void flushWrites() {
        if (session_.clientSocket != netio::kNoSocket) netio::FlushWrites(session_.clientSocket);
        if (group_ != netio::kNoGroup) netio::FlushGroup(group_);
    }

    void appendIncoming(const NetPacket& packet) {
        netio::MutexHold hold(&session_.mutex);
        session_.incomingPackets.push_back(packet);
    }

    void readClient() {
        int result = 0;
        for (int count = 0; count < kMaxClientPacketsPerCycle && ReadPacket(session_.clientSocket, work_, &result);
             ++count) {
            // A join only ever travels to the host's accepted connections.
            if (work_.type() == NETMSG_JOIN) continue;
            work_.arrivedOn = -1;
            appendIncoming(work_);
        }
        // A connection to the host that has ended stays readable: waiting on
        // it would never wait.
        const int error = netio::LastError();
        if (result == -1 && (error == netio::kDisconnected || error == netio::kMessageEnd)) clientEnded_ = true;
    }

    // Until something needs the thread: a socket to read, room for held-back
    // bytes, a connection waiting, the program's wake-up call, or the limit.
    void waitForWork() {
        watched_.clear();
        if (session_.clientSocket != netio::kNoSocket && !clientEnded_) watched_.push_back(session_.clientSocket);
        if (session_.serverSocket != netio::kNoSocket && !acceptHeldUp_) watched_.push_back(session_.serverSocket);
        if (netio::WaitForActivity(group_, watched_, session_.wakeup, WaitLimitMs) < 0) {
            NetSleep(kWaitFailedNanoseconds);
        }
        ++CyclesRun;
    }

    // False when accepting has failed for good.
    bool acceptConnection() {
        acceptHeldUp_ = false;
        const netio::Socket accepted = netio::AcceptConnection(session_.serverSocket);
        if (accepted != netio::kNoSocket) {
            if (!netio::AddToGroup(group_, accepted)) {
                netio::Close(accepted);
            } else if (isOwnConnection(accepted)) {
                // Its other end is read by this thread: what it cannot hold
                // is refused, and the connection stays.
                netio::KeepWhenBehind(accepted);
                ownConnection_ = accepted;
            } else {
                keepSilent(accepted);
            }
            return true;
        }
        const int error = netio::LastError();
        if (error == netio::kOutOfResources) {
            // The descriptor of the connection silent longest goes to the
            // newcomer; with none to free, accepting waits for the next cycle
            // that something else starts.
            if (silent_.empty()) {
                acceptHeldUp_ = true;
            } else {
                dropConnection(silent_.front());
            }
            return true;
        }
        return error != netio::kNotListening && error != netio::kSystemError;
    }

    // Whether an accepted connection is the other end of the host's own
    // client connection.
    bool isOwnConnection(netio::Socket accepted) {
        if (ownConnection_ != netio::kNoSocket || ownAddress_.port == 0) return false;
        netio::Address peer;
        return netio::GetRemoteAddress(accepted, &peer) && peer.host == ownAddress_.host &&
               peer.port == ownAddress_.port;
    }

    // A connection with no player joined goes to the back of the silent ones;
    // beyond the limit the one silent longest is dropped.
    void keepSilent(netio::Socket connection) {
        silent_.push_back(connection);
        if (silent_.size() > static_cast<size_t>(SilentConnectionLimit.load())) dropConnection(silent_.front());
    }

    size_t playersOn(netio::Socket connection) const {
        return static_cast<size_t>(std::count_if(session_.hostPlayers.begin(), session_.hostPlayers.end(),
                                                 [connection](const NetPlayer& p) { return p.connection == connection; }));
    }

    void readHostConnections() {
        const int ready = netio::PollGroup(group_, netio::kReadStatus, table_, kPollCapacity, 0);
        for (int i = 0; i < ready; ++i) {
            const netio::Socket connection = table_[i];
            int result = 0;
            if (ReadPacket(connection, hostBuffer_, &result)) {
                hostBuffer_.arrivedOn = connection;
                appendIncoming(hostBuffer_);
                continue;
            }
            if (result != -1) continue;
            const int error = netio::LastError();
            if (error == netio::kDisconnected || error == netio::kMessageEnd) dropConnection(connection);
        }
        // The poll lists ready connections in the group's order, so with a full
        // table the ones read go to the back: every connection is read within
        // a few cycles, however many others keep sending.
        if (ready == kPollCapacity) {
            for (int i = 0; i < ready; ++i) {
                if (netio::RemoveFromGroup(group_, table_[i])) netio::AddToGroup(group_, table_[i]);
            }
        }
    }

    // Every player that joined over the connection leaves with it.
    void dropConnection(netio::Socket connection) {
        netio::RemoveFromGroup(group_, connection);
        netio::Close(connection);
        session_.hostPlayers.remove_if([connection](const NetPlayer& p) { return p.connection == connection; });
        silent_.remove(connection);
        if (connection == ownConnection_) ownConnection_ = netio::kNoSocket;
    }

    // The host believes a packet from one of its accepted connections only
    // when that connection may say it: a join from anyone; a text, leave or
    // query only from a player that joined over that connection. Joined
    // packets, answers and whatever else comes from a connection are the
    // host's own to send, and are dropped.
    bool believable(const NetPacket& packet) {
        if (packet.arrivedOn == -1) return true;
        switch (packet.type()) {
            case NETMSG_JOIN:
                return true;
            case NETMSG_TEXT:
            case NETMSG_LEAVE:
            case NETMSG_COUNT:
            case NETMSG_PLAYERID:
            case NETMSG_PLAYERNAME:
            case NETMSG_PING: {
                const NetPlayer* player = findHostPlayer(packet.sender());
                return player != nullptr && player->connection == packet.arrivedOn;
            }
            default:
                return false;
        }
    }

    void dropUnbelievable() {
        session_.incomingPackets.remove_if([this](const NetPacket& packet) { return !believable(packet); });
    }

    // A text for a player of this machine goes into its queue, while the
    // queue has room.
    void deliverLocally() {
        PacketQueue& incoming = session_.incomingPackets;
        for (auto packet = incoming.begin(); packet != incoming.end();) {
            const int32_t receiver = packet->receiver();
            bool delivered = false;
            if (packet->type() == NETMSG_TEXT && receiver >= 0) {
                for (NetPlayer& player : session_.localPlayers) {
                    if (player.id == receiver) {
                        if (player.packets.size() < kMaxTextsPerPlayer) player.packets.push_back(*packet);
                        delivered = true;
                        break;
                    }
                }
            }
            packet = delivered ? incoming.erase(packet) : std::next(packet);
        }
    }

    NetPlayer* findHostPlayer(int32_t id) {
        for (NetPlayer& player : session_.hostPlayers) {
            if (player.id == id) return &player;
        }
        return nullptr;
    }

    // Writes without the mutex.
    void sendUnlocked(netio::Socket socket, NetPacket& packet) {
        netio::UnlockMutex(&session_.mutex);
        sendPacket(socket, packet);
        netio::LockMutex(&session_.mutex);
    }

    void forwardText(const NetPacket& packet) {
        if (packet.receiver() != -1) {
            NetPlayer* player = findHostPlayer(packet.receiver());
            if (player == nullptr) return;
            work_ = packet;
            sendUnlocked(player->connection, work_);
            return;
        }
        for (const NetPlayer& player : session_.hostPlayers) {
            if (player.hidden != 0 || player.hostFlag != 0 || player.id == packet.sender()) continue;
            work_ = packet;
            work_.setReceiver(player.id);
            sendUnlocked(player.connection, work_);
        }
    }

    void recordJoin(const NetPacket& packet) {
        if (playersOn(packet.arrivedOn) >= kMaxPlayersPerConnection) return;  // no id
        silent_.remove(packet.arrivedOn);
        NetPlayer player = ReadJoinedPlayer(packet.payload());
        player.connection = packet.arrivedOn;
        player.id = session_.nextPlayerId++;
        session_.hostPlayers.push_back(std::move(player));
        work_ = NetPacket();
        work_.setType(NETMSG_JOINED);
        work_.setReceiver(session_.hostPlayers.back().id);
        sendUnlocked(packet.arrivedOn, work_);
    }

    // A connection whose last player left is silent again.
    void recordLeave(const NetPacket& packet) {
        const int32_t id = packet.sender();
        auto found = std::find_if(session_.hostPlayers.begin(), session_.hostPlayers.end(),
                                  [id](const NetPlayer& p) { return p.id == id; });
        if (found == session_.hostPlayers.end()) return;
        const netio::Socket connection = found->connection;
        session_.hostPlayers.erase(found);
        if (connection != ownConnection_ && playersOn(connection) == 0) keepSilent(connection);
    }

    int32_t visibleCount() const {
        return static_cast<int32_t>(std::count_if(session_.hostPlayers.begin(), session_.hostPlayers.end(),
                                                   [](const NetPlayer& p) { return p.hidden == 0; }));
    }

    int32_t visibleIdAt(int32_t index) const {
        index = std::max(index, 0);
        for (const NetPlayer& player : session_.hostPlayers) {
            if (player.hidden != 0) continue;
            if (index-- == 0) return player.id;
        }
        return 0;
    }

    // Builds the answer to a query in the work packet; false when there is none.
    bool answerQuery(const NetPacket& query) {
        work_ = NetPacket();
        work_.setType(query.type());
        work_.setReceiver(query.sender());
        work_.setLength(4);
        switch (query.type()) {
            case NETMSG_COUNT:
                work_.setPayloadInt(visibleCount());
                return true;
            case NETMSG_PLAYERID:
                work_.setPayloadInt(visibleIdAt(query.payloadInt()));
                return true;
            case NETMSG_PLAYERNAME: {
                const NetPlayer* player = findHostPlayer(query.payloadInt());
                if (player == nullptr || player->name[0] == '\0') return false;
                const size_t length = std::strlen(player->name);
                std::memcpy(work_.payload(), player->name, length + 1);
                work_.setLength(static_cast<int32_t>(length));
                return true;
            }
            case NETMSG_PING:
                work_.setPayloadInt(1);
                return true;
            default:
                return false;
        }
    }

    // The host's work on the packets that came over its accepted connections.
    // False when the packet stays for this machine's own players.
    bool handleAsHost(const NetPacket& packet) {
        if (packet.type() == NETMSG_TEXT) {
            forwardText(packet);
            return true;
        }
        if (packet.receiver() != 0) return false;
        switch (packet.type()) {
            case NETMSG_JOIN:
                recordJoin(packet);
                return true;
            case NETMSG_LEAVE:
                recordLeave(packet);
                return true;
            case NETMSG_COUNT:
            case NETMSG_PLAYERID:
            case NETMSG_PLAYERNAME:
            case NETMSG_PING: {
                const NetPlayer* asker = findHostPlayer(packet.sender());
                if (asker != nullptr && answerQuery(packet)) sendUnlocked(asker->connection, work_);
                return true;
            }
            default:
                return false;
        }
    }

    void dispatchAsHost() {
        PacketQueue& incoming = session_.incomingPackets;
        for (auto packet = incoming.begin(); packet != incoming.end();) {
            // Texts read on the client connection were forwarded already.
            const bool done = packet->arrivedOn == -1 ? packet->type() == NETMSG_TEXT : handleAsHost(*packet);
            packet = done ? incoming.erase(packet) : std::next(packet);
        }
    }

    void dispatchAsClient() {
        PacketQueue& incoming = session_.incomingPackets;
        for (auto packet = incoming.begin(); packet != incoming.end();) {
            bool taken = false;
            if (packet->sender() == 0 && packet->arrivedOn == -1) {  // from the host
                if (packet->type() > 99) {
                    if (session_.replyPackets.size() < kMaxHeldReplies) session_.replyPackets.push_back(*packet);
                    taken = true;
                } else if (packet->type() == NETMSG_JOINED) {
                    giveId(packet->receiver());
                    taken = true;
                }
            }
            packet = taken ? incoming.erase(packet) : std::next(packet);
        }
    }

    void giveId(int32_t id) {
        if (id <= 0) return;  // 0 is the host, negative ids are states
        for (NetPlayer& player : session_.localPlayers) {
            if (player.id == -3) {
                player.id = id;
                return;
            }
        }
    }

    // Accepting failed for good: the session's sockets close and the thread ends.
    void endForGood() {
        {
            netio::MutexHold hold(&session_.mutex);
            session_.stopRequested = 1;
        }
        for (netio::Socket* socket : {&session_.serverSocket, &session_.clientSocket}) {
            if (*socket != netio::kNoSocket) netio::Close(*socket);
            *socket = netio::kNoSocket;
        }
    }

    NetSession& session_;
    netio::Group group_;
    NetPacket work_;
    NetPacket hostBuffer_;
    netio::Socket table_[kPollCapacity] = {};
    std::vector<netio::Socket> watched_;     // the session's own sockets a wait looks at
    netio::Address ownAddress_;              // the host's client connection's own end
    netio::Socket ownConnection_ = netio::kNoSocket;  // its accepted end, once accepted
    std::list<netio::Socket> silent_;        // accepted connections with no player, silent longest first
    bool clientEnded_ = false;               // the client connection reported its end
    bool acceptHeldUp_ = false;              // accepting found no descriptor and none to free
};

}  // namespace

void HandleReceivedPacket(NetSession& session, const uint8_t* bytes, int size, netio::Socket connection) {
    NetworkThread(session).handleOne(bytes, size, connection);
}

void SetNetworkWaitLimit(int milliseconds) {
    WaitLimitMs = milliseconds > 0 ? milliseconds : kWaitLimitMs;
}

void SetSilentConnectionLimit(int count) {
    SilentConnectionLimit = count > 0 ? count : kMaxSilentConnections;
}

unsigned NetworkThreadCycles() {
    return CyclesRun;
}

void* NetworkThreadMain(void* argument) {
    auto* session = static_cast<NetSession*>(argument);
    NetworkThread(*session).run();
    return nullptr;
}

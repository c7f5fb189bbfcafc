/*
 * Implements the program's network commands on the shared NetSession. NETHOST opens a listening
 * socket, connects a client socket of the same machine to it and starts the network thread. The
 * other commands either build a packet and pass it to sendToHost, or take texts and answers that
 * the thread queued in the session under its mutex. A query clears the held replies, sends one
 * packet, then checks replyPackets under the mutex between short sleeps until an answer comes or
 * the wait runs out.
 */
#include "network/session_commands.h"

#include <cstring>
#include <string>

#include "core/number_conversion.h"
#include "network/net_wait.h"
#include "network/netio.h"
#include "network/network_thread.h"

// Sender id of the last text NETRECEIVE_S returned; it keeps its value until the next text is
// taken.
int32_t NetLastSender = 0;

namespace {

constexpr uint16_t kDefaultPort = 26000;
// NetQuery hands these to NetWait as the number and length of its sleeps while it waits for an
// answer.
constexpr int kReplyWaitSleeps = 250;
constexpr long kReplyWaitNanoseconds = 20000;
constexpr size_t kAddressTextLimit = 4096;
constexpr size_t kAddressTextMargin = 32;
constexpr uint32_t kNameReserve = 256;

// A player id or number given as text: its number value truncated to an int.
int32_t TextInt(const DynString& text) {
    return TruncateToInt(text.toNumber());
}

DynString NumberText(int32_t value) {
    return DynString(static_cast<double>(value));
}

}  // namespace

uint16_t SessionPort(const DynString& port) {
    const double value = port.toNumber();
    // The negated test also sends NaN, zero and negative values to the default port. Larger values
    // wrap, e.g. 70000 & 0xFFFF = 4464.
    if (!(value > 0.0)) return kDefaultPort;
    return static_cast<uint16_t>(TruncateToUnsigned(value) & 0xFFFFu);
}

double NETHOST(double, double, const DynString& port) {
    NetSession* session = NetSessionInstance;
    if (session == nullptr) return 0;
    const uint16_t listenPort = SessionPort(port);
    session->reset();
    session->serverSocket = netio::Open(listenPort, session->connectionType);
    if (session->serverSocket == netio::kNoSocket) return 0;
    if (!netio::Listen(session->serverSocket)) {
        // Without a listening socket the session must hold no server socket, so it is closed and
        // cleared.
        netio::Close(session->serverSocket);
        session->serverSocket = netio::kNoSocket;
        return 0;
    }
    session->clientSocket = netio::Open(0, session->connectionType);
    if (session->clientSocket == netio::kNoSocket) return 0;
    netio::Address host;
    const bool addressed = netio::GetLocalAddress(session->clientSocket, &host);
    netio::SetAddressPort(&host, listenPort);
    // The client connects to the listening port at its own local address. The network thread later
    // takes that same local address to recognize the accepted end as the host's own connection.
    if (!addressed || !netio::Connect(session->clientSocket, host)) {
        netio::Close(session->clientSocket);
        session->clientSocket = netio::kNoSocket;
        return 0;
    }
    // The network thread reads the other end: a burst of the program's own is
    // refused where it cannot be held, and never ends the connection.
    netio::KeepWhenBehind(session->clientSocket);
    // isHost is set only once both sockets work; the result is 1 only when the thread starts.
    session->isHost = 1;
    return session->startThread(NetworkThreadMain) ? 1 : 0;
}

DynString NETADDPLAYER_S(const DynString& name) {
    NetSession* session = NetSessionInstance;
    if (session == nullptr) return NumberText(-1);
    return NumberText(session->joinLocalPlayer(name.cStr()));
}

double NETSEND(const DynString& from, const DynString& to, const DynString& text) {
    NetSession* session = NetSessionInstance;
    if (session == nullptr || text.getLength() > static_cast<uint32_t>(kNetPacketMaxPayload)) return 0;
    int32_t receiver = TextInt(to);
    // Receiver 0 is turned into -1. The host forwards such a text to every visible, non-host
    // player except its sender.
    if (receiver == 0) receiver = -1;
    NetPacket packet;
    packet.setType(NETMSG_TEXT);
    packet.setLength(static_cast<int32_t>(text.getLength()));
    packet.setReceiver(receiver);
    packet.setSender(TextInt(from));
    std::memcpy(packet.payload(), text.cStr(), text.getLength());
    // A 0 byte ends the payload so that the receiver can read it as a C string.
    packet.payload()[text.getLength()] = 0;
    return session->sendToHost(packet) ? 1 : 0;
}

DynString NETRECEIVE_S(const DynString& id) {
    NetSession* session = NetSessionInstance;
    if (session == nullptr) return DynString();
    const int32_t wanted = TextInt(id);
    NetPacket packet;
    bool found = false;
    {
        netio::MutexHold hold(&session->mutex);
        // Only the first local player with the id is looked at. A match with no texts ends the
        // search with nothing found.
        for (NetPlayer& player : session->localPlayers) {
            if (player.id != wanted) continue;
            if (!player.packets.empty()) {
                packet = player.packets.front();
                player.packets.pop_front();
                found = true;
            }
            break;
        }
    }
    if (!found) return DynString();
    // NetLastSender changes only when a text is actually returned.
    NetLastSender = packet.sender();
    return DynString(reinterpret_cast<const char*>(packet.payload()));
}

DynString NETLASTSENDER_S() {
    return DynString(static_cast<int>(NetLastSender));
}

double NETREMOVEPLAYER(const DynString& id) {
    NetSession* session = NetSessionInstance;
    const int32_t leaving = TextInt(id);
    // Negative ids are player states, so nothing is sent for them. The result is 1 in every case,
    // and the host ignores a leave for an id it does not know.
    if (session == nullptr || leaving < 0) return 1;
    NetPacket packet;
    packet.setType(NETMSG_LEAVE);
    packet.setReceiver(0);
    packet.setSender(leaving);
    session->sendToHost(packet);
    return 1;
}

int NetQuery(NetSession* session, NetPacket& packet) {
    if (session == nullptr) return 0;
    // A nameless local player is joined once and sends every query. The host answers only askers
    // it has recorded.
    if (session->queryPlayerId < 0) {
        session->queryPlayerId = session->joinLocalPlayer(nullptr);
        if (session->queryPlayerId < 0) return 0;
    }
    packet.setSender(session->queryPlayerId);
    packet.setReceiver(0);
    {
        netio::MutexHold hold(&session->mutex);
        // Dropping held answers first keeps an earlier question's late answer from being taken as
        // this one's.
        session->replyPackets.clear();
    }
    session->sendToHost(packet);
    for (NetWait wait(kReplyWaitSleeps, kReplyWaitNanoseconds);;) {
        {
            // The mutex is held only for the check. The sleep happens outside it, so the thread
            // can queue the answer meanwhile.
            netio::MutexHold hold(&session->mutex);
            if (!session->replyPackets.empty()) {
                packet = session->replyPackets.front();
                session->replyPackets.pop_front();
                return 1;
            }
        }
        if (!wait.sleep()) return 0;
    }
}

double NETPLAYERCOUNT() {
    NetPacket packet;
    packet.setType(NETMSG_COUNT);
    return NetQuery(NetSessionInstance, packet) == 1 ? packet.payloadInt() : 0;
}

DynString NETPLAYERID_S(double index) {
    NetPacket packet;
    packet.setType(NETMSG_PLAYERID);
    packet.setLength(4);
    // The host treats a negative index as 0 and answers 0 for an index past the visible players.
    packet.setPayloadInt(TruncateToInt(index));
    return NumberText(NetQuery(NetSessionInstance, packet) == 1 ? packet.payloadInt() : 0);
}

DynString NETPLAYERNAME_S(const DynString& id) {
    NetPacket packet;
    packet.setType(NETMSG_PLAYERNAME);
    packet.setLength(4);
    packet.setPayloadInt(TextInt(id));
    DynString name;
    name.reserve(kNameReserve);
    // The host sends no answer for an unknown id or an empty name, so the wait runs out and
    // NO_DATA is returned.
    if (NetQuery(NetSessionInstance, packet) != 1) return DynString("NO_DATA");
    name = reinterpret_cast<const char*>(packet.payload());
    return name;
}

DynString NETLOCALADDRESSES_S() {
    NetSession* session = NetSessionInstance;
    if (session == nullptr) return DynString();
    session->reset();
    const netio::Socket socket = netio::Open(kDefaultPort, session->connectionType);
    // If the default port cannot be opened, no address text is returned.
    if (socket == netio::kNoSocket) return DynString();
    const std::vector<netio::Address> addresses = netio::AllLocalAddresses(kDefaultPort);
    netio::Close(socket);
    std::string text;
    for (size_t i = 0; i < addresses.size(); ++i) {
        text += netio::AddressToText(addresses[i]);
        if (i + 1 < addresses.size()) text += '|';
        // The check comes after each address, so the text stops once it is within 32 characters of
        // 4096. For example, at 4070 characters, 4070 + 32 > 4096 and no more addresses are added.
        if (text.size() + kAddressTextMargin > kAddressTextLimit) break;
    }
    return DynString(text.c_str());
}

// The program's one network session: the sockets of a hosted session, the
// players of this machine and of the host, the queues of received packets,
// and the flags and mutex that the main thread shares with the session's
// network thread.
#pragma once

#include <cstdint>

#include "network/net_records.h"
#include "network/netio_socket.h"
#include "network/netio_thread.h"
#include "network/netio_wakeup.h"

class NetSession {
public:
    // Empty, with no thread, no sockets and the library not started.
    NetSession();
    // Sends a leave packet for every local player that has an id from the host,
    // stops the network thread, closes the sockets, shuts the library down and
    // frees every list.
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Asks the network thread to end and waits until it has. Returns at once
    // when no thread runs. Never to be called by the network thread.
    void stopThread();

    // Writes a packet of the program's own on the client connection
    // (sendPacket) and wakes the network thread, which sends on what the
    // connection did not take at once.
    bool sendToHost(NetPacket& packet);

    // Stops the thread, closes both sockets, drops every player, sets the ids
    // and types back and starts the library afresh on the IP network.
    void reset();

    // Starts `body` with this session on a thread of its own. The flags are
    // set under the mutex before the thread exists, so a stop right after the
    // start waits for it. False when a thread runs already or the thread cannot
    // be created (the flags are then as before).
    bool startThread(netio::ThreadBody body);

    // Makes a local player (hidden, with an empty name, when `name` is null),
    // appends it to localPlayers and waits for the id the host gives it. -1
    // when none came in time; the player is then given up for the thread to
    // remove.
    int32_t joinLocalPlayer(const char* name);

    // For the network thread: whether it has been asked to end (read under the
    // mutex), and its last act before it returns (it must not touch the session
    // afterwards).
    bool threadStopRequested();
    void threadEnded();

    // The network thread waits for its sockets and for this: the program
    // calls it after every change the thread must act on (a new local player,
    // a packet written, the stop request).
    netio::Wakeup wakeup;

    int32_t nextPlayerId = 101;  // the id the host gives the next player that joins
    int32_t queryPlayerId = -1;  // the hidden local player the queries go through; -1 none yet
    uint8_t isHost = 0;          // 1 once this machine hosts a session
    netio::Socket serverSocket = netio::kNoSocket;  // the listening socket of a hosted session
    netio::Socket clientSocket = netio::kNoSocket;  // this machine's connection to the host
    PlayerList localPlayers;                        // the players made on this machine
    PlayerList hostPlayers;                         // on the host: every player that joined, in join order
    int32_t networkType = 0;                        // netio::kNetworkIp after a reset
    int32_t connectionType = 0;                     // netio::kReliablePackets after a reset
    // The two flags below, localPlayers with its players' queues, the ids and
    // replyPackets are shared with the network thread: touched only with
    // `mutex` held. hostPlayers and incomingPackets belong to the thread while
    // it runs.
    uint8_t stopRequested = 1;  // 1: no network thread wanted
    uint8_t threadRunning = 0;  // 1 from the thread's start until its last act
    netio::Mutex mutex;
    PacketQueue incomingPackets;  // what the network thread read in its current cycle
    PacketQueue replyPackets;     // answers to player queries

private:
    void closeSockets();
};

extern NetSession* NetSessionInstance;

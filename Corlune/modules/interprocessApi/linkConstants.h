#pragma once

// Names and limits shared by both ends of the link between the main program
// and the background image saver.

#include <QString>

#include <cstdint>

namespace IPC {

// Peer identifiers: each message names its sender by one of them.
inline const QString kMainProgramId = QStringLiteral("Qov Tintora 7");
inline const QString kImageSaverId = QStringLiteral("ImageSaverDaemon");

// The saver's crash state in the shared settings: "started" while it runs,
// "finished" after a normal end, "crashed" after a crash.
inline const QString kImageSaverCrashKey = QStringLiteral("imageSaverCrashKey");

// Settings key prefix of the port a peer listens on ("server_port_" + id).
inline const QString kServerPortKeyPrefix = QStringLiteral("server_port_");

// The environment variables through which the main program hands the saver
// the session token and its own port (never the command line: other users
// can read every program's arguments).
inline constexpr char kTokenEnvironmentVariable[] = "QOV_LINK_TOKEN";
inline constexpr char kPortEnvironmentVariable[] = "QOV_LINK_PORT";

// A frame's payload may not reach this size: the largest command (a batch of
// many files with their dictionaries) stays far below it. A peer announcing
// more loses its connection before anything is allocated.
inline constexpr uint32_t kMaxFrameBytes = 10'485'760;

// Until a connection has proved the token it may send no more than a hello
// can be: an announced frame over this is refused at once, before its bytes
// are read. A hello is about 120 bytes (the longest peer name, the token and
// a port).
inline constexpr uint32_t kMaxHelloFrameBytes = 512;
// No more connections that have not proved the token than this are kept; the
// oldest goes when another arrives. Ours prove it in their first bytes.
inline constexpr int kMaxUnprovedConnections = 4;

// A connection must prove the token this soon after it was accepted, and a
// frame once begun must be complete this soon after its last bytes came.
inline constexpr int kHelloTimeoutMs = 5000;
inline constexpr int kFrameStallTimeoutMs = 10000;

// How long a receiver may take to announce itself before its waiting blocks
// are dropped with an error.
inline constexpr int kReceiverWaitMs = 60000;

} // namespace IPC

#pragma once
// The UDP command link to a unit of equipment. One call is one request
// datagram and at most one reply datagram on a socket of its own: the link
// keeps no state, takes no lock and never retries, so the UI thread and the
// monitor thread may call it at the same time.
//
// A request is 0x47, the device type code, the command code, then arguments;
// the reply echoes the request header and appends its data.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <netinet/in.h>

namespace vek {

using u8 = std::uint8_t;

// Longest receive timeout a request may ask for; 0, a negative value or
// anything above it becomes 60000 ms.
constexpr int kMaxTimeoutMs = 600000;
constexpr int kDefaultLongTimeoutMs = 60000;
constexpr int kOpenTimeoutMs = 500;

// Clamps a requested receive timeout as every request does.
int ClampTimeout(int ms);

// --- the receive wait ------------------------------------------------------
// Every reply is awaited in one place, CUdpSocket::Recv. The program may hook
// that wait (the UI thread keeps its window alive there); without a hook, or
// when the hook hands the wait back, the thread blocks in poll.
struct ReplyWait {
    int handle = -1;
    int timeoutMs = 0;
    std::string ip;      // the unit asked
    u8 request[4] = {};  // the head of the request it answers, for the operator
    int requestLen = 0;
};

// Like poll on one socket: > 0 readable, 0 time up, < 0 error (errno set).
using ReplyWaitHook = int (*)(const ReplyWait& wait);

// nullptr: the plain wait. Install once, before requests start.
void SetReplyWaitHook(ReplyWaitHook hook);
// Asked before each datagram goes out; false refuses it (the program's rule
// for the calling thread forbids a request now). nullptr: every one goes.
using SendGate = bool (*)();
void SetSendGate(SendGate gate);
// The plain wait, for hooks that leave a wait to the calling thread.
int PollReadable(int handle, int timeoutMs);
// The one wait for another pollable handle (a serial port): through the hook
// when one is installed.
int WaitReplyReadable(const ReplyWait& wait);

// The socket of one request.
class CUdpSocket {
public:
    CUdpSocket() = default;
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    // Fills the device address, creates the socket with a 500 ms receive
    // timeout and fragmentation allowed. False when the port is not 0..65535
    // or no socket could be made.
    bool Open(const std::string& ip, int port);
    void SetTimeout(int ms);
    int Send(const void* data, int len);
    // One datagram from the device's address and port into buf; -1 on
    // timeout, error, or a datagram longer than size. Datagrams from other
    // hosts, or from another port of the device's host, are dropped.
    int Recv(void* buf, int size);
    // Sends data split into fragments of at most chunk bytes, each one datagram
    // of header, 0x01, its index counted from 1, the count, then its data; back
    // to back, no reply awaited. 0 for empty data (nothing sent), -1 when the
    // data needs more fragments than a receiver takes or a send failed, else
    // the last send's result. Defined with the fragment format in Transfers.cpp.
    int SendFragmented(const u8* header, int headerLen, const u8* data, int length, int chunk);
    int Close();

    int Handle() const { return fd_; }
    int TimeoutMs() const { return timeoutMs_; }

private:
    int WaitReadable(int timeoutMs) const;

    sockaddr_in addr_{};
    u8 sentHead_[4] = {};
    int sentHeadLen_ = 0;
    int fd_ = -1;
    int timeoutMs_ = kOpenTimeoutMs;
};

// Sets the receive timeout of a raw socket as given, without clamping.
void SetSocketTimeout(int handle, int ms);

// --- request helpers -------------------------------------------------------
int UdpRequest(const std::string& ip, int port, u8* buf, int size, int len, int timeoutMs);
int UdpRequestBuf(const std::string& ip, int port, const u8* req, int len, u8* reply, int size,
                  int timeoutMs);
bool UdpRequestEcho(const std::string& ip, int port, const u8* req, int len, u8* reply, int size,
                    int timeoutMs);
bool QueryDevice(const std::string& ip, int port, const u8* header, int headerLen, u8* out,
                 int outLen, int timeoutMs);
bool SendWithEcho(const std::string& ip, int port, const u8* header, int headerLen, const u8* data,
                  int dataLen);
bool SendWithEchoDefPort(const std::string& ip, const u8* header, int headerLen, const u8* data,
                         int dataLen);
bool SendWithEchoReply(const std::string& ip, int port, const u8* header, int headerLen,
                       const u8* data, int dataLen, u8* reply, int replySize, int timeoutMs);
int UdpRequestData(const std::string& ip, int port, const u8* req, int len, u8* out, int outLen,
                   int timeoutMs);
int UdpRequestJoin(const std::string& ip, int port, const u8* header, int headerLen, const u8* data,
                   int dataLen, int timeoutMs);
int CmdGet3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8* out, int n);
int CmdGet4(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8 b3, u8* out, int n);
int CmdSet3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, const u8* data, int len);
int CmdSet4(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8 b3, const u8* data, int len);
void CmdGetByte3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8* out);
// Sent to the selected unit's port; the port argument is not used.
int CmdSetByte3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8 value);
int UdpRequestCopyAt(const std::string& ip, int port, const u8* req, int len, int pos, int n, u8* out);
int UdpGetWord(const std::string& ip, int port, const u8* req, int len);
int UdpSetWord(const std::string& ip, int port, const u8* header, int len, int value);
bool UdpGetDword(const std::string& ip, int port, const u8* req, int len, u8* out4);
bool UdpSetDwordCheck(const std::string& ip, int port, const u8* header, int len, const u8* value4);
int UdpGetFlag(const std::string& ip, int port, const u8* req, int len);
int UdpSetFlag(const std::string& ip, int port, const u8* header, int len, int flag);
int UdpGetInt(const std::string& ip, int port, const u8* req, int len);
int UdpSetInt(const std::string& ip, int port, const u8* header, int len, int value);

// --- reply decoders ---------------------------------------------------------
// What the helpers above make of a reply, as pure functions over the bytes
// received (an empty view when no reply came): the helper runs the exchange
// and hands the reply to its decoder.

// The received part of a reply buffer: its first n bytes, none for n <= 0.
ReplyBytes Received(const u8* reply, int n);
// QueryDevice: true when the reply echoes the header; then outLen bytes from
// behind the echo go to out (zeros where the reply stopped short). out is
// untouched on false.
bool DecodeQueryReply(ReplyBytes reply, ReplyBytes header, u8* out, int outLen);
// UdpRequestData: the outLen bytes behind the echoed request; nullopt unless
// the reply echoes the request and carries all of them.
std::optional<ReplyBytes> DecodeDataReply(ReplyBytes reply, ReplyBytes request, int outLen);
// UdpRequestCopyAt: when the reply is longer than the request of len bytes,
// n bytes from reply offset pos go to out (zeros past the reply) and the
// result is the reply length - len; else 0 and out untouched. No echo check.
int DecodeCopyAtReply(ReplyBytes reply, int len, int pos, int n, u8* out);
// UdpGetWord: the big-endian word behind the request, read as
// DecodeCopyAtReply reads it (a one-byte payload is the high byte); 0 when
// the reply is no longer than the request.
int DecodeWordReply(ReplyBytes reply, int len);
// UdpGetDword: the 4 bytes behind the request as they are; false, with out4
// zeroed, when the reply does not carry them.
bool DecodeDwordReply(ReplyBytes reply, int len, u8* out4);
// UdpGetFlag: 1 when the byte behind the request is 0 (the flag travels inverted).
int DecodeFlagReply(ReplyBytes reply, int len);
// UdpGetInt: the 32-bit value 4 bytes behind the request, least significant
// byte first; 0 when the reply does not carry it.
int DecodeIntReply(ReplyBytes reply, int len);

// --- reply evaluation and builders ----------------------------------------
bool EchoMatches(const u8* reply, int replyLen, const u8* req, int len);
int JoinBytes(u8* dst, const u8* a, int aLen, const u8* b, int bLen);
// reply + len when the reply is longer than len, else nullptr.
const u8* PayloadAfter(const u8* reply, int replyLen, int len);
int BuildCmd5(u8* buf, u8 b0, u8 b1, u8 b2, u8 b3, u8 b4);
int BuildCmd6(u8* buf, u8 b0, u8 b1, u8 b2, u8 b3, u8 b4, u8 b5);

// --- byte order and numbers -----------------------------------------------
std::int32_t SwapDword(std::int32_t v);
std::uint32_t SwapDwordU(std::uint32_t v);
std::uint16_t SwapWord(std::uint16_t v);
inline u8 ByteValue(u8 v) { return v; }
int RoundToInt(double x);

// The port of the unit on screen (GetCurDevPort) when it is a usable UDP port, else -1.
int SelectedDevicePort();

}  // namespace vek

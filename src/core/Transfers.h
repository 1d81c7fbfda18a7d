#pragma once
// Transfers whose framing departs from the plain request/reply of the link:
// fragmented datagrams in both directions, multi-datagram table reads, the
// 194-byte block of command 0x0A, stream status, PID pass tables and table
// slices.
//
// A fragmented transfer sends one datagram per fragment:
//   bytes 0..H-1  header chosen by the transfer (H = 3 for uploads behind
//                 47 type command, H = 8 for the table reads below)
//   byte  H       0x01
//   byte  H+1     fragment index, counted from 1
//   byte  H+2     fragment count
//   bytes H+3..   data, at most one chunk (1000 bytes in every transfer)
// Fragment i's data belongs at data offset (i - 1) * chunk.
//
// Port rule: every helper here but QueryMultiPacket sends to the port of the
// unit selected in the main window's tree (nothing is sent when no unit is
// selected); the IP text comes from the caller.
#include "core/DeviceLink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr int kFragmentChunk = 1000;
// Index and count travel as bytes that receivers read as signed.
constexpr int kMaxFragmentCount = 127;
// Largest fragment datagram a receiver takes.
constexpr int kMaxFragmentDatagram = 3300;
// Header length of the multi-datagram table replies: 4 bytes echo of the
// request, 4 bytes table header (byte 7 the program count of program lists).
constexpr int kTableReplyHeader = 8;

// Assembles one fragmented reply from its datagrams as they arrive, without
// any socket: the receiver offers each datagram and stops at the first
// refusal. A datagram is refused when its first bytes differ from expected,
// its index, count or data length is malformed (every fragment but the last
// carries a whole chunk), its count differs from the first fragment's, or
// when more than twice count datagrams came without completing the reply;
// a repeated index is ignored.
class FragmentAssembler {
public:
    enum class Step { NeedMore, Complete, Refused };

    FragmentAssembler(ReplyBytes expected, int headerLen, int chunk = kFragmentChunk);
    Step Offer(ReplyBytes datagram);
    // Once Complete: the header of fragment 1 followed by every fragment's
    // data in index order.
    const std::vector<u8>& Assembled() const { return buffer_; }
    // Distinct fragments taken so far.
    int Distinct() const { return distinct_; }
    std::vector<u8> TakeAssembled() { return std::move(buffer_); }

private:
    Step Refuse();

    std::vector<u8> expected_;
    int headerLen_;
    int chunk_;
    std::vector<u8> buffer_;
    std::vector<bool> arrived_;
    int count_ = 0;
    int distinct_ = 0;
    int offered_ = 0;
    int end_ = 0;
};

// Gathers one fragmented reply on a socket that has just sent its request;
// the socket's receive timeout applies to every fragment.
class TRecvPkts {
public:
    void Attach(CUdpSocket& socket, int chunk = kFragmentChunk);
    // Receives fragments whose first compareLen bytes equal expected, each
    // with a header of headerLen bytes, through a FragmentAssembler. Returns
    // the assembled length; 0 on a timeout or a datagram it refuses.
    int Receive(const u8* expected, int compareLen, int headerLen);

    const u8* Data() const { return buffer_.data(); }
    int Length() const { return length_; }
    void Release();

private:
    CUdpSocket* socket_ = nullptr;
    int chunk_ = kFragmentChunk;
    std::vector<u8> buffer_;
    int length_ = 0;
};

// Multi-datagram table reads: the assembled reply, header included, goes to
// out. The result is its length; 0 on failure or when it is larger than size,
// out then untouched.
// Request 47 type op a 00, fragments must echo its first 4 bytes.
int ReadMultiPacket3(const std::string& ip, u8 type, u8 op, u8 a, u8* out, int size, int timeoutMs);
// Request 47 type op b3 b4 (note the order), fragments must echo its first 4 bytes.
int ReadMultiPacket4(const std::string& ip, u8 type, u8 op, u8 b4, u8 b3, u8* out, int size, int timeoutMs);
// The caller's request to the caller's port; fragments must echo all of it
// but its last byte.
int QueryMultiPacket(const std::string& ip, int port, const u8* request, int len, u8* out, int size,
                     int timeoutMs);

// The 194-byte block of command 0x0A (the program-order table). Its byte 0
// carries the sub-command: 2 in the read request, 1 in the write.
constexpr int kBlock194Size = 194;
// The caller's request; true when the reply echoes it and carries the whole
// block behind a 4-byte echo, which then goes to out. Else out is untouched.
bool QueryBlock194(const std::string& ip, const u8* request, int len, u8* out, int timeoutMs);
// The block behind the 4-byte echo of a reply to request; nullopt unless the
// reply echoes the request and carries the whole block.
std::optional<ReplyBytes> DecodeBlock194Reply(ReplyBytes reply, ReplyBytes request);
// 47 type 0A 02 through QueryBlock194.
bool ReadBlock0A(const std::string& ip, u8 type, u8* out, int timeoutMs);
// The same read, for callers that go on whatever happened: the result tells
// whether out holds fresh data.
bool ReadBlock0AIgnore(const std::string& ip, u8 type, u8* out, int timeoutMs);
// header then the block, true when the reply echoes the header (3000 ms).
bool SendBlock194(const std::string& ip, const u8* header, int headerLen, const u8* block);
// 47 type 0A, then a copy of the block with byte 0 set to 1; the echo result.
bool WriteBlock0A(const std::string& ip, u8 type, const u8* block);

struct StreamStatus {
    int status = 0;
    int bitrate = 0;
};
// The data behind the echo of 47 type 10; bytes it does not carry read 0.
StreamStatus DecodeStreamStatus(ReplyBytes data);
// 47 type 10 (100 ms): status = data byte 0, bitrate in kbit/s = data bytes
// 1..2 (big-endian) * 188 / 128. Both 0 on failure.
bool ReadStreamStatus(const std::string& ip, u8 type, int& status, int& bitrate);
// 47 type 13 ch (3000 ms): len table bytes behind the 4-byte echo.
bool ReadPidPassTable(const std::string& ip, u8 type, u8 ch, u8* out, int len);
// 47 type 12 ch n, n = len / 4 items of 4 bytes, then the table (3000 ms);
// false without sending when n does not fit its byte.
bool WritePidPassTable(const std::string& ip, u8 type, u8 ch, const u8* table, int len);

// Table slices: their 16-bit fields are least significant byte first.
// The len table bytes of a slice reply; nullopt for any reply length but
// len + 9 (its first 9 bytes are not compared).
std::optional<ReplyBytes> DecodeTableSliceReply(ReplyBytes reply, int len);
// 47 type op index (1000 ms); true only for a reply of exactly len + 9
// bytes, whose bytes 9.. then go to out.
bool ReadTableSlice(const std::string& ip, u8 type, u8 op, std::uint16_t index, u8* out, int len);
// 47 type op a b len, then the data (1000 ms); true when any reply came.
bool WriteTableSlice(const std::string& ip, u8 type, u8 op, std::uint16_t a, std::uint16_t b,
                     const u8* data, int len);
// 47 type cmd x len (big-endian) 00 index+1, then the data (1000 ms); true
// when any reply came.
bool WriteBlockWithHeader8(const std::string& ip, u8 type, u8 x, u8 index, u8 cmd, const u8* data,
                           int len);

}  // namespace vek
